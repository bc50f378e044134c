/*
 * Builds what the sessions widget draws at one moment from the agents' state: a title, an optional
 * note, and one row per session in the summaries' order. make() picks the title and note from the
 * hook flags and the count of working sessions, then maps each summary's status to a label through
 * ClaudeStatusText and to a label tone and a lamp tone. Everything depends only on the input, the
 * size and now, so equal arguments give equal faces.
 */
#include "core/agents/SessionsWidgetFace.h"

#include "core/agents/ClaudeStatusText.h"

#include <algorithm>
#include <chrono>

namespace brimlet {
namespace {

using HalfSeconds = std::chrono::duration<long long, std::ratio<1, 2>>;

// The blink is counted from 1 January 2001 UTC, so every lamp on screen blinks in step.
constexpr auto kBlinkEpoch = std::chrono::sys_days{std::chrono::year{2001} / 1 / 1};

// Unlike the lamp, the label never blinks: Working and Idle share the quiet tone.
SessionTone labelTone(ClaudeSessionStatus::Kind kind)
{
    switch (kind) {
    case ClaudeSessionStatus::Kind::NeedsApproval:
        return SessionTone::Urgent;
    case ClaudeSessionStatus::Kind::Finished:
        return SessionTone::Accent;
    case ClaudeSessionStatus::Kind::Working:
    case ClaudeSessionStatus::Kind::Idle:
        return SessionTone::Secondary;
    }
    return SessionTone::Secondary;
}

} // namespace

SessionTone SessionsWidgetFace::lampTone(const ClaudeSessionStatus &status, Date now)
{
    switch (status.kind) {
    case ClaudeSessionStatus::Kind::NeedsApproval:
        return SessionTone::Urgent;
    case ClaudeSessionStatus::Kind::Finished:
        return SessionTone::Accent;
    case ClaudeSessionStatus::Kind::Working: {
        // Whole half-seconds since the epoch, floored; e.g. 12.3 s gives 24 (even, lit) and 12.7 s
        // gives 25 (odd, unlit).
        const long long halves = std::chrono::floor<HalfSeconds>(now - kBlinkEpoch).count();
        return halves % 2 == 0 ? SessionTone::Accent : SessionTone::Unlit;
    }
    case ClaudeSessionStatus::Kind::Idle:
        return SessionTone::Unlit;
    }
    // Reached only for a kind outside the listed enumerators.
    return SessionTone::Unlit;
}

SessionsWidgetFace SessionsWidgetFace::make(const Input &input, WidgetSize size, Date now)
{
    const bool wide = size == WidgetSize::Wide;
    SessionsWidgetFace face;
    // Codex counts as present once its hooks are installed or any Codex session exists; with
    // neither, the title names Claude alone.
    face.title = input.codexHooksInstalled || input.codexSessionCount > 0 ? "Agents" : "Claude";

    const auto working = std::count_if(
        input.summaries.begin(), input.summaries.end(), [](const ClaudeSessionSummary &summary) {
            return summary.status.kind == ClaudeSessionStatus::Kind::Working;
        });
    // The missing-hooks warning wins over the working count, and the count is only shown in the
    // wide size.
    if (!input.claudeHooksInstalled && !input.codexHooksInstalled) {
        face.note = wide ? "No hooks \u00B7 approvals off" : "No hooks";
        face.noteTone = SessionTone::Secondary;
        face.noteDimmed = true;
    } else if (wide && working > 0) {
        face.note = std::to_string(working) + " working";
        face.noteTone = SessionTone::Accent;
    }

    // Marks appear only when the list holds at least one Codex session; a list of Claude sessions
    // alone is shown unmarked.
    const bool marks = std::any_of(input.summaries.begin(), input.summaries.end(),
        [](const ClaudeSessionSummary &summary) { return summary.agent == AgentKind::Codex; });
    for (const ClaudeSessionSummary &summary : input.summaries) {
        SessionsWidgetRow row;
        row.id = summary.id;
        row.name = summary.name;
        if (marks) {
            row.mark = summary.agent;
        }
        row.label = ClaudeStatusText::label(summary.status, now);
        row.labelTone = labelTone(summary.status.kind);
        row.lampTone = lampTone(summary.status, now);
        // The tool in use is only shown for a working session and only where the wide size leaves
        // room.
        if (wide && summary.status.kind == ClaudeSessionStatus::Kind::Working) {
            row.activity = summary.activity;
        }
        row.help = "Go to " + summary.name;
        face.rows.push_back(std::move(row));
    }
    return face;
}

} // namespace brimlet
