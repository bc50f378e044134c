/*
 * Supplies the colours, fonts, popup style sheet and glow painting shared by the island's views,
 * and carries the current accent as a dynamic property on widgets. blended and levelColor
 * interpolate per channel in floating-point RGB. setAccent tags a widget and repaints its whole
 * subtree, and accentOf walks up the parent chain, so any descendant painted afterwards reads the
 * accent of its nearest tagged ancestor.
 */
#include "ui/controls/BrimletStyle.h"

#include "platform/QtTextMeasure.h"
#include "ui/controls/Symbols.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace brimlet::BrimletStyle {
namespace {

constexpr const char *kAccentProperty = "brimletAccent";
constexpr double kGlowOpacity = 0.6;

// Equal red, green and blue give a neutral grey from 0 (black) to 1 (white).
QColor grey(double white, double opacity = 1)
{
    return QColor::fromRgbF(float(white), float(white), float(white), float(opacity));
}

QColor rgb255(int red, int green, int blue)
{
    return QColor(red, green, blue);
}

} // namespace

QColor blended(const QColor &from, const QColor &to, double fraction)
{
    // The ends exactly, so a finished change leaves the very colour it went to.
    if (fraction <= 0) {
        return from;
    }
    if (fraction >= 1) {
        return to;
    }
    // Linear per channel, alpha included: red 0.2 to 0.6 at fraction 0.25 gives 0.2 + 0.4 × 0.25 =
    // 0.3.
    const auto mix = [fraction](float a, float b) { return float(a + (b - a) * fraction); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
        mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

QColor textPrimary()
{
    return grey(0.95);
}
QColor textSecondary()
{
    return grey(0.54);
}
QColor keySurface()
{
    return grey(0.10);
}
QColor keySurfacePressed()
{
    return grey(0.16);
}
QColor traySurface()
{
    return grey(0.085);
}
QColor hairline()
{
    return grey(1, 0.08);
}
QColor unlitTick()
{
    return grey(1, 0.1);
}
QColor claudeOrange()
{
    return rgb255(215, 119, 87);
}
QColor levelLow()
{
    return QColor::fromRgbF(0.243f, 0.878f, 0.478f);
}
QColor levelMid()
{
    return QColor::fromRgbF(1.0f, 0.773f, 0.239f);
}
QColor levelHigh()
{
    return QColor::fromRgbF(1.0f, 0.302f, 0.18f);
}

QColor faded(QColor color, double opacity)
{
    // Multiplies the existing alpha rather than replacing it: alpha 0.5 faded by 0.5 ends at 0.25.
    color.setAlphaF(float(color.alphaF() * opacity));
    return color;
}

QColor levelColor(double fraction)
{
    // NaN falls to the low end rather than producing an undefined colour.
    const double t = !(fraction > 0) ? 0.0 : std::min(fraction, 1.0);
    // Two halves, each rescaled to a full 0...1 blend: 0.25 blends low to mid at 0.5, and 0.75
    // blends mid to high at 0.5.
    if (t < 0.5) {
        return blended(levelLow(), levelMid(), 2 * t);
    }
    return blended(levelMid(), levelHigh(), 2 * (t - 0.5));
}

QColor accentColor(Accent accent)
{
    switch (accent) {
    case Accent::Lime:
        return rgb255(200, 255, 61);
    case Accent::Cyan:
        return rgb255(61, 224, 255);
    case Accent::Amber:
        return rgb255(255, 176, 32);
    case Accent::White:
        return rgb255(242, 242, 242);
    }
    // Reached only for a value outside the enum's cases, such as an int cast back by accentOf.
    return rgb255(200, 255, 61);
}

QColor urgentColor(Accent accent)
{
    switch (accent) {
    case Accent::Lime:
        return rgb255(255, 77, 46);
    case Accent::Cyan:
        return rgb255(255, 77, 106);
    case Accent::Amber:
        return rgb255(255, 61, 61);
    case Accent::White:
        return rgb255(255, 77, 46);
    }
    return rgb255(255, 77, 46);
}

QFont monospacedFont(double size, QFont::Weight weight)
{
    // The same font the island's text measurements use, so drawn text and wings agree.
    QFont font = QtTextMeasure::font({{}, size, FontWeight::Regular, true});
    // The measuring font is looked up at regular weight, so the requested weight is applied
    // afterwards.
    font.setWeight(weight);
    return font;
}

QString islandPopupStyle()
{
    const auto rgba = [](const QColor &color) {
        return QStringLiteral("rgba(%1, %2, %3, %4)")
            .arg(color.red())
            .arg(color.green())
            .arg(color.blue())
            .arg(color.alpha());
    };
    // Menus and help texts share one surface; help texts are not lists, so they pad less.
    const QString surface = QStringLiteral("background: black; border: 1px solid %1; color: %2;"
                                           " font-family: '%3'; font-size: 11px; font-weight: 600;")
                                .arg(rgba(hairline()), rgba(textPrimary()),
                                    monospacedFont(11, QFont::DemiBold).family());
    // The shared surface (%1) goes into both the QMenu and the QToolTip rules, which then differ
    // only in padding.
    return QStringLiteral("QMenu { %1 padding: 4px; }"
                          " QMenu::item { color: %2; padding: 5px 12px; border-radius: 4px; }"
                          " QMenu::item:selected { background: %3; }"
                          " QToolTip { %1 padding: 3px 5px; }")
        .arg(surface, rgba(textPrimary()), rgba(keySurfacePressed()));
}

QFont captionFont()
{
    QFont font = Symbols::textFont(10, QFont::DemiBold);
    // Absolute spacing adds 1.2 units between characters whatever the font size.
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return font;
}

void paintGlow(QPainter &painter, const QRectF &lamp, double cornerRadius, const QColor &color,
    double strength)
{
    // A few widening, fading outlines stand in for a blurred shadow.
    for (int ring = 1; ring <= int(kGlowReach); ++ring) {
        QColor glow = color;
        // With kGlowReach 3 and strength 1, rings 1 to 3 get alpha 0.6 × (0.75, 0.5, 0.25) / 2 =
        // 0.225, 0.15, 0.075; each filled path covers the ones inside it, so opacity builds up
        // towards the lamp.
        glow.setAlphaF(float(kGlowOpacity * strength * (1.0 - ring / (kGlowReach + 1)) / 2));
        QPainterPath halo;
        halo.addRoundedRect(
            lamp.adjusted(-ring, -ring, ring, ring), cornerRadius + ring, cornerRadius + ring);
        painter.fillPath(halo, glow);
    }
}

Accent accentOf(const QWidget *widget)
{
    // The widget itself is checked first, then each parent; the first one carrying the property
    // wins.
    for (const QWidget *current = widget; current; current = current->parentWidget()) {
        const QVariant value = current->property(kAccentProperty);
        if (value.isValid()) {
            return static_cast<Accent>(value.toInt());
        }
    }
    return Accent::Lime;
}

void setAccent(QWidget *widget, Accent accent)
{
    widget->setProperty(kAccentProperty, static_cast<int>(accent));
    widget->update();
    // findChildren searches recursively, so every descendant repaints and re-reads its accent
    // through accentOf.
    for (QWidget *child : widget->findChildren<QWidget *>()) {
        child->update();
    }
}

} // namespace brimlet::BrimletStyle
