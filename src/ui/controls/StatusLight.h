#pragma once

#include <QColor>
#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace brimlet {

/// A small square lamp that glows when on.
class StatusLight final : public QWidget
{
    Q_OBJECT

public:
    explicit StatusLight(
        double size = 6, std::optional<QColor> tint = std::nullopt, QWidget *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    /// A tint of its own instead of the accent; none goes back to the accent.
    void setTint(std::optional<QColor> tint);
    /// The lamp's colour at rest: full tint when on, a fifth of it when off.
    QColor lampColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor tint() const;

    double m_size;
    std::optional<QColor> m_tint;
    bool m_on = false;
    double m_shownOn = 0;
    QVariantAnimation *m_animation = nullptr;
};

} // namespace brimlet
