#pragma once

#include "core/agents/AgentKind.h"

#include <QWidget>

class QPainter;
class QRectF;

namespace brimlet {

/// An agent's mark: Claude's mascot, or Codex's prompt sign.
class AgentMarkView final : public QWidget
{
    Q_OBJECT

public:
    /// Points per mascot cell where the mark stands beside the notch.
    static constexpr double kMascotCell = 1.5;

    explicit AgentMarkView(AgentKind agent, QWidget *parent = nullptr);

    void setAgent(AgentKind agent);
    AgentKind agent() const { return m_agent; }
    QSize sizeHint() const override;

    /// Draws \p agent's mark centred in \p box.
    static void paint(QPainter &painter, AgentKind agent, const QRectF &box);
    /// Draws the mascot with its top left corner at \p origin.
    static void paintMascot(QPainter &painter, const QPointF &origin, double cell);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AgentKind m_agent;
};

} // namespace brimlet
