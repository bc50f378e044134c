/*
 * Paints a small rounded square lamp in the tint, dim when off and fully opaque with a glow when
 * on. setOn retargets a 120 ms animation of m_shownOn, and paintEvent derives both the glow
 * strength and the fill alpha from that value.
 */
#include "ui/controls/StatusLight.h"

#include "ui/controls/BrimletStyle.h"

#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace brimlet {
namespace {

constexpr double kCornerRadius = 1.5;
constexpr double kOffOpacity = 0.2;

} // namespace

StatusLight::StatusLight(double size, std::optional<QColor> tint, QWidget *parent)
    : QWidget(parent), m_size(size), m_tint(std::move(tint)),
      m_animation(new QVariantAnimation(this))
{
    m_animation->setDuration(120);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_shownOn = value.toDouble();
        update();
    });
}

void StatusLight::setOn(bool on)
{
    if (on == m_on) {
        return;
    }
    m_on = on;
    m_animation->stop();
    // Starting from the shown level lets a quick toggle reverse the fade where it stands.
    m_animation->setStartValue(m_shownOn);
    m_animation->setEndValue(on ? 1.0 : 0.0);
    m_animation->start();
}

void StatusLight::setTint(std::optional<QColor> tint)
{
    if (tint == m_tint) {
        return;
    }
    m_tint = std::move(tint);
    update();
}

QColor StatusLight::tint() const
{
    return m_tint.value_or(BrimletStyle::accentColor(BrimletStyle::accentOf(this)));
}

QColor StatusLight::lampColor() const
{
    QColor color = tint();
    // Gives the settled colour for m_on, not the one drawn mid-fade.
    color.setAlphaF(m_on ? 1.0f : float(kOffOpacity));
    return color;
}

QSize StatusLight::sizeHint() const
{
    // Room for the glow around the lamp.
    const int side = int(std::ceil(m_size + 2 * BrimletStyle::kGlowReach));
    return {side, side};
}

void StatusLight::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF lamp((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
    const QColor base = tint();
    // A lamp that is fully off draws no glow at all.
    if (m_shownOn > 0) {
        BrimletStyle::paintGlow(painter, lamp, kCornerRadius, base, m_shownOn);
    }
    QColor fill = base;
    // The alpha runs from 0.2 off to 1 on: halfway through a fade it is 0.2 + 0.8 × 0.5 = 0.6.
    fill.setAlphaF(float(kOffOpacity + (1 - kOffOpacity) * m_shownOn));
    QPainterPath shape;
    shape.addRoundedRect(lamp, kCornerRadius, kCornerRadius);
    painter.fillPath(shape, fill);
}

} // namespace brimlet
