/*
 * Draws an agent's mark, either Claude's mascot built from ClaudeMascot cells at kMascotCell
 * points each or Codex's bold monospaced ">_", both as a widget and through static painters that
 * other views call with their own boxes. setAgent renames the widget for accessibility, asks
 * layouts to query its size again and repaints it.
 */
#include "ui/agents/AgentMarkView.h"

#include "core/agents/ClaudeMascot.h"
#include "ui/controls/BrimletStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace brimlet {

AgentMarkView::AgentMarkView(AgentKind agent, QWidget *parent) : QWidget(parent), m_agent(agent)
{
    // The accessible name is the only text a screen reader gets, since the mark itself is drawn.
    setAccessibleName(QString::fromUtf8(agent == AgentKind::Claude ? "Claude Code" : "Codex"));
}

void AgentMarkView::setAgent(AgentKind agent)
{
    if (agent == m_agent) {
        return;
    }
    m_agent = agent;
    setAccessibleName(QString::fromUtf8(agent == AgentKind::Claude ? "Claude Code" : "Codex"));
    updateGeometry();
    update();
}

QSize AgentMarkView::sizeHint() const
{
    // The hint is the mascot's size for either agent, rounded up to whole pixels, so 13.5 becomes
    // 14.
    const Size mascot = ClaudeMascot::size(kMascotCell);
    return {int(std::ceil(mascot.width)), int(std::ceil(mascot.height))};
}

void AgentMarkView::paintMascot(QPainter &painter, const QPointF &origin, double cell)
{
    QPainterPath path;
    // The cell rectangles are relative to the mascot's top left, so each is shifted by origin.
    for (const Rect &each : ClaudeMascot::cells(cell)) {
        path.addRect(QRectF(origin.x() + each.x, origin.y() + each.y, each.width, each.height));
    }
    // One path filled once, so neighbouring cells join without seams.
    path.setFillRule(Qt::WindingFill);
    painter.fillPath(path, BrimletStyle::claudeOrange());
}

void AgentMarkView::paint(QPainter &painter, AgentKind agent, const QRectF &box)
{
    switch (agent) {
    case AgentKind::Claude: {
        // The origin is the box centre minus half the mascot size, so the mascot is centred in the
        // box.
        const Size size = ClaudeMascot::size(kMascotCell);
        paintMascot(painter,
            QPointF(box.center().x() - size.width / 2, box.center().y() - size.height / 2),
            kMascotCell);
        return;
    }
    case AgentKind::Codex:
        // Font and pen are restored afterwards, so the caller's painter keeps its state.
        painter.save();
        painter.setFont(BrimletStyle::monospacedFont(12, QFont::Bold));
        painter.setPen(BrimletStyle::textPrimary());
        painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, QStringLiteral(">_"));
        painter.restore();
        return;
    }
}

void AgentMarkView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // paint sets no render hints itself, so antialiasing is turned on here and other callers set
    // it themselves.
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, m_agent, QRectF(rect()));
}

} // namespace brimlet
