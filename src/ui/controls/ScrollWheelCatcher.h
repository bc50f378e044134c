#pragma once

#include "core/shell/ScrollStepper.h"

#include <QWidget>

#include <functional>

namespace brimlet {

/// A transparent area that turns scrolling over it into whole steps and lets none of it reach
/// what lies behind. A mouse wheel gives a step per notch; a trackpad one per 60 points.
class ScrollWheelCatcher final : public QWidget
{
    Q_OBJECT

public:
    explicit ScrollWheelCatcher(QWidget *parent = nullptr);

    /// Called with the number of steps, positive for scrolling up; replaces any earlier handler.
    void setOnSteps(std::function<void(int)> onSteps) { m_onSteps = std::move(onSteps); }

protected:
    void wheelEvent(QWheelEvent *event) override;

private:
    std::function<void(int)> m_onSteps;
    ScrollStepper m_stepper;
};

} // namespace brimlet
