/*
 * Tests the pure functions behind the approval alert, each fed fixed times and a fake text measure
 * so that widths and clocks are predictable. Layout runs first: layoutText() or layoutNotice()
 * turns text into lines, and those results are then passed into request(), noticeInRoom() or
 * requestAlertSize(). The tests fix the alert's timing rules, the header wording, the
 * terminal-style wrap, the word-breaking notice and its failure messages, the alert's height and
 * the waiting card. Most tests are tables of named rows checked in a loop under SCOPED_TRACE.
 */
#include "core/agents/ApprovalAlert.h"

#include "core/text/Graphemes.h"
#include "support/FakeTextMeasure.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// Fixed arrival time shared by every request and session, so each expected time is an offset from
// it.
const Date kT0 = Date(std::chrono::seconds(1700000000));

// Every glyph as wide as the fake measure makes it: 0.6 of 11 points.
constexpr double kGlyph = 6.6;

// Builds one pending request that arrived at kT0 from a cwd whose last folder is "api"; the agent
// kind is the only thing rows vary.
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

// Session summary that is waiting for approval since kT0; the message defaults to empty.
ClaudeSessionSummary session(std::string id, std::string name, std::string message = {})
{
    ClaudeSessionSummary summary;
    summary.id = std::move(id);
    summary.name = std::move(name);
    summary.status = ClaudeSessionStatus::needsApproval(std::move(message), kT0);
    return summary;
}

// A request people really get: 106 characters with an address longer than half a line.
const std::string kInstallCommand = "curl -fsSL https://downloads.example.org/toolchains/stable/"
                                    "linux-x86_64/install-toolchain.sh | sh -s -- -y";

// Buttons arm 0.6 s after the alert is shown, but expiry counts 20 s from the request's arrival.
// At 20 s everything switches off, including the jump button.
TEST(ApprovalAlertTest, ArmsAfterSixTenthsAndDisablesEverythingOnceExpired)
{
    const FakeTextMeasure measure;
    // The text layout does not affect timing; it only has to be a valid argument.
    const auto lines = ApprovalAlert::layoutText("ls -la", measure);
    // In the late row, 0.3 s after a showing at 15 s is still under 0.6 s, so deny and allow stay
    // off even though the request is old.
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

// The fraction falls linearly over 20 s from arrival: 5 s gives 1 - 5/20 = 0.75 and 15 s gives
// 0.25. Past 20 s it holds at 0, and a clock behind arrival (-3 s) clamps to 1.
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

// The title gains a middle dot and the agent's name only for the non-default agent. The project
// comes from the matching session's name, or from the cwd's last folder when no session matches.
// The others count reads "+N waiting" and is empty at zero.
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

// Allow needs the text to be whole: at most 130 characters and fitting two lines of 71 glyphs.
// Deny stays on either way, one second after arrival.
TEST(ApprovalAlertTest, AllowNeedsTheTextWithinTheLimitAndFittingTwoLines)
{
    const FakeTextMeasure measure;
    // Three words of 36 letters: no two share a line of 71 whole.
    const std::string word(36, 'w');
    // 36 + 1 + 36 = 73 glyphs exceed 71, so no two of these words can share a line. The wrap still
    // fills lines by breaking inside words, giving two lines.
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
        {"words longer than what is left of a line", words, true, 2},
        {"a long address", kInstallCommand, true, 2},
        {"a line break is shown, not followed", "echo a\necho b", true, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Every returned line must measure within kTextWidth, whether or not the text was whole.
        const auto [lines, whole] = ApprovalAlert::layoutText(row.text, measure);
        EXPECT_EQ(whole, row.whole);
        EXPECT_EQ(lines.size(), row.lineCount);
        for (const auto &line : lines) {
            EXPECT_LE(measure.width(line, ApprovalAlert::textFont()), ApprovalAlert::kTextWidth);
        }
        // Passes the layout on as a pair, the same shape layoutText() returns.
        const auto content =
            ApprovalAlert::request(requestFor(), 0, {}, {lines, whole}, kT0, kT0 + 1s);
        EXPECT_EQ(content.allowEnabled, row.whole);
        EXPECT_EQ(content.isTooLong, !row.whole);
        EXPECT_TRUE(content.denyEnabled);
    }
}

// A text over the length limit keeps its first 129 characters and then a single ellipsis, so 130
// characters are shown.
TEST(ApprovalAlertTest, ATooLongTextShowsItsFirst129CharactersAndAnEllipsis)
{
    const FakeTextMeasure measure;
    // The tail must not appear anywhere in the joined lines.
    const std::string text = std::string(129, 'x') + "TAIL";
    const auto [lines, whole] = ApprovalAlert::layoutText(text, measure);
    ASSERT_FALSE(whole);
    std::string shown;
    for (const auto &line : lines) {
        shown += line;
    }
    EXPECT_EQ(shown, std::string(129, 'x') + "\u2026");
}

// The wrap fills each line to the width and breaks wherever the next grapheme would overflow. It
// does not look for spaces. Each width adds 0.1 so that exactly N glyphs fit.
TEST(ApprovalAlertTest, WrapsAsATerminalDoesFillingEveryLine)
{
    const FakeTextMeasure measure;
    // Rows pass their own widths, so this font only decides how the fake measures glyphs.
    const FontSpec font = ApprovalAlert::textFont();
    const struct {
        const char *name;
        std::string text;
        double width;
        std::vector<std::string> lines;
    } rows[] = {
        {"fits", "rm -rf build", 100 * kGlyph, {"rm -rf build"}},
        {"breaks inside the word that does not fit", "aaaa bbbb", 6 * kGlyph + 0.1,
            {"aaaa b", "bbb"}},
        {"a space at the break starts the next line", "aaa bbb", 3 * kGlyph + 0.1,
            {"aaa", " bb", "b"}},
        {"breaks a long word", "abcdefgh", 3 * kGlyph + 0.1, {"abc", "def", "gh"}},
        {"keeps a grapheme whole", "e\u0301e\u0301e\u0301", 2 * kGlyph + 0.1,
            {"e\u0301", "e\u0301", "e\u0301"}},
        {"a glyph wider than the line stands alone", "ab", 0.5 * kGlyph, {"a", "b"}},
        {"empty", "", 10 * kGlyph, {}},
    };
    // For "aaa bbb" at three glyphs, the break falls right before the space, so the space opens
    // the next line as " bb". A combining accent stays with its letter, and a glyph wider than the
    // whole line still takes a line of its own.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ApprovalAlert::wrap(row.text, row.width, font, measure), row.lines);
    }
}

