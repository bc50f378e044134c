#pragma once

#include <QWidget>

#include <functional>

namespace brimlet {

/// A row of small dots, one per page, the current one lit in the accent; clicking a dot reports
/// its index, even the current one's.
class PageDots final : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kDot = 5;
    static constexpr double kSpacing = 5;
    /// Each dot takes clicks this far around it.
    static constexpr double kHitMargin = 3;

    explicit PageDots(QWidget *parent = nullptr);

    int count() const { return m_count; }
    int current() const { return m_current; }
    /// A current index outside 0...count-1 lights no dot.
    void setPages(int count, int current);
    void setOnSelect(std::function<void(int)> onSelect) { m_onSelect = std::move(onSelect); }

    /// The centre of dot \p index in the widget.
    QPointF dotCentre(int index) const;
    QColor dotColor(int index) const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_count = 0;
    int m_current = 0;
    std::function<void(int)> m_onSelect;
};

} // namespace brimlet
