/*
 * Animates a double towards a target: setTarget records where the move starts and ends, the
 * FrameLoop adds each frame's elapsed time to m_sinceStart, and step maps that time through the
 * easing and interpolates.
 */
#include "ui/controls/EasedValue.h"

namespace brimlet {
namespace {

// A short colour change needs no more: 0.2 s at this pace is a dozen frames.
constexpr std::chrono::milliseconds kFrameInterval{16};

} // namespace

EasedValue::EasedValue(Easing easing, double value, std::function<void()> onFrame, QObject *parent)
    : QObject(parent), m_easing(easing), m_from(value), m_to(value), m_value(value),
      m_onFrame(std::move(onFrame)), m_frames(kFrameInterval, [this](Seconds elapsed) {
          m_sinceStart += elapsed;
          step(m_sinceStart);
      })
{
}

void EasedValue::setTarget(double target, Motion motion)
{
    // A repeated target is ignored, except that an immediate set still snaps a move in progress.
    if (target == m_to && (motion == Motion::Animated || !isMoving())) {
        return;
    }
    // Starting from m_value, not the old start, lets a redirected move begin where it stands.
    m_from = m_value;
    m_to = target;
    if (motion == Motion::Immediate) {
        m_frames.stop();
        m_value = target;
        m_onFrame();
        return;
    }
    m_sinceStart = Seconds(0);
    m_frames.stop();
    m_frames.start();
}

void EasedValue::step(Seconds sinceStart)
{
    const double progress = m_easing.at(sinceStart);
    if (progress >= 1) {
        m_frames.stop();
        m_value = m_to;
    } else {
        m_value = m_from + (m_to - m_from) * progress;
    }
    m_onFrame();
}

} // namespace brimlet
