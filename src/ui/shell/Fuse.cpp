/*
 * Draws a thin rounded bar whose width is a fraction of the widget's width, easing each new
 * fraction in over a quarter second. setFraction records the target and drives m_shownFraction
 * through a linear animation. paintEvent draws only m_shownFraction, while filledWidth reports the
 * target.
 */
#include "ui/shell/Fuse.h"

#include "ui/shell/BrimletStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace brimlet {

Fuse::Fuse(double height, std::optional<QColor> tint, QWidget *parent)
    : QWidget(parent), m_height(height), m_tint(std::move(tint)),
      m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(250);
    m_animation->setEasingCurve(QEasingCurve::Linear);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shownFraction = value.toDouble();
        update();
    });
}

void Fuse::setFraction(double fraction)
{
    if (fraction == m_fraction) {
        return;
    }
    m_fraction = fraction;
    m_animation->stop();
    // A NaN or infinite start or end cannot be interpolated, so the shown value jumps straight to
    // the new fraction, and paintEvent then draws nothing for a non-finite one.
    if (!std::isfinite(fraction) || !std::isfinite(m_shownFraction)) {
        m_shownFraction = fraction;
        update();
        return;
    }
    // Starting from the shown value rather than the old target keeps a change made mid-animation
    // from jumping back before it moves on.
    m_animation->setStartValue(m_shownFraction);
    m_animation->setEndValue(fraction);
    m_animation->start();
}

void Fuse::setOpacity(double opacity)
{
    if (opacity == m_opacity) {
        return;
    }
    m_opacity = opacity;
    update();
}

double Fuse::filledWidth() const
{
    if (!std::isfinite(m_fraction) || m_fraction < 0) {
        return -1;
    }
    return width() * m_fraction;
}

QSize Fuse::sizeHint() const
{
    return {100, int(std::ceil(m_height))};
}

void Fuse::paintEvent(QPaintEvent *)
{
    if (!std::isfinite(m_shownFraction) || m_shownFraction < 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    // The bar is centred vertically: a 3-high bar in a 9-high widget starts at y 3. A radius of
    // half the height rounds both ends, and at fraction 0.5 of 200 px the capsule is 100 wide.
    const double top = (height() - m_height) / 2;
    const QRectF bar(0, top, width() * m_shownFraction, m_height);
    QPainterPath capsule;
    capsule.addRoundedRect(bar, m_height / 2, m_height / 2);
    painter.fillPath(
        capsule, m_tint.value_or(BrimletStyle::accentColor(BrimletStyle::accentOf(this))));
}

} // namespace brimlet
