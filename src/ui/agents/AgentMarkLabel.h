#pragma once

#include "core/agents/AgentKind.h"

#include <QFont>
#include <QWidget>

#include <optional>

class QPainter;
class QRectF;

namespace brimlet {

/// An agent's small typographic mark among text: Codex's ">_" in the text's font, and Claude's
/// "✻" drawn by hand at the size and weight of that font, since the fonts at hand draw that
/// glyph small and thin.
class AgentMarkLabel final : public QWidget
{
    Q_OBJECT

public:
    AgentMarkLabel(const QFont &font, QWidget *parent = nullptr);

    /// Nothing draws nothing.
    void setAgent(std::optional<AgentKind> agent);
    std::optional<AgentKind> agent() const { return m_agent; }
    /// The mark as text; empty without an agent.
    QString text() const;
    QSize sizeHint() const override;

    /// Draws \p agent's mark in \p font at the left of \p box, centred on its height as a line
    /// of text would be, in the agent's colour.
    static void paint(QPainter &painter, AgentKind agent, const QRectF &box, const QFont &font);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont m_font;
    std::optional<AgentKind> m_agent;
};

} // namespace brimlet
