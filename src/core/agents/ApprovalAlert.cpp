#include "core/agents/ApprovalAlert.h"

#include "core/agents/ClaudePermissions.h"
#include "core/agents/ClaudeRequestText.h"
#include "core/text/Graphemes.h"
#include "core/text/PathText.h"

#include <algorithm>

namespace brimlet {
namespace {

constexpr std::string_view kClaudeAsks = "Claude needs your permission to use ";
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

std::string ApprovalAlert::waitingMessage(std::string_view message)
{
    if (message.starts_with(kClaudeAsks)) {
        return "Wants to use " + std::string(message.substr(kClaudeAsks.size()));
    }
    return std::string(message);
}

std::vector<std::string> ApprovalAlert::wrap(
    std::string_view text, double width, const FontSpec &font, const TextMeasure &measure)
{
    const auto characters = Graphemes::split(text);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < characters.size()) {
        std::size_t end = start;
        // Just past the last space of the line so far: where the line may end.
        std::optional<std::size_t> breakAfterSpace;
        while (end < characters.size()) {
            const std::string candidate = joined(characters, start, end + 1);
            if (end > start && measure.width(candidate, font) > width) {
                break;
            }
            if (characters[end] == " ") {
                breakAfterSpace = end + 1;
            }
            ++end;
        }
        if (end < characters.size() && breakAfterSpace && *breakAfterSpace < end) {
            end = *breakAfterSpace;
        }
        std::string line = joined(characters, start, end);
        // A space where the line breaks is not drawn.
        while (line.ends_with(' ') && end < characters.size()) {
            line.pop_back();
        }
        lines.push_back(std::move(line));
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
        auto characters = Graphemes::split(lines.back());
        std::string last;
        while (true) {
            last = joined(characters, 0, characters.size()) + std::string(kEllipsis);
            if (characters.empty() || measure.width(last, font) <= kTextWidth) {
                break;
            }
            characters.pop_back();
        }
        lines.back() = last;
    }
    return {std::move(lines), false};
}

RequestAlertContent ApprovalAlert::request(const ClaudePermissionRequest &request,
    std::size_t others, const std::vector<ClaudeSessionSummary> &summaries,
    const std::pair<std::vector<std::string>, bool> &lines, Date shownAt, Date now)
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
    return content;
}

std::optional<WaitingCardContent> ApprovalAlert::waitingCard(
    const std::vector<ClaudeSessionSummary> &waiting)
{
    if (waiting.empty()) {
        return std::nullopt;
    }
    const ClaudeSessionSummary &first = waiting.front();
    WaitingCardContent card;
    card.sessionId = first.id;
    card.othersText = waiting.size() > 1 ? "+" + std::to_string(waiting.size() - 1) : "";
    card.name = first.name;
    card.message = waitingMessage(first.status.message);
    return card;
}

} // namespace brimlet
