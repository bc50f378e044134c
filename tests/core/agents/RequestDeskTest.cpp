#include "core/agents/RequestDesk.h"

#include "support/AgentMonitorHarness.h"

#include <gtest/gtest.h>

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

    std::vector<ClaudeSessionSummary> sessions;
    std::vector<std::string> calls;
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
            .refresh = [] {},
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

} // namespace
} // namespace brimlet
