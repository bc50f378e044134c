#include "core/awake/KeepAwakeFace.h"

#include "core/awake/KeepAwakeModel.h"
#include "support/FakeClock.h"
#include "support/FakeHapticFeedback.h"
#include "support/IslandTestRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

const Date kNow = FakeClock().now();
const KeepAwakeHold kManual{false, KeepAwakeHold::Reason::Manual};
const KeepAwakeHold kManualWithScreen{true, KeepAwakeHold::Reason::Manual};
const KeepAwakeHold kAgent{false, KeepAwakeHold::Reason::Claude};

/// Minutes after kNow, so a test sees which end time the detail was given.
std::string minutesFromNow(Date date)
{
    const auto minutes = std::chrono::duration_cast<std::chrono::minutes>(date - kNow).count();
    return "+" + std::to_string(minutes) + "min";
}

KeepAwakeReadings readings(KeepAwakeState state, std::optional<KeepAwakeHold> hold)
{
    return {state, hold, state.isManualActive(kNow), state.remaining(kNow), kNow};
}

KeepAwakeState idle(bool whileAgents)
{
    KeepAwakeState state;
    state.whileClaudeWorks = whileAgents;
    return state;
}

KeepAwakeState started(std::optional<Seconds> duration)
{
    KeepAwakeState state;
    state.start(duration, kNow);
    return state;
}

std::vector<std::string> labels(const KeepAwakeWidgetFace &face)
{
    std::vector<std::string> result;
    for (const auto &key : face.keys) {
        result.push_back((key.afterGap ? "| " : "") + (key.symbol.empty() ? key.label : key.symbol)
            + (key.isPrimary ? "*" : ""));
    }
    if (face.endsWithGap) {
        result.push_back("|");
    }
    return result;
}

