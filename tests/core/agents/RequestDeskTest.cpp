#include "core/agents/RequestDesk.h"

#include "support/AgentMonitorHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brimlet {
namespace {

/// A desk over a list of sessions the test sets, recording what it asks of its agent.
class RequestDeskTest : public ::testing::Test, protected AgentMonitorHarness
{
protected:
    void record(std::string_view what, std::string_view id)
    {
        calls.push_back(std::string(what) + " " + std::string(id));
    }
    /// How old a script now finds the heartbeat, in the whole seconds it compares; nothing
    /// when there is none.
    std::optional<long long> heartbeatAge() const
    {
        std::ifstream stream(support() / "heartbeat");
        long long beat = 0;
        if (!(stream >> beat)) {
            return std::nullopt;
        }
        return std::chrono::duration_cast<std::chrono::seconds>(wallClock.now().time_since_epoch())
                   .count()
            - beat;
    }

    std::vector<ClaudeSessionSummary> sessions;
    std::vector<std::string> calls;
    /// What the monitor's refresh does; nothing unless a test sets it.
    std::function<void()> refresh;
    Signal<> changed;
    Signal<> hooksChanged;
    RequestDesk desk{services,
        {.supportDirectory = support(),
            .spoolFolder = support() / "claude-spool",
            .jsonValueTool = {},
            .answerFolder = support() / "answers",
            .summaries = [this](Date) { return sessions; },
            .markSeen = [this](std::string_view id) { record("seen", id); },
            .dismissApproval = [this](std::string_view id) { record("dismissed", id); },
            .hasMovedOn = [](const auto &, const auto &) { return false; },
            .answered = {},
            .refresh =
                [this] {
                    if (refresh) {
                        refresh();
                    }
                },
            .changed = changed,
            .hooksChanged = hooksChanged}};
};

TEST_F(RequestDeskTest, JumpLooksForAHostOnlyForASessionThatNamesAProcess)
{
    processes.addChild(4000, 1);
    // Were the window system asked, it would name a window for any of these.
    for (const ProcessId pid : {4000, 0, -7}) {
        windows.setWindow(pid, 0x2000001);
    }
    const struct {
        const char *name;
        ProcessId pid;
        std::size_t activations;
    } rows[] = {
        {"a live process", 4000, 1},
        {"no process", 0, 0},
        {"an impossible process", -7, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ClaudeSessionSummary session;
        session.id = "s1";
        session.pid = row.pid;
        sessions = {session};
        desk.update({}, HookState::NotInstalled);
        const auto before = windows.activations().size();
        calls.clear();
        desk.jump("s1");
        EXPECT_EQ(windows.activations().size() - before, row.activations);
        EXPECT_EQ(calls, (std::vector<std::string>{"seen s1", "dismissed s1"}))
            << "the session is seen whether or not its host came forward";
    }
}

TEST_F(RequestDeskTest, ScriptsFindTheHeartbeatFreshThroughSlowRefreshes)
{
    // On a loaded machine the work of a refresh after the folder's check took seconds.
    std::vector<std::optional<long long>> ages;
    refresh = [this, &ages] {
        desk.checkSupportFolder();
        wallClock.advance(Seconds(5.0));
        // As a script starting now finds it.
        ages.push_back(heartbeatAge());
        desk.update({}, HookState::NotInstalled);
    };
    desk.start();
    for (int turn = 0; turn < 3; ++turn) {
        wallClock.advance(RequestDesk::kLoopInterval);
        scheduler.advance(RequestDesk::kLoopInterval);
    }
    ASSERT_EQ(ages.size(), 4u);
    for (std::size_t index = 0; index < ages.size(); ++index) {
        SCOPED_TRACE(index == 0 ? "at start" : "at a turn of the loop");
        // The scripts step aside from a heartbeat more than 6 seconds old, or none.
        EXPECT_TRUE(ages[index] && *ages[index] <= 6)
            << (ages[index] ? std::to_string(*ages[index]) + " s old" : "none");
    }
}

TEST_F(RequestDeskTest, EveryRefreshOfARunningDeskKeepsTheHeartbeat)
{
    refresh = [this] { desk.checkSupportFolder(); };
    desk.start();
    // The loop's turn waits behind other work; a watched folder brings a refresh first.
    wallClock.advance(Seconds(5.0));
    refresh();
    EXPECT_EQ(heartbeatAge(), 0);

    desk.stop();
    EXPECT_EQ(heartbeatAge(), std::nullopt);
    // The settings window refreshes a stopped monitor: the scripts must go on stepping aside.
    refresh();
    EXPECT_EQ(heartbeatAge(), std::nullopt);
}

} // namespace
} // namespace brimlet