// Every failure reads "Answer not sent: <reason>. Answer again or in the terminal." and must fit
// the notice's two lines without cutting. Paths inside the support folder are named relative to
// it; folders above it are named in full.
TEST(ApprovalAlertTest, AnAnswerNotSentSaysWhyAndHowToAnswerStillOnTwoLinesAtMost)
{
    const std::filesystem::path folder = "/home/annabelle-marie/.local/share/Brimlet";
    // A write failure carries only an error code. Full disk, quota and read-only are recognised
    // whether the code comes from the generic or the system category. An empty code gives the
    // general message.
    const auto writing = [&](std::error_code error) {
        return AnswerFailure{AnswerFailure::Reason::CannotWrite, {}, error, folder};
    };
    // A support-folder fault carries the problem and the path it concerns; the folder field is
    // used to shorten that path.
    const auto faulty = [&](SupportFolderProblem problem, const std::filesystem::path &path) {
        return AnswerFailure{
            AnswerFailure::Reason::SupportFolder, SupportFolderFault{problem, path}, {}, folder};
    };
    const struct {
        const char *name;
        AnswerFailure failure;
        std::string reason;
    } rows[] = {
        {"a full disk", writing(std::make_error_code(std::errc::no_space_on_device)),
            "the disk is full"},
        {"a quota", writing(std::error_code(EDQUOT, std::generic_category())),
            "your disk quota is used up"},
        {"a read-only disk", writing(std::error_code(EROFS, std::system_category())),
            "the disk is read-only"},
        {"no reason given", writing({}), "the answer file couldn't be written"},
        {"the folder another user's", faulty(SupportFolderProblem::AnotherUsers, folder),
            "Brimlet's folder belongs to another user"},
        {"a tool that cannot be written again",
            faulty(SupportFolderProblem::CannotWriteAgain, folder / "brimlet-json-get"),
            "Brimlet's brimlet-json-get was exposed to others and can't be rewritten"},
        {"something that cannot be removed",
            faulty(SupportFolderProblem::CannotRemove, folder / "codex-answers/41825-aB3xQz"),
            "Brimlet's codex-answers/41825-aB3xQz may be another user's and can't be removed"},
        {"a linked answer folder", faulty(SupportFolderProblem::SymbolicLink, folder / "answers"),
            "Brimlet's answers is a symbolic link"},
        {"a folder above it, named in full",
            faulty(SupportFolderProblem::AnotherUsers, folder.parent_path()),
            "/home/annabelle-marie/.local/share belongs to another user"},
        {"a folder on the way open to others",
            faulty(SupportFolderProblem::ParentOpenToOthers, "/home/annabelle-marie/.local"),
            "/home/annabelle-marie/.local is open to other users"},
        {"an id that could leave the folder",
            AnswerFailure{AnswerFailure::Reason::UnusableId, {}, {}, folder},
            "the request's id can't name a file"},
    };
    const FakeTextMeasure measure;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text = ApprovalAlert::answerFailureText(row.failure);
        EXPECT_EQ(text, "Answer not sent: " + row.reason + ". Answer again or in the terminal.");
        // Shown whole under the request's text, broken between words.
        const auto lines = ApprovalAlert::layoutNotice(text, measure);
        ASSERT_LE(lines.size(), ApprovalAlert::kMaxLines);
        std::string joined;
        for (const auto &line : lines) {
            EXPECT_LE(measure.width(line, ApprovalAlert::textFont()), ApprovalAlert::kTextWidth);
            EXPECT_FALSE(line.starts_with(' ') || line.ends_with(' ')) << line;
            joined += (joined.empty() ? "" : " ") + line;
        }
        EXPECT_EQ(joined, text);
    }
}