TEST(KeepAwakeFaceTest, StatusDetailAndKeysFollowTheSituation)
{
    KeepAwakeState expired = started(Seconds(60));
    expired.endsAt = kNow; // its end reached, before the model's tick notices
    const struct {
        const char *name;
        KeepAwakeReadings readings;
        std::string status;
        TextTone tone;
        bool infinity;
        bool scrollable;
        std::string detail;
        std::vector<std::string> keys;
    } rows[] = {
        {"idle, agents off", readings(idle(false), std::nullopt), "Off", TextTone::Secondary, false,
            false, "Sleeps as usual", {"1H", "2H", "infinity*", "|"}},
        {"idle, agents on", readings(idle(true), std::nullopt), "Off", TextTone::Secondary, false,
            false, "Waits for agents", {"1H", "2H", "infinity*", "|"}},
        {"agent hold", readings(idle(true), kAgent), "On", TextTone::Accent, false, false,
            "An agent is working", {"1H", "2H", "infinity*", "|"}},
        {"timed hold", readings(started(Seconds(1799)), kManual), "0:29:59", TextTone::Primary,
            false, true, "Until +29min", {"\u2212", "+", "| Stop*"}},
        {"timed hold, screen on", readings(started(Seconds(3600)), kManualWithScreen), "1:00:00",
            TextTone::Primary, false, true, "Until +60min \u00B7 screen on",
            {"\u2212", "+", "| Stop*"}},
        {"until stopped", readings(started(std::nullopt), kManual), "\u221E", TextTone::Primary,
            true, false, "Until stopped", {"| Stop*"}},
        {"until stopped, screen on", readings(started(std::nullopt), kManualWithScreen), "\u221E",
            TextTone::Primary, true, false, "Until stopped \u00B7 screen on", {"| Stop*"}},
        {"ended, not yet noticed", readings(expired, kManual), "On", TextTone::Accent, false, false,
            "Sleeps as usual", {"1H", "2H", "infinity*", "|"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const KeepAwakeWidgetFace face =
            KeepAwakeFace::widget(row.readings, WidgetSize::Small, minutesFromNow);
        EXPECT_EQ(face.status, row.status);
        EXPECT_EQ(face.statusTone, row.tone);
        EXPECT_EQ(face.isStatusInfinity, row.infinity);
        EXPECT_EQ(face.isStatusScrollable, row.scrollable);
        EXPECT_EQ(face.statusHelp, row.scrollable ? "Scroll to change the time" : "");
        EXPECT_EQ(face.detail, row.detail);
        EXPECT_EQ(labels(face), row.keys);
    }
}

TEST(KeepAwakeFaceTest, SizesDifferInTitleFontAndPresets)
{
    const KeepAwakeReadings off = readings(idle(false), std::nullopt);
    const auto small = KeepAwakeFace::widget(off, WidgetSize::Small, minutesFromNow);
    const auto wide = KeepAwakeFace::widget(off, WidgetSize::Wide, minutesFromNow);
    EXPECT_EQ(small.title, "Awake");
    EXPECT_EQ(wide.title, "Keep Awake");
    EXPECT_EQ(small.statusSize, 26);
    EXPECT_EQ(wide.statusSize, 30);
    EXPECT_EQ(labels(wide), (std::vector<std::string>{"30M", "1H", "2H", "infinity*", "|"}));

    // Each preset key starts the preset at its position in the list, whatever the size leaves out.
    ASSERT_EQ(small.keys.size(), 3u);
    EXPECT_EQ(small.keys[0].value, 1);
    EXPECT_EQ(wide.keys[0].value, 0);
    EXPECT_EQ(wide.keys[0].help, "Stay awake for 30m");
    EXPECT_EQ(wide.keys[2].help, "Stay awake for 2h");
    EXPECT_EQ(wide.keys[3].help, "Stay awake until stopped");
    const auto on = KeepAwakeFace::widget(
        readings(started(Seconds(900)), kManual), WidgetSize::Wide, minutesFromNow);
    EXPECT_EQ(on.keys[0].help, "15 minutes less");
    EXPECT_EQ(on.keys[1].help, "15 minutes more");
}

TEST(KeepAwakeFaceTest, AgentsKeyShowsTheSettingInEverySituation)
{
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        KeepAwakeState state = started(Seconds(600));
        state.whileClaudeWorks = allowed;
        const auto face = KeepAwakeFace::widget(readings(state, kManual), WidgetSize::Wide, {});
        EXPECT_EQ(face.isAgentsKeyOn, allowed);
        EXPECT_EQ(face.agentsHelp,
            allowed ? "Staying awake while an agent is working"
                    : "Stay awake while an agent is working");
    }
}

TEST(KeepAwakeFaceTest, PresetLabelsTruncateToWholeHoursOrMinutes)
{
    const struct {
        double seconds;
        const char *label;
    } rows[] = {{1800, "30M"}, {3600, "1H"}, {7200, "2H"}, {5399, "1H"}, {3599, "59M"}, {59, "0M"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.seconds);
        EXPECT_EQ(KeepAwakeFace::presetLabel(Seconds(row.seconds)), row.label);
    }
}

TEST(KeepAwakeFaceTest, LiveActivityShowsShortTimeOrInfinity)
{
    const struct {
        std::optional<Seconds> duration;
        KeepAwakeActivityFace face;
    } rows[] = {
        {std::nullopt, {"", true}},
        {Seconds(5400), {"1:30", false}},
        {Seconds(5399), {"1:29", false}},
        {Seconds(59), {"1M", false}},
        {Seconds(1800), {"30M", false}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.duration ? row.duration->count() : -1);
        EXPECT_EQ(KeepAwakeFace::activity(readings(started(row.duration), kManual)), row.face);
    }
}

TEST(KeepAwakeFaceTest, EachKeyDoesWhatItShows)
{
    IslandTestRig rig;
    KeepAwakeModel &keepAwake = rig.models.keepAwake;
    FakeHapticFeedback &haptic = rig.models.haptic;

    // One press after another on the face the tile shows at that moment; a preset key is found
    // by its label or symbol.
    const struct {
        WidgetSize size;
        std::string key;
        std::string after;
        int haptics;
    } presses[] = {
        {WidgetSize::Small, "1H", "60 min left", 0}, // the small tile leaves out the first preset
        {WidgetSize::Wide, "\u2212", "45 min left", 1},
        {WidgetSize::Small, "+", "60 min left", 1},
        {WidgetSize::Wide, "Stop", "off", 0},
        {WidgetSize::Wide, "30M", "30 min left", 0},
        {WidgetSize::Wide, "\u2212", "15 min left", 1},
        {WidgetSize::Wide, "\u2212", "15 min left", 0},
        {WidgetSize::Wide, "Stop", "off", 0},
        {WidgetSize::Wide, "infinity", "until stopped", 0},
        {WidgetSize::Small, "Stop", "off", 0},
    };
    for (const auto &press : presses) {
        SCOPED_TRACE(press.key);
        const std::vector<KeepAwakeKey> keys =
            KeepAwakeFace::widget(KeepAwakeReadings::of(keepAwake), press.size, {}).keys;
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const KeepAwakeKey &drawn) {
            return (drawn.label.empty() ? drawn.symbol : drawn.label) == press.key;
        });
        ASSERT_NE(key, keys.end());
        haptic.alignments = 0;
        KeepAwakeFace::perform(*key, keepAwake, haptic);

        const std::optional<Seconds> left = keepAwake.remaining();
        const std::string after = !keepAwake.isOn() ? "off"
            : left ? std::to_string(std::chrono::duration_cast<std::chrono::minutes>(*left).count())
                + " min left"
                   : "until stopped";
        EXPECT_EQ(after, press.after);
        EXPECT_EQ(haptic.alignments, press.haptics);
    }
}

} // namespace
} // namespace brimlet
