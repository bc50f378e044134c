#pragma once

#include "core/shell/Easing.h"
#include "ui/controls/FrameLoop.h"

#include <QObject>

#include <functional>

namespace brimlet {

/// A number that moves to each new target along an easing, calling back on every frame of the
/// move; a move redirected half way starts from where it stands.
class EasedValue final : public QObject
{
    Q_OBJECT

public:
    enum class Motion { Animated, Immediate };

    /// \p onFrame runs after every change of the value.
    EasedValue(Easing easing, double value, std::function<void()> onFrame, QObject *parent);

    double value() const { return m_value; }
    double target() const { return m_to; }
    bool isMoving() const { return m_frames.isRunning(); }
    void setTarget(double target, Motion motion = Motion::Animated);

    /// Moves a change forward as if \p elapsed had passed since it started; for tests.
    void advanceForTesting(Seconds elapsed) { step(elapsed); }

private:
    void step(Seconds sinceStart);

    Easing m_easing;
    double m_from;
    double m_to;
    double m_value;
    std::function<void()> m_onFrame;
    FrameLoop m_frames;
    Seconds m_sinceStart{0};
};

} // namespace brimlet
