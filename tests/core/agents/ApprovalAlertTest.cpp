#include "core/agents/ApprovalAlert.h"

#include "core/text/Graphemes.h"
#include "support/FakeTextMeasure.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

const Date kT0 = Date(std::chrono::seconds(1700000000));

// Every glyph as wide as the fake measure makes it: 0.6 of 11 points.
constexpr double kGlyph = 6.6;

ClaudePermissionRequest requestFor(AgentKind agent = AgentKind::Claude)
{
    ClaudePermissionRequest request;
    request.id = "r1";
    request.sessionId = "s1";
    request.cwd = "/home/ann/projects/api";
    request.tool = "Bash";
    request.text = "ls -la";
    request.receivedAt = kT0;
    request.agent = agent;
    return request;
}

ClaudeSessionSummary session(std::string id, std::string name, std::string message = {})
{
    ClaudeSessionSummary summary;
    summary.id = std::move(id);
    summary.name = std::move(name);
    summary.status = ClaudeSessionStatus::needsApproval(std::move(message), kT0);
    return summary;
}

TEST(ApprovalAlertTest, ArmsAfterSixTenthsAndDisablesEverythingOnceExpired)
{
    const FakeTextMeasure measure;
    const auto lines = ApprovalAlert::layoutText("ls -la", measure);
    const struct {
        const char *name;
        Date shownAt;
        Date now;
        bool jump, deny, allow, expired;
    } rows[] = {
        {"just shown", kT0, kT0, true, false, false, false},
        {"0.59 s after showing", kT0, kT0 + 590ms, true, false, false, false},
        {"0.6 s after showing", kT0, kT0 + 600ms, true, true, true, false},
        {"shown late: arming runs from the showing", kT0 + 15s, kT0 + 15s + 300ms, true, false,
            false, false},
        {"19.9 s after arrival", kT0, kT0 + 19900ms, true, true, true, false},
        {"20 s after arrival", kT0, kT0 + 20s, false, false, false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto content =
            ApprovalAlert::request(requestFor(), 0, {}, lines, row.shownAt, row.now);
        EXPECT_EQ(content.jumpEnabled, row.jump);
        EXPECT_EQ(content.denyEnabled, row.deny);
        EXPECT_EQ(content.allowEnabled, row.allow);
        EXPECT_EQ(content.isExpired, row.expired);
    }
}

TEST(ApprovalAlertTest, CountdownRunsFromArrivalNotFromShowing)
{
    const struct {
        Seconds sinceArrival;
        double fraction;
    } rows[] = {{0s, 1.0}, {5s, 0.75}, {15s, 0.25}, {20s, 0.0}, {30s, 0.0}, {-3s, 1.0}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.sinceArrival.count());
        EXPECT_NEAR(ApprovalAlert::countdownFraction(kT0, kT0 + toDateDuration(row.sinceArrival)),
            row.fraction, 1e-9);
    }
}

