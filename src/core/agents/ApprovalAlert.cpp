#include "core/agents/ApprovalAlert.h"

#include "core/agents/ClaudePermissions.h"
#include "core/agents/ClaudeRequestText.h"
#include "core/shell/IslandModels.h"
#include "core/shell/NotchGeometry.h"
#include "core/text/Graphemes.h"
#include "core/text/PathText.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <filesystem>

namespace brimlet {
namespace {

constexpr std::string_view kClaudeAsks = "Claude needs your permission to use ";
// What Claude Code writes while it waits for a permission decision, naming no tool: the
// notification's message, and for a moment the raw wait reason of its session file, which
// later versions spell with a space.
constexpr std::string_view kClaudeAsksWithoutTool[] = {
    "Claude needs your permission", "permission_prompt", "permission prompt"};
constexpr std::string_view kEllipsis = "\u2026";

std::string joined(
    const std::vector<std::string_view> &characters, std::size_t from, std::size_t to)
{
    std::string text;
    for (std::size_t index = from; index < to; ++index) {
        text += characters[index];
    }
    return text;
}

/// \p line cut back, a character at a time, until it fits kTextWidth with an ellipsis after it.
std::string endingInEllipsis(
    std::string_view line, const FontSpec &font, const TextMeasure &measure)
{
    auto characters = Graphemes::split(line);
    while (true) {
        std::string shortened = joined(characters, 0, characters.size()) + std::string(kEllipsis);
        if (characters.empty() || measure.width(shortened, font) <= ApprovalAlert::kTextWidth) {
            return shortened;
        }
        characters.pop_back();
    }
}

/// A place the support folder's check named, as short as the alert needs it: from the folder
/// when it lies inside, in full otherwise.
std::string placeName(const std::filesystem::path &path, const std::filesystem::path &folder)
{
    if (path == folder) {
        return "Brimlet's folder";
    }
    const std::filesystem::path inside = path.lexically_relative(folder);
    if (!inside.empty() && *inside.begin() != "..") {
        return "Brimlet's " + inside.string();
    }
    return path.string();
}

std::string folderFaultReason(const SupportFolderFault &fault, const std::filesystem::path &folder)
{
    const std::string place = placeName(fault.path, folder);
    switch (fault.problem) {
    case SupportFolderProblem::AnotherUsers:
        return place + " belongs to another user";
    case SupportFolderProblem::SymbolicLink:
        return place + " is a symbolic link";
    case SupportFolderProblem::NotAFolder:
        return place + " is not a folder";
    case SupportFolderProblem::CannotMakePrivate:
        return place + " can't be made private";
    case SupportFolderProblem::CannotRemove:
        return place + " may be another user's and can't be removed";
    case SupportFolderProblem::CannotWriteAgain:
        return place + " was exposed to others and can't be rewritten";
    case SupportFolderProblem::ParentOpenToOthers:
        return place + " is open to other users";
    case SupportFolderProblem::ParentOfAnotherUser:
        return place + " belongs to another user";
    case SupportFolderProblem::StaysOpenToOthers:
        return place + " stays open to other users";
    case SupportFolderProblem::ModeNotKept:
        return place + " doesn't keep its permissions";
    case SupportFolderProblem::NotAFile:
        return place + " is not a file";
    }
    return place + " can't be used";
}

std::string writeErrorReason(const std::error_code &error)
{
    if (!error) {
        return "the answer file couldn't be written";
    }
    // The usual causes in words of our own; anything else as the system says it.
    if (error.category() == std::generic_category() || error.category() == std::system_category()) {
        switch (error.value()) {
        case ENOSPC:
            return "the disk is full";
        case EDQUOT:
            return "your disk quota is used up";
        case EROFS:
            return "the disk is read-only";
        case EACCES:
        case EPERM:
            return "permission was denied";
        case EIO:
            return "the disk reported an error";
        case ENOENT:
        case ENOTDIR:
            return "the answer's folder is gone";
        default:
            break;
        }
    }
    return error.message();
}

} // namespace

FontSpec ApprovalAlert::textFont()
{
    return {{}, 11, FontWeight::Medium, true};
}

std::string ApprovalAlert::title(AgentKind agent)
{
    switch (agent) {
    case AgentKind::Claude:
        return "Approve";
    case AgentKind::Codex:
        return "Approve \u00B7 " + std::string(displayName(agent));
    }
    return "Approve";
}

std::string ApprovalAlert::othersText(std::size_t others)
{
    return others == 0 ? std::string() : "+" + std::to_string(others) + " waiting";
}

std::string ApprovalAlert::projectName(
    const ClaudePermissionRequest &request, const std::vector<ClaudeSessionSummary> &summaries)
{
    const auto session = std::find_if(summaries.begin(), summaries.end(),
        [&](const auto &each) { return each.id == request.sessionId; });
    if (session != summaries.end()) {
        return session->name;
    }
    return std::string(lastPathComponent(request.cwd));
}

double ApprovalAlert::countdownFraction(Date receivedAt, Date now)
{
    const Seconds left = receivedAt + toDateDuration(ClaudePermissions::kWait) - now;
    return std::clamp(left / ClaudePermissions::kWait, 0.0, 1.0);
}

bool ApprovalAlert::isArmed(Date shownAt, Date now)
{
    return now - shownAt >= toDateDuration(kArmDelay);
}

bool ApprovalAlert::isExpired(Date receivedAt, Date now)
{
    return now - receivedAt >= toDateDuration(ClaudePermissions::kWait);
}

std::vector<std::string> ApprovalAlert::waitingMessageForms(std::string_view message)
{
    std::string readable(message);
    if (message.starts_with(kClaudeAsks)) {
        readable = "Wants to use " + std::string(message.substr(kClaudeAsks.size()));
    } else if (std::find(
                   std::begin(kClaudeAsksWithoutTool), std::end(kClaudeAsksWithoutTool), message)
        != std::end(kClaudeAsksWithoutTool)) {
        readable = "Needs your permission";
    }
    std::vector<std::string> words;
    for (std::size_t start = 0; start <= readable.size();) {
        const std::size_t space = std::min(readable.find(' ', start), readable.size());
        if (space > start) {
            words.push_back(readable.substr(start, space - start));
        }
        start = space + 1;
    }
    std::vector<std::string> forms{readable};
    // Keep the first and the last words, which carry the most: what is wanted, and of what.
    for (std::size_t kept = std::max<std::size_t>(words.size(), 1) - 1; kept >= 2; --kept) {
        const std::size_t tail = kept / 2;
        std::string form;
        for (std::size_t index = 0; index < words.size(); ++index) {
            if (index == kept - tail) {
                form += std::string(form.empty() ? "" : " ") + std::string(kEllipsis);
                index = words.size() - tail;
            }
            form += (form.empty() ? "" : " ") + words[index];
        }
        forms.push_back(std::move(form));
    }
    return forms;
}

std::string ApprovalAlert::waitingMessageLine(
    std::string_view message, const std::function<bool(std::string_view)> &fits)
{
    const auto forms = waitingMessageForms(message);
    const auto fitting =
        std::find_if(forms.begin(), forms.end(), [&](const auto &form) { return fits(form); });
    return fitting != forms.end() ? *fitting : forms.back();
}

std::vector<std::string> ApprovalAlert::wrap(
    std::string_view text, double width, const FontSpec &font, const TextMeasure &measure)
{
    // As a terminal does: every line takes as many characters as it holds, wherever that
    // falls, so a long path or address costs no room and nothing is dropped at a break.
    const auto characters = Graphemes::split(text);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < characters.size()) {
        std::size_t end = start + 1;
        while (end < characters.size()
            && measure.width(joined(characters, start, end + 1), font) <= width) {
            ++end;
        }
        lines.push_back(joined(characters, start, end));
        start = end;
    }
    return lines;
}

