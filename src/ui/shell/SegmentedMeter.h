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

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);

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
    double m_shownLit = 0;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace brimlet
