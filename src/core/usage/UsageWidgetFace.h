#pragma once

#include "core/Clock.h"
#include "core/agents/AgentKind.h"
#include "core/rack/WidgetLayout.h"
#include "core/usage/AgentUsage.h"

#include <optional>
#include <string>
#include <vector>

namespace brimlet {

/// The small line under a usage meter. Times are left as dates for the view to write in the
/// user's locale.
struct UsageDetail {
    enum class Kind {
        /// Nothing to say.
        Empty,
        /// No reading: an em dash.
        Dash,
        NoPlanLimits,
        /// "as of" and the time of a stale reading.
        AsOf,
        /// "resets" and a time less than a day ahead.
        ResetsAtTime,
        /// "resets" and the weekday of a time a day or more ahead.
        ResetsOnWeekday,
        /// Fixed text (the context window's description).
        Text,
    };

    Kind kind = Kind::Empty;
    Date at{};
    std::string text;

    friend bool operator==(const UsageDetail &, const UsageDetail &) = default;
};

/// One labelled meter: "5H", "WEEK"/"WK" or "CTX".
struct UsageMeter {
    std::string label;
    /// 0 to 1 for the meter; 0 without a reading.
    double fraction = 0;
    /// "42%", or an em dash without a reading.
    std::string percentText;
    UsageDetail detail;
    bool dimmed = false;

    friend bool operator==(const UsageMeter &, const UsageMeter &) = default;
};

/// An agent's line in the two-agent view: its mark and two small limit meters.
struct UsageAgentLine {
    AgentKind agent = AgentKind::Claude;
    UsageMeter fiveHour;
    UsageMeter week;
    bool dimmed = false;

    friend bool operator==(const UsageAgentLine &, const UsageAgentLine &) = default;
};

/// What the usage widget draws at one moment.
struct UsageWidgetFace {
    enum class Body {
        /// No agent has readings: a message.
        Empty,
        /// The five-hour, week and context rows of one agent.
        Rows,
        /// Wide, both agents: one line each and the newest agent's context.
        Both,
    };

    std::optional<AgentKind> headerMark;
    /// Today's tokens of both agents, as a short text ("1.2M").
    std::string todayTokens;
    Body body = Body::Empty;
    /// "No data yet" or "Install in Settings".
    std::string message;
    /// Body::Rows: three rows; Body::Both: the newest agent's context row alone.
    std::vector<UsageMeter> rows;
    std::vector<UsageAgentLine> lines;

    /// \p now is the current time, against which reset times are judged.
    static UsageWidgetFace make(WidgetSize size, const AgentUsage &claude, const AgentUsage &codex,
        bool anyHooksInstalled, Date now);

    /// An em dash without a limit; else the percent rounded half away from zero, and "%".
    static std::string percentText(const std::optional<ClaudeLimit> &limit);
    static UsageDetail limitDetail(
        const std::optional<ClaudeLimit> &limit, bool stale, std::optional<Date> at, Date now);
    static UsageDetail contextDetail(const AgentUsage &usage);

    friend bool operator==(const UsageWidgetFace &, const UsageWidgetFace &) = default;
};

} // namespace brimlet