std::pair<std::vector<std::string>, bool> ApprovalAlert::layoutText(
    std::string_view requestText, const TextMeasure &measure)
{
    const DisplayText display = ClaudeRequestText::display(requestText);
    const FontSpec font = textFont();
    if (display.isComplete) {
        auto lines = wrap(display.text, kTextWidth, font, measure);
        if (lines.size() <= kMaxLines) {
            return {std::move(lines), true};
        }
    }
    const std::string shortened =
        Graphemes::prefix(display.text, kShortenedLength) + std::string(kEllipsis);
    auto lines = wrap(shortened, kTextWidth, font, measure);
    if (lines.size() > kMaxLines) {
        lines.resize(kMaxLines);
        // The last line drawn ends in the ellipsis, cut back until it fits with it.
        lines.back() = endingInEllipsis(lines.back(), font, measure);
    }
    return {std::move(lines), false};
}

std::string ApprovalAlert::answerFailureText(const AnswerFailure &failure)
{
    std::string reason;
    switch (failure.reason) {
    case AnswerFailure::Reason::UnusableId:
        reason = "the request's id can't name a file";
        break;
    case AnswerFailure::Reason::SupportFolder:
        reason = failure.fault ? folderFaultReason(*failure.fault, failure.supportDirectory)
                               : "Brimlet's folder can't be used";
        break;
    case AnswerFailure::Reason::CannotWrite:
        reason = writeErrorReason(failure.error);
        break;
    }
    return "Answer not sent: " + reason + ". Answer again or in the terminal.";
}

