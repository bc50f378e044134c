#pragma once

#include "core/Signal.h"
#include "core/agents/SessionsWidgetFace.h"
#include "core/rack/WidgetLayout.h"

#include <QWidget>

#include <string>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace brimlet {

class AccentFollower;
class AgentsModel;
class BrimletLabel;
class Clock;
class SessionRowButton;
class ViewTimeline;

/// The rack's sessions tile: every live session of both agents by urgency, a click on one
/// bringing its terminal forward.
class SessionsWidget final : public QWidget
{
    Q_OBJECT

public:
    /// \p agents and \p clock must outlive the widget.
    SessionsWidget(
        WidgetSize size, AgentsModel &agents, const Clock &clock, QWidget *parent = nullptr);

    const SessionsWidgetFace &face() const { return m_face; }
    const std::vector<SessionRowButton *> &rows() const { return m_rows; }

    /// The rack slot's size for the widget's size.
    QSize sizeHint() const override;

private:
    void refresh();

    const WidgetSize m_size;
    AgentsModel &m_agents;
    const Clock &m_clock;
    SessionsWidgetFace m_face;
    BrimletLabel *m_title;
    BrimletLabel *m_note;
    QWidget *m_empty;
    QScrollArea *m_scroll;
    QVBoxLayout *m_list;
    std::vector<SessionRowButton *> m_rows;
    /// The session the row showed when it was pressed: the rows may reorder before the release.
    std::string m_pressedSession;
    ViewTimeline *m_timeline;
    AccentFollower *m_accent;
    Connection m_changeConnection;
    Connection m_hooksConnection;
};

} // namespace brimlet
