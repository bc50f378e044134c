#include "core/agents/SessionsWidgetFace.h"
#include "core/agents/ClaudeStatusText.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// A whole second after the blink's reference date, so the lamp is lit.
const Date kNow =
    Date(std::chrono::sys_days(std::chrono::year(2026) / 3 / 2).time_since_epoch()) + 9h;

ClaudeSessionSummary session(std::string id, ClaudeSessionStatus status,
    AgentKind agent = AgentKind::Claude, std::optional<std::string> activity = std::nullopt)
{
    ClaudeSessionSummary summary;
    summary.id = id;
    summary.name = "project-" + id;
    summary.status = std::move(status);
    summary.agent = agent;
    summary.activity = std::move(activity);
    return summary;
}

TEST(ClaudeStatusTextTest, LabelsEachStatusAndHowLongWorkHasRun)
{
    const struct {
        const char *name;
        ClaudeSessionStatus status;
        std::string label;
    } rows[] = {
        {"approval", ClaudeSessionStatus::needsApproval("Bash", kNow - 2h), "APPROVE"},
        {"finished", ClaudeSessionStatus::finished(kNow - 5h), "DONE"},
        {"idle", ClaudeSessionStatus::idle(), "IDLE"},
        {"just started", ClaudeSessionStatus::working(kNow), "<1M"},
        {"30 seconds", ClaudeSessionStatus::working(kNow - 30s), "<1M"},
        {"59.9 seconds", ClaudeSessionStatus::working(kNow - 59900ms), "<1M"},
        {"a minute", ClaudeSessionStatus::working(kNow - 60s), "1M"},
        {"59:59", ClaudeSessionStatus::working(kNow - 59min - 59s), "59M"},
        {"an hour", ClaudeSessionStatus::working(kNow - 60min), "1H00"},
        {"125 minutes", ClaudeSessionStatus::working(kNow - 125min), "2H05"},
        {"100 hours", ClaudeSessionStatus::working(kNow - 100h - 30s), "100H00"},
        {"a start in the future", ClaudeSessionStatus::working(kNow + 3h), "<1M"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClaudeStatusText::label(row.status, kNow), row.label);
    }
}

