#include "platform/QtTextMeasure.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

/// The monospaced font without size or weight. Asking whether a family is installed goes to the
/// font configuration, far too slow for every paint, so it is asked once; a family installed
/// while the program runs is seen at its next start.
const QFont &monospacedBase()
{
    static const QFont base = [] {
        QFont font(QStringLiteral("JetBrains Mono"));
        if (!QFontDatabase::hasFamily(font.family())) {
            font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
        }
        font.setStyleHint(QFont::Monospace);
        return font;
    }();
    return base;
}

} // namespace

QFont QtTextMeasure::font(const FontSpec &spec)
{
    QFont font;
    if (spec.monospaced) {
        font = monospacedBase();
    } else if (!spec.family.empty()) {
        font = QFont(QString::fromStdString(spec.family));
    } else {
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    }
    const double size = std::isfinite(spec.pointSize) ? spec.pointSize : 12;
    font.setPixelSize(std::max(1, int(std::lround(size))));
    switch (spec.weight) {
    case FontWeight::Regular:
        font.setWeight(QFont::Normal);
        break;
    case FontWeight::Medium:
        font.setWeight(QFont::Medium);
        break;
    case FontWeight::Semibold:
        font.setWeight(QFont::DemiBold);
        break;
    case FontWeight::Bold:
        font.setWeight(QFont::Bold);
        break;
    }
    return font;
}

double QtTextMeasure::width(std::string_view text, const FontSpec &spec) const
{
    const QFontMetricsF metrics(font(spec));
    return metrics.horizontalAdvance(QString::fromUtf8(text.data(), qsizetype(text.size())));
}

} // namespace brimlet
