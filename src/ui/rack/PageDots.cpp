/*
 * Draws one dot per page and maps presses back to a dot index; sizeHint, dotCentre and
 * mousePressEvent share the same spacing, so drawn dots and their clickable squares line up.
 * setPages resizes the widget itself when the count changes.
 */
#include "ui/rack/PageDots.h"

#include "ui/controls/BrimletStyle.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace brimlet {

PageDots::PageDots(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PageDots::setPages(int count, int current)
{
    // A negative count counts as zero; current is kept as given.
    count = std::max(count, 0);
    if (count == m_count && current == m_current) {
        return;
    }
    const bool resized = count != m_count;
    m_count = count;
    m_current = current;
    if (resized) {
        updateGeometry();
        resize(sizeHint());
    }
    update();
}

QSize PageDots::sizeHint() const
{
    // Three dots: 15 + 10 = 25, plus 6 of margin, gives 31 × 11.
    const double dots = m_count * kDot + std::max(m_count - 1, 0) * kSpacing;
    return {int(std::ceil(dots + 2 * kHitMargin)), int(kDot + 2 * kHitMargin)};
}

QPointF PageDots::dotCentre(int index) const
{
    return {kHitMargin + index * (kDot + kSpacing) + kDot / 2, height() / 2.0};
}

QColor PageDots::dotColor(int index) const
{
    if (index == m_current) {
        return BrimletStyle::accentColor(BrimletStyle::accentOf(this));
    }
    return BrimletStyle::unlitTick();
}

void PageDots::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int index = 0; index < m_count; ++index) {
        painter.setBrush(dotColor(index));
        painter.drawEllipse(dotCentre(index), kDot / 2, kDot / 2);
    }
}

void PageDots::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    for (int index = 0; index < m_count; ++index) {
        const QPointF centre = dotCentre(index);
        const double reach = kDot / 2 + kHitMargin;
        // Each dot takes a square 5.5 from its centre; centres lie 10 apart, so neighbouring
        // squares share 1 point, where the lower index wins.
        if (std::abs(point.x() - centre.x()) <= reach
            && std::abs(point.y() - centre.y()) <= reach) {
            event->accept();
            if (m_onSelect) {
                m_onSelect(index);
            }
            return;
        }
    }
    // Presses between dots are ignored and go on to the parent.
    event->ignore();
}

} // namespace brimlet
