#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace brimlet {

/// A level shown as a row of equal ticks, lit from the left.
class SegmentedMeter final : public QWidget
{
    Q_OBJECT

public:
    struct Options {
        int segments = 10;
        double height = 6;
        double spacing = 2;
        /// Colour lit ticks along the green-to-red ramp instead of one tint.
        bool levelColors = false;
        /// Run the ramp from red to green.
        bool reversedLevels = false;
        std::optional<QColor> tint;
    };

    explicit SegmentedMeter(Options options, QWidget *parent = nullptr);

    int segments() const { return m_options.segments; }
    /// A new count is a new scale: the lit ticks take their places at once, without the animation.
    void setSegments(int segments);
    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    /// A tint of its own instead of the accent; none goes back to the accent.
    void setTint(std::optional<QColor> tint);
    /// How opaque the whole bar is drawn, 0...1.
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

    /// Ticks lit for the fraction: a fraction above 1 lights all, 0 or below (or NaN) none.
    int litCount() const { return litCountFor(m_fraction, m_options.segments); }
    static int litCountFor(double fraction, int segments);
    /// The colour of tick \p index once the animation has settled.
    QColor tickColor(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor litColor(int index) const;

    Options m_options;
    double m_fraction = 0;
    double m_opacity = 1;
    double m_shownLit = 0;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace brimlet
