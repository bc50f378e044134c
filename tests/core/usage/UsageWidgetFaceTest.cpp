/*
 * Exercises the model behind the usage widget. AgentUsageChoice orders the agents that have
 * readings, and AgentUsage builds per-agent records with context text and staleness.
 * UsageWidgetFace turns two records, a hooks flag and the current time into a face: a body kind,
 * meter rows, per-agent lines, a header mark and today's token total. Every case is built around
 * the fixed kNow, so staleness bounds and reset distances are exact.
 */
#include "core/usage/UsageWidgetFace.h"
#include "core/usage/AgentUsage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// Fixed evaluation time for every case: the start of that UTC day plus 9 hours, so offsets such as
// kNow - 901s are exact.
const Date kNow =
    Date(std::chrono::sys_days(std::chrono::year(2026) / 3 / 2).time_since_epoch()) + 9h;

// Snapshot with only the two plan limits set. The five-hour limit resets 2h after kNow and the
// weekly one 50h after, whatever \p at is, so the detail kinds depend only on those distances.
ClaudeStatusSnapshot claudeLimits(Date at, double fiveHour = 42, double week = 17)
{
    ClaudeStatusSnapshot snapshot;
    snapshot.sessionId = "s";
    snapshot.fiveHour = ClaudeLimit{fiveHour, kNow + 2h};
    snapshot.week = ClaudeLimit{week, kNow + 50h};
    snapshot.receivedAt = at;
    return snapshot;
}