// Notices break between words, at 71 glyphs per line. A single word longer than a line is cut at
// 71. Text needing a third line ends the second line with an ellipsis, and empty text gives no
// lines.
TEST(ApprovalAlertTest, ANoticeBreaksBetweenWordsAndEndsInAnEllipsisWhenItCannotFit)
{
    const FakeTextMeasure measure;
    // 71 glyphs fit a line.
    const std::string word(40, 'w');
    // 100 glyphs: 71 on the first line, the other 29 on the second.
    const std::string path(100, 'p');
    const struct {
        const char *name;
        std::string text;
        std::vector<std::string> lines;
    } rows[] = {
        {"one line", "Answer not sent.", {"Answer not sent."}},
        {"breaks before the word that does not fit", word + " " + word, {word, word}},
        {"a word longer than a line fills it", path, {path.substr(0, 71), path.substr(71)}},
        {"too long for two lines", word + " " + word + " " + word,
            {word, std::string(40, 'w') + "\u2026"}},
        {"empty", "", {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ApprovalAlert::layoutNotice(row.text, measure), row.lines);
    }
}

// When the view has fewer lines than the layout, noticeInRoom() folds the surplus lines into the
// last one shown. It restores a space only where the original text had one at the break, so a word
// cut mid-way runs on without a space. A room of zero shows nothing.
TEST(ApprovalAlertTest, ANoticeWithFewerLinesThanItHasRunsOnWithTheRestOfItsText)
{
    const FakeTextMeasure measure;
    // 71 glyphs fit a line.
    const std::string word(40, 'w');
    const std::string path(100, 'p');
    // Long enough to need two lines, yet shown whole on one when the room is one.
    const std::string said = "Answer not sent: Brimlet's answers belongs to another user. Answer "
                             "again or in the terminal.";
    const struct {
        const char *name;
        std::string text;
        std::size_t room;
        std::vector<std::string> shown;
    } rows[] = {
        {"broken between words: the space the break left out comes back", word + " x" + word, 1,
            {word + " x" + word}},
        {"a word broken inside runs on without one", path, 1, {path}},
        {"everything fits", word + " " + word, 2, {word, word}},
        {"more room than lines", "Answer not sent.", 3, {"Answer not sent."}},
        {"no room", word + " " + word, 0, {}},
        {"said whole", said, 1, {said}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto lines = ApprovalAlert::layoutNotice(row.text, measure);
        // The text is passed alongside its lines so the function can tell which breaks dropped a
        // space.
        EXPECT_EQ(ApprovalAlert::noticeInRoom(row.text, lines, row.room), row.shown);
    }
    // Lines that were not cut from the text run on with their own words.
    EXPECT_EQ(ApprovalAlert::noticeInRoom("elsewhere", {"one two", "three"}, 1),
        std::vector<std::string>{"one two three"});
}

// The alert is 520 wide and 104 tall without a notice. A notice adds a 4-point gap plus 15 per
// line, and the height stops growing after two lines.
TEST(ApprovalAlertTest, ANoticeMakesTheRequestAlertTallerByItsLinesAlone)
{
    const struct {
        std::size_t noticeLines;
        Size size;
    } rows[] = {
        {0, {520, 104}},
        {1, {520, 104 + 4 + 15}},
        {2, {520, 104 + 4 + 30}},
        // layoutNotice() gives two lines at most, the second ending in an ellipsis.
        {3, {520, 104 + 4 + 30}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.noticeLines);
        EXPECT_EQ(ApprovalAlert::requestAlertSize(row.noticeLines), row.size);
    }
}

// The card names the first session in the given order and counts the rest as "+N". A session that
// turned waiting only half a second before `now` is neither shown nor counted, so a list of just
// that session gives no card.
TEST(ApprovalAlertTest, WaitingCardNamesTheFirstSessionShownAndCountsTheRest)
{
    const std::string asks = "Claude needs your permission to use Bash";
    const Date now = kT0 + 5s;
    // Same message, but waiting began 0.5 s before `now` instead of 5 s.
    auto justNow = session("n", "new", asks);
    justNow.status = ClaudeSessionStatus::needsApproval(asks, now - 500ms);
    const struct {
        const char *name;
        std::vector<ClaudeSessionSummary> waiting;
        std::optional<WaitingCardContent> card;
    } rows[] = {
        {"none waits", {}, std::nullopt},
        {"one Claude session", {session("a", "api", asks)},
            WaitingCardContent{"a", "", "api", asks}},
        {"three sessions",
            {session("b", "web", "x"), session("a", "api", asks), session("c", "cli", asks)},
            WaitingCardContent{"b", "+2", "web", "x"}},
        {"one that has only just turned waiting is given its moment", {justNow}, std::nullopt},
        {"and is not counted", {session("a", "api", asks), justNow},
            WaitingCardContent{"a", "", "api", asks}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // WaitingCardContent holds id, count text, name and message, in that order.
        EXPECT_EQ(ApprovalAlert::waitingCard(row.waiting, now), row.card);
    }
}

// Known message forms are rewritten into short phrases, and any other message passes through as
// written. To fit, middle words are replaced by one ellipsis while the first and last words stay.
// If even that does not fit, the shortest such form is still returned. A single word is never cut.
TEST(ApprovalAlertTest, WaitingMessagesReadWellAndLoseWholeWordsWhenShortened)
{
    const struct {
        const char *name;
        std::string message;
        std::size_t room; // characters that fit the line
        std::string line;
    } rows[] = {
        {"Claude names the tool", "Claude needs your permission to use Bash", 40,
            "Wants to use Bash"},
        {"Claude Code 2.1 names no tool", "Claude needs your permission", 40,
            "Needs your permission"},
        {"its session file's raw reason", "permission_prompt", 40, "Needs your permission"},
        {"as Claude Code 2.1.347 writes it", "permission prompt", 40, "Needs your permission"},
        {"the card's own default", "Waiting for you", 40, "Waiting for you"},
        {"a word left out of the middle", "Claude needs your permission", 20,
            "Needs \u2026 permission"},
        {"the tool kept", "Claude needs your permission to use WebFetch", 16,
            "Wants \u2026 WebFetch"},
        {"nothing fits: the shortest form", "Claude needs your permission", 5,
            "Needs \u2026 permission"},
        {"one long word stays whole for the view to cut", "mcp__tracker__create_issue", 5,
            "mcp__tracker__create_issue"},
        {"empty", "", 5, ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Room is counted in graphemes, not bytes, matching how the row's limit is stated.
        const auto fits = [&](std::string_view form) { return Graphemes::count(form) <= row.room; };
        EXPECT_EQ(ApprovalAlert::waitingMessageLine(row.message, fits), row.line);
    }
}

} // namespace
} // namespace brimlet
