#pragma once

#include "core/Clock.h"
#include "core/Signal.h"
#include "core/agents/ApprovalAlert.h"
#include "core/agents/ClaudeDecision.h"

#include <QFont>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace brimlet {

class AccentFollower;
class AgentsModel;
class Fuse;
class KeyButton;
class TextMeasure;
class ViewTimeline;

/// The island dropped down for an agent: the oldest pending permission request with Jump, Deny
/// and Allow, or, when none is pending, the first session still waiting for approval.
class ApprovalAlertView final : public QWidget
{
    Q_OBJECT

public:
    /// How often the alert redraws its countdown and arming.
    static constexpr int kTickMilliseconds = 100;

    /// \p agents, \p measure and \p clock must outlive the view.
    ApprovalAlertView(AgentsModel &agents, const TextMeasure &measure, const Clock &clock,
        QWidget *parent = nullptr);

    /// Looks at the agents model and the clock again.
    void refresh();

    const std::optional<RequestAlertContent> &request() const { return m_request; }
    const std::optional<WaitingCardContent> &waitingCard() const { return m_card; }
    KeyButton *jumpButton() const { return m_jump; }
    KeyButton *denyButton() const { return m_deny; }
    KeyButton *allowButton() const { return m_allow; }
    KeyButton *dismissButton() const { return m_dismiss; }
    Fuse *fuse() const { return m_fuse; }
    /// The lines of request text as drawn: no more than the space above the answers holds.
    QStringList shownTextLines() const;
    /// The lines saying why the last answer to the request was not sent, as drawn under the
    /// answers: no more than the space left below them holds; none while none failed.
    QStringList shownNoticeLines() const;
    /// The waiting card's message line as drawn, upper-cased as labels are.
    QString shownCardMessage() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void answer(ClaudeDecision decision);
    void jump();
    void dismiss();
    void placeChildren();
    /// Where the answer row starts: where it is in the alert without a notice, whatever grows
    /// under it, so that a second click where a key was still lands on it.
    int answerRowTop() const;
    /// Where the request text's first line starts, below the header.
    double textTop() const;
    /// Where the text's lines must end, above the answer row.
    double textBottom() const;
    /// Where the notice's first line starts, under the answer row.
    double noticeTop() const;
    /// Where a text too long to show says so: left of the keys, above the fuse; empty when the
    /// text shows whole.
    QRect tooLongLineRect() const;
    /// The width the card's texts have, left of its keys.
    double cardColumnWidth() const;
    void paintRequest(QPainter &painter, const RequestAlertContent &content);
    void paintCard(QPainter &painter, const WaitingCardContent &card);

    AgentsModel &m_agents;
    const TextMeasure &m_measure;
    const Clock &m_clock;
    /// Made once: the alert repaints often, and a font is slow to look up.
    QFont m_labelFont;
    QFont m_textFont;
    QFont m_nameFont;

    std::optional<RequestAlertContent> m_request;
    std::optional<WaitingCardContent> m_card;
    /// The request whose alert is up, when it first showed, and its text as laid out.
    std::string m_shownId;
    Date m_shownAt{};
    std::pair<std::vector<std::string>, bool> m_lines;
    /// Why the last answer was not sent, as laid out; empty while none failed.
    std::vector<std::string> m_failureLines;

    Fuse *m_fuse;
    KeyButton *m_jump;
    KeyButton *m_deny;
    KeyButton *m_allow;
    KeyButton *m_dismiss;
    ViewTimeline *m_ticks;
    AccentFollower *m_accent;
    Connection m_change;
};

} // namespace brimlet
