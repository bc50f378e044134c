#pragma once

#include "ui/controls/FrameLoop.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace brimlet {

/// A thin progress bar drawn from the left.
class Fuse final : public QWidget
{
    Q_OBJECT

public:
    /// A change of the fraction slides the bar's end over this time, at an even pace.
    static constexpr int kSlideMilliseconds = 250;

    enum class Motion { Animated, Immediate };

    explicit Fuse(
        double height = 3, std::optional<QColor> tint = std::nullopt, QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    /// A fuse not on screen, and an Immediate change, takes the new fraction at once: a bar that
    /// comes into view shows its fraction from its first frame.
    void setFraction(double fraction, Motion motion = Motion::Animated);
    /// How opaque the bar is drawn, 0...1; switches at once.
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    /// Width of the filled part for the fraction: nothing below 0, no upper clamp; none at all
    /// (-1) for a negative or non-finite fraction.
    double filledWidth() const;
    /// Width of the filled part as drawn now, while a change slides in; -1 as above.
    double shownWidth() const;
    bool isSliding() const { return m_frames.isRunning(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void onFrame(Seconds elapsed);
    void showFraction(double fraction);
    /// Repaints only the stretch of the bar between two ends.
    void updateBetween(double from, double to);
    double widthOf(double fraction) const;

    double m_height;
    std::optional<QColor> m_tint;
    double m_fraction = 0;
    double m_opacity = 1;
    double m_shown = 0;
    double m_from = 0;
    FrameLoop m_frames;
    Seconds m_sliding{0};
};

} // namespace brimlet
