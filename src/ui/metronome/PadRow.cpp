/*
 * Draws a row of rounded square pads, one per face entry, with a fixed side and spacing and
 * centred vertically. When the pad count changes, setPads repaints everything and asks for a new
 * size; otherwise it repaints only the pads that changed. paintEvent then skips pads outside the
 * repainted region. A lit pad is filled with the accent at its opacity, a downbeat gets an accent
 * border, and a number is drawn on top.
 */
#include "ui/metronome/PadRow.h"

#include "ui/controls/BrimletStyle.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brimlet {

PadRow::PadRow(double side, QWidget *parent) : QWidget(parent), m_side(side)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PadRow::setPads(std::vector<PadFace> pads)
{
    if (pads == m_pads) {
        return;
    }
    if (pads.size() != m_pads.size()) {
        m_pads = std::move(pads);
        updateGeometry();
        update();
        return;
    }
    // A beat moves the light from one pad to the next: only those two are drawn again, with a
    // pixel around each for the smoothing of their edges.
    for (const std::size_t index : MetronomeFace::changedPads(m_pads, pads)) {
        update(padRect(index).toAlignedRect().adjusted(-1, -1, 1, 1));
    }
    m_pads = std::move(pads);
}

QSize PadRow::sizeHint() const
{
    const auto count = double(m_pads.size());
    // Spacing goes only between pads: 4 pads of side 20 give 4*20 + 3*4 = 92 wide, and no pads
    // give 0.
    const double width = count * m_side + std::max(0.0, count - 1) * kSpacing;
    return {int(std::ceil(width)), int(std::ceil(m_side))};
}

QRectF PadRow::padRect(std::size_t index) const
{
    // Each pad starts side plus spacing after the one before it; with a side of 20, pad 2 starts
    // at x 48.
    return {double(index) * (m_side + kSpacing), (height() - m_side) / 2, m_side, m_side};
}

void PadRow::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = BrimletStyle::accentColor(BrimletStyle::accentOf(this));
    QFont numberFont = BrimletStyle::monospacedFont(9, QFont::DemiBold);
    painter.setFont(numberFont);
    for (std::size_t index = 0; index < m_pads.size(); ++index) {
        const PadFace &pad = m_pads[index];
        const QRectF square = padRect(index);
        if (!event->region().intersects(square.toAlignedRect())) {
            continue;
        }
        QPainterPath shape;
        shape.addRoundedRect(square, kCornerRadius, kCornerRadius);
        QColor fill = BrimletStyle::unlitTick();
        if (pad.isLit) {
            fill = accent;
            fill.setAlphaF(float(pad.litOpacity));
        }
        painter.fillPath(shape, fill);
        if (pad.isDownbeat) {
            // A one-point border inside the pad's edge.
            QPainterPath border;
            // Inset by half a point so the 1-point pen lies wholly inside the pad, with the corner
            // radius reduced to match.
            border.addRoundedRect(
                square.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5, kCornerRadius - 0.5);
            painter.setPen(QPen(accent, 1));
            painter.drawPath(border);
        }
        if (!pad.number.empty()) {
            painter.setPen(pad.isLit ? QColor(Qt::black) : BrimletStyle::textSecondary());
            painter.drawText(square, Qt::AlignCenter, QString::fromStdString(pad.number));
        }
    }
}

} // namespace brimlet
