#include "ui/controls/AccentSwatches.h"

#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "ui/controls/BrimletStyle.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace brimlet {
namespace {

constexpr double kPadding = 3;
constexpr double kWindowRingWidth = 2;
constexpr double kIslandRingWidth = 1.5;

double diameter(SwatchPlace place)
{
    switch (place) {
    case SwatchPlace::Island:
        return 14;
    case SwatchPlace::Window:
        return 18;
    }
    return 18;
}

} // namespace

AccentSwatch::AccentSwatch(Accent accent, SwatchPlace place, QWidget *parent)
    : QAbstractButton(parent), m_accent(accent), m_place(place)
{
    const QString name = QString::fromStdString(accent::displayName(accent));
    setToolTip(name);
    setCheckable(true);
    switch (place) {
    case SwatchPlace::Island:
        // The island never takes the keyboard focus.
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(name + QStringLiteral(" accent"));
        break;
    case SwatchPlace::Window:
        setAccessibleName(name);
        setCursor(Qt::PointingHandCursor);
        break;
    }
    setFixedSize(sizeHint());
}

QSize AccentSwatch::sizeHint() const
{
    const int side = int(diameter(m_place) + 2 * kPadding);
    return {side, side};
}

bool AccentSwatch::hitButton(const QPoint &position) const
{
    switch (m_place) {
    case SwatchPlace::Island: {
        // Only the circle, not the corners of its square: the swatches sit close together.
        const QPointF offset = QPointF(position) - QRectF(rect()).center();
        return std::hypot(offset.x(), offset.y()) <= diameter(m_place) / 2;
    }
    case SwatchPlace::Window:
        return QAbstractButton::hitButton(position);
    }
    return false;
}

void AccentSwatch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = BrimletStyle::accentColor(m_accent);
    const QRectF circle(kPadding, kPadding, diameter(m_place), diameter(m_place));
    switch (m_place) {
    case SwatchPlace::Island:
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(circle);
        if (isChecked()) {
            // The chosen colour is ringed in itself, just outside its circle.
            painter.setBrush(Qt::NoBrush);
            painter.setPen(QPen(color, kIslandRingWidth));
            const double inset = kIslandRingWidth / 2;
            painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
        }
        break;
    case SwatchPlace::Window:
        // A darker edge keeps a light colour (white on a light window) from fading into the window.
        painter.setPen(QPen(color.darker(140), 1));
        painter.setBrush(color);
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
        if (isChecked()) {
            // Drawn inside the padded circle, leaving a point of gap around the colour.
            painter.setPen(QPen(palette().color(QPalette::WindowText), kWindowRingWidth));
            painter.setBrush(Qt::NoBrush);
            const double inset = kWindowRingWidth / 2;
            painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
        }
        break;
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    }
}

AccentSwatches::AccentSwatches(SettingsStore &settings, SwatchPlace place, QWidget *parent)
    : QWidget(parent), m_settings(settings)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (place == SwatchPlace::Island) {
        layout->setSpacing(6);
        // The swatches keep together: the tray's spare width goes to its other parts.
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    } else {
        layout->setSpacing(10);
    }
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    for (const Accent accent : accent::allCases) {
        auto *swatch = new AccentSwatch(accent, place, this);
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