TEST(ApprovalAlertTest, HeaderNamesTheAgentTheProjectAndTheOthersWaiting)
{
    const FakeTextMeasure measure;
    const auto lines = ApprovalAlert::layoutText("ls", measure);
    const std::vector<ClaudeSessionSummary> summaries{session("s1", "brimlet")};
    const struct {
        const char *name;
        AgentKind agent;
        std::vector<ClaudeSessionSummary> summaries;
        std::size_t others;
        std::string title, project, others_;
    } rows[] = {
        {"Claude, known session", AgentKind::Claude, summaries, 0, "Approve", "brimlet", ""},
        {"Codex, two behind", AgentKind::Codex, summaries, 2, "Approve \u00B7 Codex", "brimlet",
            "+2 waiting"},
        {"unknown session: its folder", AgentKind::Claude, {}, 1, "Approve", "api", "+1 waiting"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto content = ApprovalAlert::request(
            requestFor(row.agent), row.others, row.summaries, lines, kT0, kT0);
        EXPECT_EQ(content.title, row.title);
        EXPECT_EQ(content.project, row.project);
        EXPECT_EQ(content.othersText, row.others_);
    }
}

TEST(ApprovalAlertTest, AllowNeedsTheTextWithinTheLimitAndFittingTwoLines)
{
    const FakeTextMeasure measure;
    // Three words of 36 letters: no two share a line of 71, so 110 characters take three.
    const std::string word(36, 'w');
    const std::string words = word + " " + word + " " + word;
    const struct {
        const char *name;
        std::string text;
        bool whole;
        std::size_t lineCount;
    } rows[] = {
        {"short", "git status", true, 1},
        {"130 characters fit two lines of 71", std::string(130, 'a'), true, 2},
        {"131 characters break the length rule", std::string(131, 'a'), false, 2},
        {"within the limit but not within two lines", words, false, 2},
        {"a line break is shown, not followed", "echo a\necho b", true, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto [lines, whole] = ApprovalAlert::layoutText(row.text, measure);
        EXPECT_EQ(whole, row.whole);
        EXPECT_EQ(lines.size(), row.lineCount);
        for (const auto &line : lines) {
            EXPECT_LE(measure.width(line, ApprovalAlert::textFont()), ApprovalAlert::kTextWidth);
        }
        const auto content =
            ApprovalAlert::request(requestFor(), 0, {}, {lines, whole}, kT0, kT0 + 1s);
        EXPECT_EQ(content.allowEnabled, row.whole);
        EXPECT_EQ(content.isTooLong, !row.whole);
        EXPECT_TRUE(content.denyEnabled);
    }
}

TEST(ApprovalAlertTest, ATooLongTextShowsItsFirst129CharactersAndAnEllipsis)
{
    const FakeTextMeasure measure;
    const std::string text = std::string(129, 'x') + "TAIL";
    const auto [lines, whole] = ApprovalAlert::layoutText(text, measure);
    ASSERT_FALSE(whole);
    std::string shown;
    for (const auto &line : lines) {
        shown += line;
    }
    EXPECT_EQ(shown, std::string(129, 'x') + "\u2026");
}

TEST(ApprovalAlertTest, WrapsAfterSpacesAndBetweenCharactersOfLongWords)
{
    const FakeTextMeasure measure;
    const FontSpec font = ApprovalAlert::textFont();
    const struct {
        const char *name;
        std::string text;
        double width;
        std::vector<std::string> lines;
    } rows[] = {
        {"fits", "rm -rf build", 100 * kGlyph, {"rm -rf build"}},
        {"breaks after the space", "aaaa bbbb", 6 * kGlyph, {"aaaa", "bbbb"}},
        {"breaks a long word", "abcdefgh", 3 * kGlyph + 0.1, {"abc", "def", "gh"}},
        {"keeps a grapheme whole", "e\u0301e\u0301e\u0301", 2 * kGlyph + 0.1,
            {"e\u0301", "e\u0301", "e\u0301"}},
        {"a glyph wider than the line stands alone", "ab", 0.5 * kGlyph, {"a", "b"}},
        {"empty", "", 10 * kGlyph, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ApprovalAlert::wrap(row.text, row.width, font, measure), row.lines);
    }
}

TEST(ApprovalAlertTest, WaitingCardNamesTheFirstSessionAndCountsTheRest)
{
    const std::string asks = "Claude needs your permission to use Bash";
    const struct {
        const char *name;
        std::vector<ClaudeSessionSummary> waiting;
        std::optional<WaitingCardContent> card;
    } rows[] = {
        {"none waits", {}, std::nullopt},
        {"one Claude session", {session("a", "api", asks)},
            WaitingCardContent{"a", "", "api", "Wants to use Bash"}},
        {"three sessions, other message",
            {session("b", "web", "Waiting for you"), session("a", "api", asks),
                session("c", "cli", asks)},
            WaitingCardContent{"b", "+2", "web", "Waiting for you"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ApprovalAlert::waitingCard(row.waiting), row.card);
    }
}

} // namespace
} // namespace brimlet
