/*
 * Tests that the approval chime plays its sound once for each newly waiting session, and only
 * while both the sound and the alert settings are on. A fake agent source publishes waits, and a
 * fake player records the name of every sound played. The chime is built after the settings are
 * set and follows later publishes from the agents.
 */
#include "core/agents/ApprovalChime.h"

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/FakeClock.h"
#include "support/FakeIslandModels.h"
#include "support/FakeSoundPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

class ApprovalChimeTest : public ::testing::Test
{
protected:
    // Registers every default first, so a setting a test never sets still reads its registered
    // value.
    ApprovalChimeTest() { SettingsKeys::registerDefaults(settings); }

    FakeClock clock;
    MemorySettingsStore settings;
    FakeShellAgents agents;
    FakeSoundPlayer sound;
};

// Only the sound switch is set here, so the alerts switch keeps its registered default, which must
// allow playing.
TEST_F(ApprovalChimeTest, PlaysOncePerNewWait)
{
    settings.set(SettingsKeys::claudeApprovalSound, true);
    ApprovalChime chime(agents, settings, sound);
    const Date first = clock.now();
    agents.ask("s1", first);
    // Publishing with no new wait must not replay, so exactly one "Glass" is expected.
    agents.publish(); // a change that brings no new wait
    EXPECT_EQ(sound.played, std::vector<std::string>{"Glass"});

    // A second session waiting is a new wait, so it plays.
    agents.ask("s2", first + 2s);
    EXPECT_EQ(sound.played.size(), 2u);
    agents.answerAll();
    // Once answered, a wait at the same start time counts as new again, giving a third play.
    agents.ask("s1", first); // answered, then asked again at the same moment
    EXPECT_EQ(sound.played.size(), 3u);
}

// Each row turns exactly one of the two switches off, and no sound may play.
TEST_F(ApprovalChimeTest, NeedsBothSwitches)
{
    const struct {
        const char *name;
        bool sound;
        bool alerts;
    } rows[] = {{"sound off", false, true}, {"alerts off", true, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Fresh agents and player per row, so plays from one row cannot leak into the next.
        FakeShellAgents rowAgents;
        FakeSoundPlayer rowSound;
        settings.set(SettingsKeys::claudeApprovalSound, row.sound);
        settings.set(SettingsKeys::claudeApprovalAlerts, row.alerts);
        // Built after both settings are set for this row.
        ApprovalChime chime(rowAgents, settings, rowSound);
        rowAgents.ask("s1", clock.now());
        EXPECT_TRUE(rowSound.played.empty());
    }
}

} // namespace
} // namespace brimlet
