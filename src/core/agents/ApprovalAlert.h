#pragma once

#include "core/Clock.h"
#include "core/TextMeasure.h"
#include "core/agents/AgentKind.h"
#include "core/agents/ClaudePermissionRequest.h"
#include "core/agents/ClaudeSessionSummary.h"
#include "core/agents/ProtocolFiles.h"
#include "core/shell/Rect.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// The alert for one pending permission request, as it stands at one moment.
struct RequestAlertContent {
    std::string requestId;
    /// The agent whose monitor holds the request and takes its answer.
    AgentKind agent = AgentKind::Claude;
    std::string sessionId;
    /// "Approve", or "Approve · Codex" for a Codex request.
    std::string title;
    std::string project;
    /// "+2 waiting" when two more requests wait behind this one; empty when none does.
    std::string othersText;
    /// The request's text broken into the lines drawn, at most ApprovalAlert::kMaxLines.
    std::vector<std::string> lines;
    /// The text is not shown whole: the alert says so and Allow stays off.
    bool isTooLong = false;
    /// 1 when the request has just arrived, 0 once its wait is over.
    double countdownFraction = 0;
    bool isArmed = false;
    /// The request's script has given up: no button may answer it any more.
    bool isExpired = false;
    bool jumpEnabled = false;
    bool denyEnabled = false;
    bool allowEnabled = false;
    /// Said under the request's text while the last answer to it was not written
    /// (ApprovalAlert::answerFailureText); empty when none failed.
    std::string answerFailure;

    friend bool operator==(const RequestAlertContent &, const RequestAlertContent &) = default;
};

/// The card for a session waiting for approval when no request of it is pending.
struct WaitingCardContent {
    std::string sessionId;
    /// "+2" when two more sessions wait; empty when this one waits alone.
    std::string othersText;
    std::string name;
    /// The session's message as it stands; the card says it by ApprovalAlert::waitingMessageLine.
    std::string message;

    friend bool operator==(const WaitingCardContent &, const WaitingCardContent &) = default;
};

/// What the approval alert shows and which of its answers may be given.
class ApprovalAlert
{
public:
    ApprovalAlert() = delete;

    /// Deny and Allow stay off this long after a request's alert first shows, so a click meant
    /// for whatever was under the pointer cannot answer it.
    static constexpr Seconds kArmDelay{0.6};
    /// The width of the request text: the request alert's 520 points less 24 on each side.
    static constexpr double kTextWidth = 472;
    static constexpr std::size_t kMaxLines = 2;
    /// How many characters of a text too long to show stay before the ellipsis.
    static constexpr std::size_t kShortenedLength = 129;
    static constexpr std::string_view kTooLongLine = "Too long to show here \u00B7 use Jump";
    static constexpr std::string_view kJumpHelp = "Answer in the terminal";
    /// A line of textFont(), rounded up: the room each line of a notice adds to the alert.
    static constexpr double kTextLineHeight = 15;
    /// Between the answer row and a notice under it.
    static constexpr double kNoticeSpacing = 4;
    /// The height of the request alert's content without a notice: its height below the notch
    /// less the gap under the notch and the margin at its bottom. The answer row ends here, and
    /// a notice goes under it, so the keys stay where the pointer found them when one appears.
    static constexpr double kRequestContentHeight = 86;

    /// The 11-point medium monospaced font of the request text.
    static FontSpec textFont();

    static std::string title(AgentKind agent);
    static std::string othersText(std::size_t others);
    /// The session's name, else the last folder of the request's working folder.
    static std::string projectName(
        const ClaudePermissionRequest &request, const std::vector<ClaudeSessionSummary> &summaries);
    /// The share of the request's wait still left at \p now, within 0...1.
    static double countdownFraction(Date receivedAt, Date now);
    static bool isArmed(Date shownAt, Date now);
    static bool isExpired(Date receivedAt, Date now);
    /// The ways to say a waiting session's \p message on the card's one line, longest first:
    /// Claude's "needs your permission to use X" as "Wants to use X", the messages Claude Code
    /// writes without a tool as "Needs your permission", others as they are; then shorter forms
    /// that leave words out of the middle, never cutting one.
    static std::vector<std::string> waitingMessageForms(std::string_view message);
    /// The first of waitingMessageForms() that \p fits; the shortest when none does.
    static std::string waitingMessageLine(
        std::string_view message, const std::function<bool(std::string_view)> &fits);

    /// \p text broken into lines no wider than \p width, each filled with as many characters as
    /// fit, inside a word too. A character wider than \p width gets a line alone.
    static std::vector<std::string> wrap(
        std::string_view text, double width, const FontSpec &font, const TextMeasure &measure);

    /// The lines of a request's text and whether they show it whole: only a text within the
    /// length limit that fits kMaxLines lines of kTextWidth counts as whole; anything else is
    /// cut to its first kShortenedLength characters and an ellipsis, and to kMaxLines lines.
    static std::pair<std::vector<std::string>, bool> layoutText(
        std::string_view requestText, const TextMeasure &measure);

    /// The alert for \p request, first of the pending ones with \p others behind it, whose alert
    /// first showed at \p shownAt; \p lines comes from layoutText. \p answerFailure is why the
    /// last answer to it was not written, if one was not.
    static RequestAlertContent request(const ClaudePermissionRequest &request, std::size_t others,
        const std::vector<ClaudeSessionSummary> &summaries,
        const std::pair<std::vector<std::string>, bool> &lines, Date shownAt, Date now,
        const std::optional<AnswerFailure> &answerFailure = std::nullopt);

    /// What the alert says after an answer could not be written: that it was not sent, why
    /// (naming a place in the support folder from the folder), and that the user may answer
    /// again or in the terminal, whose agent asks there once the script's wait is over.
    static std::string answerFailureText(const AnswerFailure &failure);
    /// \p text broken between words into lines no wider than kTextWidth in textFont(); a word
    /// wider than a line is broken inside. Beyond kMaxLines the last line ends in an ellipsis.
    static std::vector<std::string> layoutNotice(std::string_view text, const TextMeasure &measure);
    /// The first \p room of \p lines, which layoutNotice() made of \p text; when fewer fit than
    /// there are, the last of them runs on with the rest of \p text as it stands there, the
    /// spaces the breaks left out included, for the view to end in an ellipsis where it must.
    static std::vector<std::string> noticeInRoom(
        std::string_view text, const std::vector<std::string> &lines, std::size_t room);

    /// The request alert's size below the notch with a notice of \p noticeLines lines (as
    /// layoutNotice() gives them) under its answer row: each line, up to kMaxLines, and the
    /// spacing above them add to the height, so the request's own lines and the keys keep their
    /// places.
    static Size requestAlertSize(std::size_t noticeLines);

    /// The card for the first of \p waiting that shows at \p now; nothing when none does.
    static std::optional<WaitingCardContent> waitingCard(
        const std::vector<ClaudeSessionSummary> &waiting, Date now);
};

} // namespace brimlet