// Snapshot with only context fields: 31 percent used, with the model name and window size each
// optional so rows can drop either.
ClaudeStatusSnapshot claudeContext(Date at, std::optional<std::string> model = "Opus 4",
    std::optional<std::int64_t> size = 200'000)
{
    ClaudeStatusSnapshot snapshot;
    snapshot.sessionId = "s";
    snapshot.model = std::move(model);
    snapshot.contextPercent = 31;
    snapshot.contextSize = size;
    snapshot.receivedAt = at;
    return snapshot;
}

// Token totals with only the first count set; the empty-state test shows the face sums these
// across both agents.
ClaudeTokenTotals tokens(std::int64_t input)
{
    return {input, 0, 0, 0};
}

// Claude record whose limits and context were both received at \p at; evaluation is always at
// kNow, so kNow - at decides staleness.
AgentUsage claudeAt(Date at, std::int64_t today = 0)
{
    return AgentUsage::claude(claudeLimits(at), claudeContext(at), tokens(today), kNow);
}

// Codex record with 8 percent five-hour use, 60 percent weekly use and 12 percent of a 272,000
// context, all read at \p at.
AgentUsage codexAt(Date at, std::int64_t today = 0)
{
    return AgentUsage::codex(CodexLimits{ClaudeLimit{8, kNow + 1h}, ClaudeLimit{60, kNow + 4h}, at},
        CodexContext{12, 272'000, at}, tokens(today), kNow);
}

// Record with no limits or context, only a token count; later tests show it counts as having no
// reading.
AgentUsage none(AgentKind agent, std::int64_t today = 0)
{
    return agent == AgentKind::Claude
        ? AgentUsage::claude(std::nullopt, std::nullopt, tokens(today), kNow)
        : AgentUsage::codex(std::nullopt, std::nullopt, tokens(today), kNow);
}

TEST(AgentUsageChoiceTest, ListsAgentsWithReadingsNewestFirst)
{
    const struct {
        const char *name;
        std::optional<Date> claude;
        std::optional<Date> codex;
        std::vector<AgentKind> shown;
    } rows[] = {
        {"neither", std::nullopt, std::nullopt, {}},
        {"claude alone", kNow, std::nullopt, {AgentKind::Claude}},
        {"codex alone", std::nullopt, kNow, {AgentKind::Codex}},
        {"claude newer", kNow, kNow - 1s, {AgentKind::Claude, AgentKind::Codex}},
        {"codex newer", kNow - 1s, kNow, {AgentKind::Codex, AgentKind::Claude}},
        {"a tie keeps claude first", kNow, kNow, {AgentKind::Claude, AgentKind::Codex}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // pick drops agents without a reading time and orders the rest newest first. An exact tie
        // puts Claude ahead.
        EXPECT_EQ(AgentUsageChoice::pick(row.claude, row.codex), row.shown);
    }
}

// The detail joins model and size with a middle dot and writes 200,000 as 200K, dropping whichever
// part is missing. Staleness starts only past 900 seconds, so a reading 900s old is fresh and one
// 901s old is stale.
TEST(AgentUsageTest, RecordsDescribeTheContextAndJudgeStalenessAtTheBound)
{
    const struct {
        const char *name;
        AgentUsage usage;
        std::string detail;
        bool stale;
    } rows[] = {
        {"model and size", claudeAt(kNow - 900s), "Opus 4 \u00B7 of 200K", false},
        {"one second past the bound", claudeAt(kNow - 901s), "Opus 4 \u00B7 of 200K", true},
        {"size alone",
            AgentUsage::claude(std::nullopt, claudeContext(kNow, std::nullopt), {}, kNow),
            "of 200K", false},
        {"model alone",
            AgentUsage::claude(std::nullopt, claudeContext(kNow, "Sonnet", std::nullopt), {}, kNow),
            "Sonnet", false},
        {"neither",
            AgentUsage::claude(
                std::nullopt, claudeContext(kNow, std::nullopt, std::nullopt), {}, kNow),
            "", false},
        {"codex window", codexAt(kNow - 901s), "of 272K", true},
        {"codex without context", none(AgentKind::Codex), "", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.usage.contextDetail, row.detail);
        EXPECT_EQ(row.usage.contextStale, row.stale);
        // Limit staleness is checked only when the record holds limits, since records built
        // without them have no limits time.
        if (row.usage.limitsAt) {
            EXPECT_EQ(row.usage.limitsStale, row.stale);
        }
    }
}

// lastActivity is the later of the limits and context times. Limits 10 min ago and context 2 min
// ago give 2 min ago, and a record with a million tokens but no reading has none.
TEST(AgentUsageTest, ActivityIsTheLaterReadingAndIgnoresTokens)
{
    auto usage = AgentUsage::claude(
        claudeLimits(kNow - 10min), claudeContext(kNow - 2min), tokens(5000), kNow);
    EXPECT_EQ(usage.lastActivity(), kNow - 2min);
    usage = AgentUsage::claude(claudeLimits(kNow - 10min), std::nullopt, {}, kNow);
    EXPECT_EQ(usage.lastActivity(), kNow - 10min);
    EXPECT_FALSE(none(AgentKind::Claude, 1'000'000).lastActivity());
}

TEST(UsageWidgetFaceTest, PercentRoundsHalvesAwayFromZero)
{
    const struct {
        std::optional<ClaudeLimit> limit;
        std::string text;
    } rows[] = {
        {std::nullopt, "\u2014"},
        {ClaudeLimit{99.5, std::nullopt}, "100%"},
        {ClaudeLimit{0.4, std::nullopt}, "0%"},
        {ClaudeLimit{0.5, std::nullopt}, "1%"},
        {ClaudeLimit{42, std::nullopt}, "42%"},
        {ClaudeLimit{std::nan(""), std::nullopt}, "\u2014"},
        {ClaudeLimit{1e300, std::nullopt}, "1000000000%"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        // Halves round away from zero, so 0.5 shows 1% and 99.5 shows 100%. A missing limit or NaN
        // shows an em dash, and 1e300 is held at 1000000000%.
        EXPECT_EQ(UsageWidgetFace::percentText(row.limit), row.text);
    }
}

// A fresh limit resetting under 86,400 seconds ahead, or already past, shows the reset time; a day
// or more ahead shows the weekday. Staleness outranks these and shows the reading time, even with
// no limit. No limit shows a dash, and a limit without a reset time shows nothing.
TEST(UsageWidgetFaceTest, LimitDetailSaysWhenItResetsOrHowOldItIs)
{
    using Kind = UsageDetail::Kind;
    const struct {
        const char *name;
        std::optional<ClaudeLimit> limit;
        bool stale;
        std::optional<Date> at;
        UsageDetail detail;
    } rows[] = {
        {"23 hours ahead", ClaudeLimit{5, kNow + 23h}, false, kNow,
            {Kind::ResetsAtTime, kNow + 23h, {}}},
        {"just under a day", ClaudeLimit{5, kNow + 86399s}, false, kNow,
            {Kind::ResetsAtTime, kNow + 86399s, {}}},
        {"a day ahead", ClaudeLimit{5, kNow + 86400s}, false, kNow,
            {Kind::ResetsOnWeekday, kNow + 86400s, {}}},
        {"25 hours ahead", ClaudeLimit{5, kNow + 25h}, false, kNow,
            {Kind::ResetsOnWeekday, kNow + 25h, {}}},
        {"in the past", ClaudeLimit{5, kNow - 3h}, false, kNow,
            {Kind::ResetsAtTime, kNow - 3h, {}}},
        {"stale", ClaudeLimit{5, kNow + 1h}, true, kNow - 20min, {Kind::AsOf, kNow - 20min, {}}},
        {"stale without a limit", std::nullopt, true, kNow - 20min, {Kind::AsOf, kNow - 20min, {}}},
        {"no limit", std::nullopt, false, kNow, {Kind::Dash, {}, {}}},
        {"no reset time", ClaudeLimit{5, std::nullopt}, false, kNow, {Kind::Empty, {}, {}}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UsageWidgetFace::limitDetail(row.limit, row.stale, row.at, kNow), row.detail);
    }
}

TEST(UsageWidgetFaceTest, EmptyStatesStillCountTodaysTokens)
{
    const struct {
        const char *name;
        bool hooks;
        std::string message;
    } rows[] = {
        {"no hooks", false, "Install in Settings"},
        {"hooks", true, "No data yet"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        for (const WidgetSize size : {WidgetSize::Small, WidgetSize::Wide}) {
            // With no readings from either agent the face is Empty at both sizes. The message
            // points to Settings only when hooks are missing, and the total sums both agents:
            // 1,200,000 plus 34,000 shows as 1.23M.
            const auto face = UsageWidgetFace::make(size, none(AgentKind::Claude, 1'200'000),
                none(AgentKind::Codex, 34'000), row.hooks, kNow);
            EXPECT_EQ(face.body, UsageWidgetFace::Body::Empty);
            EXPECT_EQ(face.message, row.message);
            EXPECT_FALSE(face.headerMark);
            EXPECT_EQ(face.todayTokens, "1.23M");
        }
    }
}

// Small faces show only the newest agent's rows and mark that agent in the header. Wide with both
// agents switches to the Both body, and in these rows Wide never sets a mark.
TEST(UsageWidgetFaceTest, PicksTheNewestAgentsRowsAndHeaderMark)
{
    using Body = UsageWidgetFace::Body;
    const struct {
        const char *name;
        WidgetSize size;
        AgentUsage claude;
        AgentUsage codex;
        Body body;
        std::optional<AgentKind> mark;
        std::string firstPercent;
    } rows[] = {
        {"claude alone", WidgetSize::Wide, claudeAt(kNow), none(AgentKind::Codex), Body::Rows,
            std::nullopt, "42%"},
        {"codex alone", WidgetSize::Small, none(AgentKind::Claude), codexAt(kNow), Body::Rows,
            AgentKind::Codex, "8%"},
        {"codex newer, small", WidgetSize::Small, claudeAt(kNow - 1min), codexAt(kNow), Body::Rows,
            AgentKind::Codex, "8%"},
        {"claude newer, small", WidgetSize::Small, claudeAt(kNow), codexAt(kNow - 1min), Body::Rows,
            AgentKind::Claude, "42%"},
        {"both, wide", WidgetSize::Wide, claudeAt(kNow - 1min), codexAt(kNow), Body::Both,
            std::nullopt, "8%"},
        {"tokens alone do not show codex", WidgetSize::Wide, claudeAt(kNow),
            none(AgentKind::Codex, 9000), Body::Rows, std::nullopt, "42%"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto face = UsageWidgetFace::make(row.size, row.claude, row.codex, true, kNow);
        EXPECT_EQ(face.body, row.body);
        EXPECT_EQ(face.headerMark, row.mark);
        // In the Both body the first meter sits in the newest agent's line, here Codex at 8%;
        // otherwise it is the first row.
        const auto &first =
            row.body == Body::Both ? face.lines.front().fiveHour : face.rows.front();
        EXPECT_EQ(first.percentText, row.firstPercent);
    }
}

TEST(UsageWidgetFaceTest, RowsOfOneAgentCarryLabelsDetailsAndDimming)
{
    using Kind = UsageDetail::Kind;
    // One agent on Wide gives three rows: five-hour, week and context. The fraction is percent
    // over 100, so 42 becomes 0.42. The 50h weekly reset is past a day and shows a weekday, while
    // the 2h one shows a time.
    auto face = UsageWidgetFace::make(
        WidgetSize::Wide, claudeAt(kNow), none(AgentKind::Codex, 1), false, kNow);
    ASSERT_EQ(face.rows.size(), 3u);
    EXPECT_EQ(face.rows[0].label, "5H");
    EXPECT_DOUBLE_EQ(face.rows[0].fraction, 0.42);
    EXPECT_EQ(face.rows[0].detail, (UsageDetail{Kind::ResetsAtTime, kNow + 2h, {}}));
    EXPECT_EQ(face.rows[1].label, "WEEK");
    EXPECT_EQ(face.rows[1].detail, (UsageDetail{Kind::ResetsOnWeekday, kNow + 50h, {}}));
    EXPECT_EQ(face.rows[2].label, "CTX");
    EXPECT_EQ(face.rows[2].percentText, "31%");
    EXPECT_EQ(face.rows[2].detail, (UsageDetail{Kind::Text, {}, "Opus 4 \u00B7 of 200K"}));
    for (const auto &row : face.rows) {
        EXPECT_FALSE(row.dimmed);
    }

    // 901 seconds is one past the stale bound, so every row dims and its detail becomes the
    // reading time; Small also shortens the week label to WK.
    const Date old = kNow - 901s;
    face =
        UsageWidgetFace::make(WidgetSize::Small, claudeAt(old), none(AgentKind::Codex), true, kNow);
    EXPECT_EQ(face.rows[1].label, "WK");
    for (const auto &row : face.rows) {
        SCOPED_TRACE(row.label);
        EXPECT_TRUE(row.dimmed);
        EXPECT_EQ(row.detail, (UsageDetail{Kind::AsOf, old, {}}));
    }
}

// With limitsAvailable false, both limit rows show an empty bar, a dash and the NoPlanLimits
// detail. The context row shows a plain dash because this record has no context.
TEST(UsageWidgetFaceTest, NoPlanLimitsEmptiesTheLimitRows)
{
    auto limits = claudeLimits(kNow);
    limits.limitsAvailable = false;
    const auto claude = AgentUsage::claude(limits, std::nullopt, {}, kNow);
    const auto face =
        UsageWidgetFace::make(WidgetSize::Wide, claude, none(AgentKind::Codex), true, kNow);
    ASSERT_EQ(face.rows.size(), 3u);
    for (int index : {0, 1}) {
        EXPECT_EQ(face.rows[index].fraction, 0);
        EXPECT_EQ(face.rows[index].percentText, "\u2014");
        EXPECT_EQ(face.rows[index].detail.kind, UsageDetail::Kind::NoPlanLimits);
    }
    EXPECT_EQ(face.rows[2].percentText, "\u2014");
    EXPECT_EQ(face.rows[2].detail.kind, UsageDetail::Kind::Dash);
}

TEST(UsageWidgetFaceTest, BothAgentsListNewestFirstWithTheNewestContext)
{
    // Codex limits are 1000s old and stale, but its fresh context makes Codex the newest agent, so
    // it leads the lines. Its line dims while its meters do not, and the single context row takes
    // Codex's 12%, undimmed.
    auto codex = codexAt(kNow - 1000s);
    codex.contextAt = kNow;
    codex.contextStale = false;
    auto face =
        UsageWidgetFace::make(WidgetSize::Wide, claudeAt(kNow - 5min, 100), codex, true, kNow);
    ASSERT_EQ(face.body, UsageWidgetFace::Body::Both);
    ASSERT_EQ(face.lines.size(), 2u);
    EXPECT_EQ(face.lines[0].agent, AgentKind::Codex);
    EXPECT_TRUE(face.lines[0].dimmed);
    EXPECT_FALSE(face.lines[0].fiveHour.dimmed) << "the line dims, not its meters again";
    EXPECT_EQ(face.lines[1].agent, AgentKind::Claude);
    EXPECT_FALSE(face.lines[1].dimmed);
    EXPECT_EQ(face.lines[1].week.label, "WK");
    EXPECT_EQ(face.lines[1].week.percentText, "17%");
    ASSERT_EQ(face.rows.size(), 1u);
    EXPECT_EQ(face.rows[0].percentText, "12%");
    EXPECT_FALSE(face.rows[0].dimmed);
}

TEST(UsageWidgetFaceTest, TodaysTotalHoldsAtTheTopInsteadOfWrapping)
{
    // Each agent contributes the int64 maximum, so a plain sum would overflow; the total must stay
    // non-negative and still end in M.
    constexpr auto kMost = std::numeric_limits<std::int64_t>::max();
    const auto face = UsageWidgetFace::make(WidgetSize::Small, none(AgentKind::Claude, kMost),
        none(AgentKind::Codex, kMost), true, kNow);
    EXPECT_EQ(face.todayTokens.back(), 'M');
    EXPECT_NE(face.todayTokens.front(), '-');
}

} // namespace
} // namespace brimlet
