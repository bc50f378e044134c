#pragma once

#include "core/Signal.h"
#include "core/rack/WidgetLayout.h"
#include "core/usage/UsageWidgetFace.h"

#include <QWidget>

#include <vector>

class QVBoxLayout;

namespace brimlet {

class AccentFollower;
class AgentsModel;
class AgentMarkLabel;
class BrimletLabel;
class Clock;
class UsageMeterView;
class ViewTimeline;

/// The rack's usage tile: plan limits and context of the agent read most recently (both side by
/// side in the wide size) and today's tokens of both.
class UsageWidget final : public QWidget
{
    Q_OBJECT

public:
    /// \p agents and \p clock must outlive the widget.
    UsageWidget(
        WidgetSize size, AgentsModel &agents, const Clock &clock, QWidget *parent = nullptr);

    const UsageWidgetFace &face() const { return m_face; }
    /// The meters on show, top to bottom (the two-agent view: each line's two, then context).
    const std::vector<UsageMeterView *> &meters() const { return m_meters; }

    /// The rack slot's size for the widget's size.
    QSize sizeHint() const override;

private:
    void refresh();
    void rebuildBody();

    const WidgetSize m_size;
    AgentsModel &m_agents;
    const Clock &m_clock;
    UsageWidgetFace m_face;
    std::optional<UsageWidgetFace::Body> m_builtBody;
    std::size_t m_builtLines = 0;
    AgentMarkLabel *m_mark;
    BrimletLabel *m_today = nullptr;
    BrimletLabel *m_footer = nullptr;
    QWidget *m_body;
    BrimletLabel *m_message = nullptr;
    std::vector<AgentMarkLabel *> m_lineMarks;
    std::vector<QWidget *> m_lines;
    std::vector<UsageMeterView *> m_meters;
    ViewTimeline *m_timeline;
    AccentFollower *m_accent;
    Connection m_claudeConnection;
    Connection m_codexConnection;
    Connection m_hooksConnection;
};

} // namespace brimlet