std::vector<std::string> ApprovalAlert::layoutNotice(
    std::string_view text, const TextMeasure &measure)
{
    const FontSpec font = textFont();
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t space = std::min(text.find(' ', start), text.size());
        const std::string_view word = text.substr(start, space - start);
        start = space + 1;
        if (word.empty()) {
            continue;
        }
        const std::string longer =
            line.empty() ? std::string(word) : line + " " + std::string(word);
        if (measure.width(longer, font) <= kTextWidth) {
            line = longer;
            continue;
        }
        if (!line.empty()) {
            lines.push_back(std::move(line));
        }
        // A word too wide for a line of its own (a long path) fills lines as the request text
        // does.
        auto pieces = wrap(word, kTextWidth, font, measure);
        line = std::move(pieces.back());
        pieces.pop_back();
        lines.insert(lines.end(), pieces.begin(), pieces.end());
    }
    if (!line.empty()) {
        lines.push_back(std::move(line));
    }
    if (lines.size() > kMaxLines) {
        lines.resize(kMaxLines);
        lines.back() = endingInEllipsis(lines.back(), font, measure);
    }
    return lines;
}

std::vector<std::string> ApprovalAlert::noticeInRoom(
    std::string_view text, const std::vector<std::string> &lines, std::size_t room)
{
    if (room >= lines.size()) {
        return lines;
    }
    std::vector<std::string> shown(lines.begin(), lines.begin() + std::ptrdiff_t(room));
    if (shown.empty()) {
        return shown;
    }
    // The lines stand in the text in order, a space apart where they broke between words.
    std::size_t at = 0;
    for (std::size_t index = 0; index < room; ++index) {
        while (at < text.size() && text[at] == ' ') {
            ++at;
        }
        if (!text.substr(at).starts_with(lines[index])) {
            // Not cut from this text: the words it holds are all there is to run on with.
            for (std::size_t rest = room; rest < lines.size(); ++rest) {
                shown.back() += " " + lines[rest];
            }
            return shown;
        }
        if (index + 1 < room) {
            at += lines[index].size();
        }
    }
    shown.back() = std::string(text.substr(at));
    return shown;
}

Size ApprovalAlert::requestAlertSize(std::size_t noticeLines)
{
    Size size = NotchGeometry::kClaudeRequestAlertSize;
    const std::size_t lines = std::min(noticeLines, kMaxLines);
    if (lines > 0) {
        size.height += kNoticeSpacing + double(lines) * kTextLineHeight;
    }
    return size;
}

RequestAlertContent ApprovalAlert::request(const ClaudePermissionRequest &request,
    std::size_t others, const std::vector<ClaudeSessionSummary> &summaries,
    const std::pair<std::vector<std::string>, bool> &lines, Date shownAt, Date now,
    const std::optional<AnswerFailure> &answerFailure)
{
    RequestAlertContent content;
    content.requestId = request.id;
    content.agent = request.agent;
    content.sessionId = request.sessionId;
    content.title = title(request.agent);
    content.project = projectName(request, summaries);
    content.othersText = othersText(others);
    content.lines = lines.first;
    content.isTooLong = !lines.second;
    content.countdownFraction = countdownFraction(request.receivedAt, now);
    content.isArmed = isArmed(shownAt, now);
    content.isExpired = isExpired(request.receivedAt, now);
    content.jumpEnabled = !content.isExpired;
    content.denyEnabled = content.isArmed && !content.isExpired;
    content.allowEnabled = content.denyEnabled && !content.isTooLong;
    if (answerFailure) {
        content.answerFailure = answerFailureText(*answerFailure);
    }
    return content;
}

std::optional<WaitingCardContent> ApprovalAlert::waitingCard(
    const std::vector<ClaudeSessionSummary> &waiting, Date now)
{
    std::vector<const ClaudeSessionSummary *> shown;
    for (const auto &session : waiting) {
        if (ApprovalWait{session.id, session.status.time}.isShownAt(now)) {
            shown.push_back(&session);
        }
    }
    if (shown.empty()) {
        return std::nullopt;
    }
    const ClaudeSessionSummary &first = *shown.front();
    WaitingCardContent card;
    card.sessionId = first.id;
    card.othersText = shown.size() > 1 ? "+" + std::to_string(shown.size() - 1) : "";
    card.name = first.name;
    card.message = first.status.message;
    return card;
}

} // namespace brimlet
