/*
 * Draws a thin rounded bar filled from the left and slides its end to each new fraction.
 * setFraction either shows the target at once or starts the FrameLoop. Its onFrame calls move
 * m_shown linearly from m_from to m_fraction over kSlideMilliseconds, and showFraction repaints
 * only the strip the end crossed. m_fraction is the target; m_shown is what paintEvent draws.
 */
#include "ui/controls/Fuse.h"

#include "ui/controls/BrimletStyle.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

// A change of a few pixels (a countdown draining by its tick) is taken at once: sliding it would
// only repaint the same pixels many times over. A larger one slides with frames no closer than
// the time its end takes to move a pixel.
constexpr double kSmallestSlide = 3;
constexpr int kFastestFrameMilliseconds = 16;

} // namespace

Fuse::Fuse(double height, std::optional<QColor> tint, QWidget *parent)
    : QWidget(parent), m_height(height), m_tint(std::move(tint)),
      m_frames(std::chrono::milliseconds(kFastestFrameMilliseconds),
          [this](Seconds elapsed) { onFrame(elapsed); })
{
}

void Fuse::setFraction(double fraction, Motion motion)
{
    // A repeated fraction is ignored, except an Immediate one during a slide, which goes on to cut
    // the slide short at its target.
    if (fraction == m_fraction && (motion == Motion::Animated || !isSliding())) {
        return;
    }
    m_fraction = fraction;
    m_frames.stop();
    const double pixels = std::abs(widthOf(fraction) - widthOf(m_shown));
    // Non-finite ends have no pixel distance to slide over, and the negated comparison also
    // catches a NaN distance.
    if (motion == Motion::Immediate || !isVisible() || !std::isfinite(fraction)
        || !std::isfinite(m_shown) || !(pixels >= kSmallestSlide)) {
        showFraction(fraction);
        return;
    }
    // A slide starts from where the bar is drawn now, so one that interrupts another carries on
    // without a jump.
    m_from = m_shown;
    m_sliding = Seconds(0);
    // One frame per pixel the end moves: a 10-pixel change gives 25 ms frames, while a 100-pixel
    // change would give 2 ms, held at 16. The interval never exceeds the whole slide.
    m_frames.setInterval(std::chrono::milliseconds(std::clamp(
        int(kSlideMilliseconds / pixels), kFastestFrameMilliseconds, kSlideMilliseconds)));
    m_frames.start();
}

void Fuse::onFrame(Seconds elapsed)
{
    m_sliding += elapsed;
    const double progress = std::min(1.0, m_sliding.count() * 1000 / kSlideMilliseconds);
    if (progress >= 1) {
        m_frames.stop();
    }
    showFraction(m_from + (m_fraction - m_from) * progress);
}

void Fuse::showFraction(double fraction)
{
    const double before = m_shown;
    m_shown = fraction;
    if (std::isfinite(before) && std::isfinite(fraction)) {
        updateBetween(before, fraction);
    } else {
        update();
    }
}

void Fuse::updateBetween(double from, double to)
{
    // The rounded end reaches back half the bar's height, and antialiasing a pixel further.
    const double reach = m_height / 2 + 1;
    // At width 200 and height 3, ends at 0.2 and 0.5 repaint x from 37.5 to 102.5.
    const double left = std::min(widthOf(from), widthOf(to)) - reach;
    const double right = std::max(widthOf(from), widthOf(to)) + reach;
    update(QRectF(left, 0, right - left, height()).toAlignedRect());
}

double Fuse::widthOf(double fraction) const
{
    return std::max(0.0, width() * fraction);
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

double Fuse::shownWidth() const
{
    if (!std::isfinite(m_shown) || m_shown < 0) {
        return -1;
    }
    return width() * m_shown;
}

QSize Fuse::sizeHint() const
{
    return {100, int(std::ceil(m_height))};
}

void Fuse::paintEvent(QPaintEvent *)
{
    if (!std::isfinite(m_shown) || m_shown < 0) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const double top = (height() - m_height) / 2;
    const QRectF bar(0, top, width() * m_shown, m_height);
    QPainterPath capsule;
    capsule.addRoundedRect(bar, m_height / 2, m_height / 2);
    painter.fillPath(
        capsule, m_tint.value_or(BrimletStyle::accentColor(BrimletStyle::accentOf(this))));
}

} // namespace brimlet