TEST(SessionsWidgetFaceTest, HeaderNamesTheAgentsAndNotesHooksOrWork)
{
    const auto working = ClaudeSessionStatus::working(kNow - 3min);
    const std::vector<ClaudeSessionSummary> twoWorking = {
        session("a", working), session("b", working), session("c", ClaudeSessionStatus::idle())};
    const struct {
        const char *name;
        SessionsWidgetFace::Input input;
        WidgetSize size;
        std::string title;
        std::string note;
        SessionTone tone;
        bool dimmed;
    } rows[] = {
        {"no hooks, wide", {{}, false, false, 0}, WidgetSize::Wide, "Claude",
            "No hooks \u00B7 approvals off", SessionTone::Secondary, true},
        {"no hooks, small", {{}, false, false, 0}, WidgetSize::Small, "Claude", "No hooks",
            SessionTone::Secondary, true},
        {"working count, wide", {twoWorking, true, false, 0}, WidgetSize::Wide, "Claude",
            "2 working", SessionTone::Accent, false},
        {"no count when small", {twoWorking, true, false, 0}, WidgetSize::Small, "Claude", "",
            SessionTone::Secondary, false},
        {"no count without work", {{session("c", ClaudeSessionStatus::idle())}, true, false, 0},
            WidgetSize::Wide, "Claude", "", SessionTone::Secondary, false},
        {"codex hooks make it Agents", {{}, false, true, 0}, WidgetSize::Wide, "Agents", "",
            SessionTone::Secondary, false},
        {"a codex session makes it Agents", {{}, true, false, 1}, WidgetSize::Small, "Agents", "",
            SessionTone::Secondary, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto face = SessionsWidgetFace::make(row.input, row.size, kNow);
        EXPECT_EQ(face.title, row.title);
        EXPECT_EQ(face.note, row.note);
        if (!row.note.empty()) {
            EXPECT_EQ(face.noteTone, row.tone);
            EXPECT_EQ(face.noteDimmed, row.dimmed);
        }
    }
}

TEST(SessionsWidgetFaceTest, RowsKeepTheModelsOrderWithMarksOnlyWhenCodexIsListed)
{
    const std::vector<ClaudeSessionSummary> claudeOnly = {
        session("a", ClaudeSessionStatus::needsApproval("Bash", kNow)),
        session("b", ClaudeSessionStatus::finished(kNow)),
    };
    auto face = SessionsWidgetFace::make({claudeOnly, true, false, 0}, WidgetSize::Wide, kNow);
    ASSERT_EQ(face.rows.size(), 2u);
    EXPECT_EQ(face.rows[0].id, "a");
    EXPECT_EQ(face.rows[0].help, "Go to project-a");
    EXPECT_EQ(face.rows[0].label, "APPROVE");
    EXPECT_EQ(face.rows[0].labelTone, SessionTone::Urgent);
    EXPECT_EQ(face.rows[0].lampTone, SessionTone::Urgent);
    EXPECT_EQ(face.rows[1].labelTone, SessionTone::Accent);
    EXPECT_EQ(face.rows[1].lampTone, SessionTone::Accent);
    EXPECT_FALSE(face.rows[0].mark);
    EXPECT_FALSE(face.rows[1].mark);

    auto mixed = claudeOnly;
    mixed.push_back(session("x", ClaudeSessionStatus::idle(), AgentKind::Codex));
    face = SessionsWidgetFace::make({mixed, true, false, 1}, WidgetSize::Small, kNow);
    ASSERT_EQ(face.rows.size(), 3u);
    EXPECT_EQ(face.rows[0].mark, AgentKind::Claude);
    EXPECT_EQ(face.rows[1].mark, AgentKind::Claude);
    EXPECT_EQ(face.rows[2].mark, AgentKind::Codex);
    EXPECT_EQ(face.rows[2].labelTone, SessionTone::Secondary);
    EXPECT_EQ(face.rows[2].lampTone, SessionTone::Unlit);
}

TEST(SessionsWidgetFaceTest, ActivityShowsOnlyForWorkInTheWideSize)
{
    const std::vector<ClaudeSessionSummary> sessions = {
        session("w", ClaudeSessionStatus::working(kNow - 1min), AgentKind::Claude, "Edit main.cpp"),
        session("i", ClaudeSessionStatus::idle(), AgentKind::Claude, "Read notes.md"),
        session("n", ClaudeSessionStatus::working(kNow)),
    };
    const auto wide = SessionsWidgetFace::make({sessions, true, false, 0}, WidgetSize::Wide, kNow);
    EXPECT_EQ(wide.rows[0].activity, "Edit main.cpp");
    EXPECT_FALSE(wide.rows[1].activity);
    EXPECT_FALSE(wide.rows[2].activity);
    const auto small =
        SessionsWidgetFace::make({sessions, true, false, 0}, WidgetSize::Small, kNow);
    EXPECT_FALSE(small.rows[0].activity);
}

TEST(SessionsWidgetFaceTest, WorkingLampBlinksEveryHalfSecondAndIdleStaysDark)
{
    const auto working = ClaudeSessionStatus::working(kNow - 10min);
    const struct {
        std::chrono::milliseconds offset;
        SessionTone tone;
    } rows[] = {
        {0ms, SessionTone::Accent},
        {499ms, SessionTone::Accent},
        {500ms, SessionTone::Unlit},
        {999ms, SessionTone::Unlit},
        {1000ms, SessionTone::Accent},
        {-1ms, SessionTone::Unlit},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.offset.count());
        EXPECT_EQ(SessionsWidgetFace::lampTone(working, kNow + row.offset), row.tone);
        EXPECT_EQ(SessionsWidgetFace::lampTone(ClaudeSessionStatus::idle(), kNow + row.offset),
            SessionTone::Unlit);
    }
}

} // namespace
} // namespace brimlet
