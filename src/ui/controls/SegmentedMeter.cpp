/*
 * Paints a row of equal rounded ticks lit from the left for a fraction, in one tint or along a
 * level ramp. The settled lit count comes from m_fraction through litCountFor. m_shownLit is a
 * fractional count that a QVariantAnimation eases toward it, and paintEvent blends the ticks it
 * only partly covers. setFraction animates only when the whole lit count changes; setSegments
 * jumps straight to it.
 */
#include "ui/controls/SegmentedMeter.h"

#include "ui/controls/BrimletStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

constexpr int kAnimationMilliseconds = 150;
constexpr double kTickRadius = 1;

} // namespace

SegmentedMeter::SegmentedMeter(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options)), m_animation(new QVariantAnimation(this))
{
    // A negative count becomes no ticks, which paintEvent draws as nothing.
    m_options.segments = std::max(0, m_options.segments);
    m_animation->setDuration(kAnimationMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shownLit = value.toDouble();
        update();
    });
}

int SegmentedMeter::litCountFor(double fraction, int segments)
{
    if (!std::isfinite(fraction) || segments <= 0 || fraction <= 0) {
        return 0;
    }
    // Rounding up lights a tick for any positive fraction: 0.05 of 10 ticks lights 1, and 1.3
    // would give 13, held at 10.
    const double lit = std::ceil(fraction * segments);
    return int(std::min<double>(lit, segments));
}

void SegmentedMeter::setFraction(double fraction)
{
    const int before = litCount();
    m_fraction = fraction;
    const int after = litCount();
    if (before == after) {
        return;
    }
    m_animation->stop();
    // Starting from the shown count lets a new level take over an animation midway.
    m_animation->setStartValue(m_shownLit);
    m_animation->setEndValue(double(after));
    m_animation->start();
}

void SegmentedMeter::setSegments(int segments)
{
    const int count = std::max(0, segments);
    if (count == m_options.segments) {
        return;
    }
    m_options.segments = count;
    m_animation->stop();
    m_shownLit = litCount();
    updateGeometry();
    update();
}

void SegmentedMeter::setTint(std::optional<QColor> tint)
{
    if (tint == m_options.tint) {
        return;
    }
    m_options.tint = std::move(tint);
    update();
}

void SegmentedMeter::setOpacity(double opacity)
{
    // NaN and infinities fall back to fully opaque.
    const double clamped = std::isfinite(opacity) ? std::clamp(opacity, 0.0, 1.0) : 1.0;
    if (clamped == m_opacity) {
        return;
    }
    m_opacity = clamped;
    update();
}

QColor SegmentedMeter::tickColor(int index) const
{
    return index < litCount() ? litColor(index) : BrimletStyle::unlitTick();
}

QColor SegmentedMeter::litColor(int index) const
{
    if (!m_options.levelColors) {
        return m_options.tint.value_or(BrimletStyle::accentColor(BrimletStyle::accentOf(this)));
    }
    // With 5 ticks the ramp runs 0, 0.25, 0.5, 0.75, 1; a single tick takes 0 rather than dividing
    // by zero.
    double ramp = m_options.segments >= 2 ? double(index) / (m_options.segments - 1) : 0.0;
    if (m_options.reversedLevels) {
        ramp = 1 - ramp;
    }
    return BrimletStyle::levelColor(ramp);
}

QSize SegmentedMeter::sizeHint() const
{
    return {m_options.segments * 6, int(std::ceil(m_options.height))};
}

void SegmentedMeter::paintEvent(QPaintEvent *)
{
    const int segments = m_options.segments;
    if (segments == 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const double spacing = m_options.spacing;
    // With width 60, ten ticks and spacing 2, each tick is (60 - 18) / 10 = 4.2 wide.
    const double tickWidth = std::max(0.0, (width() - spacing * (segments - 1)) / segments);
    const double top = (height() - m_options.height) / 2;
    const int lit = litCount();
    for (int index = 0; index < segments; ++index) {
        // While the lit count animates, ticks crossing over blend between their two colours.
        const double litShare = std::clamp(m_shownLit - index, 0.0, 1.0);
        QColor color = tickColor(index);
        // At m_shownLit 3.4, tick 3 has a share of 0.4 and is blended, ticks 0 to 2 stay fully lit
        // and ticks from 4 on stay unlit.
        if ((index < lit && litShare < 1) || (index >= lit && litShare > 0)) {
            color = BrimletStyle::blended(BrimletStyle::unlitTick(), litColor(index), litShare);
        }
        QPainterPath tick;
        tick.addRoundedRect(QRectF(index * (tickWidth + spacing), top, tickWidth, m_options.height),
            kTickRadius, kTickRadius);
        painter.fillPath(tick, color);
    }
}

} // namespace brimlet
