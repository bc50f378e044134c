#pragma once

#include "core/Signal.h"
#include "core/agents/AgentKind.h"
#include "core/shell/Rect.h"

#include <QWidget>

namespace brimlet {

class AgentsModel;
class Clock;
class ViewTimeline;

/// Beside the notch after a session finished: the agent's mark on the left, "DONE" on the right.
class ClaudeLiveActivityView final : public QWidget
{
    Q_OBJECT

public:
    /// \p agents must outlive the view. The view is as wide as the island and as high as the
    /// notch; each wing is what the island leaves on either side of \p notchSize.
    ClaudeLiveActivityView(AgentsModel &agents, Size notchSize, QWidget *parent = nullptr);

    /// The agent of the session that finished last; Claude when none has.
    AgentKind agent() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    AgentsModel &m_agents;
    Size m_notchSize;
    Connection m_change;
};

/// Beside the notch while a session works: the agent's mark and its spinner.
class ClaudeWorkingActivityView final : public QWidget
{
    Q_OBJECT

public:
    /// \p agents and \p clock must outlive the view.
    ClaudeWorkingActivityView(
        AgentsModel &agents, Size notchSize, const Clock &clock, QWidget *parent = nullptr);

    /// The agent of the session working longest; Claude when none works.
    AgentKind agent() const { return m_agent; }
    /// The spinner glyph drawn now.
    QString glyph() const;
    /// Milliseconds between redraws, following the agent shown.
    int tickInterval() const { return m_tickInterval; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void agentsChanged();

    AgentsModel &m_agents;
    Size m_notchSize;
    const Clock &m_clock;
    AgentKind m_agent = AgentKind::Claude;
    ViewTimeline *m_ticks = nullptr;
    int m_tickInterval = 0;
    Connection m_change;
};

} // namespace brimlet
