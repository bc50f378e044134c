#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace brimlet {

/// A thin progress bar drawn from the left.
class Fuse final : public QWidget
{
    Q_OBJECT

public:
    explicit Fuse(
        double height = 3, std::optional<QColor> tint = std::nullopt, QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    void setFraction(double fraction);
    /// How opaque the bar is drawn, 0...1; switches at once.
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);
    /// Width of the filled part for the fraction: nothing below 0, no upper clamp; none at all
    /// (-1) for a negative or non-finite fraction.
    double filledWidth() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_height;
    std::optional<QColor> m_tint;
    double m_fraction = 0;
    double m_opacity = 1;
    double m_shownFraction = 0;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace brimlet
