#include "ui/settings/AccentSwatches.h"

#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "ui/shell/BrimletStyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>

namespace brimlet {
AccentSwatch::AccentSwatch(Accent accent, QWidget *parent)
    : QAbstractButton(parent), m_accent(accent)
{
    const QString name = QString::fromStdString(accent::displayName(accent));
    setToolTip(name);
    setAccessibleName(name);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
}

QSize AccentSwatch::sizeHint() const
{
    const int side = kDiameter + 2 * kPadding;
    return {side, side};
}

void AccentSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = BrimletStyle::accentColor(m_accent);
    // A darker edge keeps a light colour (white on a light window) from fading into the window.
    painter.setPen(QPen(color.darker(140), 1));
    painter.setBrush(color);
    painter.drawEllipse(
        QRectF(kPadding, kPadding, kDiameter, kDiameter).adjusted(0.5, 0.5, -0.5, -0.5));
    if (isChecked()) {
        // Drawn inside the padded circle, leaving a point of gap around the colour.
        QPen ring(palette().color(QPalette::WindowText), kRingWidth);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        const double inset = kRingWidth / 2.0;
        painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

AccentSwatches::AccentSwatches(SettingsStore &settings, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const Accent accent : accent::allCases) {
        auto *swatch = new AccentSwatch(accent, this);
        group->addButton(swatch);
        layout->addWidget(swatch, 0, Qt::AlignVCenter);
        m_swatches.push_back(swatch);
        // Pressing the chosen swatch again stores it again, which changes nothing.
        connect(swatch, &AccentSwatch::clicked, this, [this, accent] {
            m_settings.set(SettingsKeys::accent, std::string(accent::rawValue(accent)));
        });
    }
    refresh();
}

void AccentSwatches::refresh()
{
    const Accent stored = accent::stored(m_settings);
    for (AccentSwatch *swatch : m_swatches) {
        swatch->setChecked(swatch->accent() == stored);
    }
}

} // namespace brimlet
