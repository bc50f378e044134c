/*
 * Checks how LiveActivityPicker chooses one closed-island activity among the active candidates. It
 * also checks how the priority setting is read from and written as text, and how long a paused
 * track still counts as an active music activity. The rows pin down this precedence: the timer's
 * done alert, agent approval, finished agent and metronome come first. Music and timer follow, in
 * the order the priority setting gives. Working agent, keep-awake and none come last.
 */
#include "core/shell/LiveActivityPicker.h"

#include "support/FakeClock.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

TEST(LiveActivityPickerTest, PicksByPrecedence)
{
    using Kind = LiveActivityKind;
    // Builds candidates from the defaults with only the flags a row sets changed, so each row
    // shows just the candidates it ranks.
    const auto with = [](auto change) {
        LiveActivityCandidates candidates;
        change(candidates);
        return candidates;
    };
    const struct {
        const char *name;
        LiveActivityCandidates candidates;
        Kind kind;
    } rows[] = {
        {"nothing", {}, Kind::None},
        {"done alert over approval request", with([](auto &c) {
             c.isShowingDone = true;
             c.claudeAlert = true;
         }),
            Kind::TimerAlert},
        {"approval over finished agent", with([](auto &c) {
             c.claudeAlert = true;
             c.claudeFinished = true;
         }),
            Kind::ClaudeAlert},
        {"finished agent over metronome", with([](auto &c) {
             c.claudeFinished = true;
             c.metronomeActive = true;
         }),
            Kind::ClaudeFinished},
        {"metronome over music", with([](auto &c) {
             c.metronomeActive = true;
             c.musicActive = true;
         }),
            Kind::Metronome},
        {"metronome over timer with timer priority", with([](auto &c) {
             // Timer priority only reorders music and timer; the metronome still ranks above both.
             c.metronomeActive = true;
             c.timerActive = true;
             c.priority = LiveActivityPriority::Timer;
         }),
            Kind::Metronome},
        {"music first by default", with([](auto &c) {
             c.musicActive = true;
             c.timerActive = true;
         }),
            Kind::Music},
        {"timer first when preferred", with([](auto &c) {
             c.musicActive = true;
             c.timerActive = true;
             c.priority = LiveActivityPriority::Timer;
         }),
            Kind::Timer},
        {"music alone with timer priority", with([](auto &c) {
             // With timer priority but no active timer, music still shows rather than nothing.
             c.musicActive = true;
             c.priority = LiveActivityPriority::Timer;
         }),
            Kind::Music},
        {"timer over working agent", with([](auto &c) {
             c.timerActive = true;
             c.claudeWorking = true;
         }),
            Kind::Timer},
        {"working agent over keep-awake", with([](auto &c) {
             c.claudeWorking = true;
             c.keepAwake = true;
         }),
            Kind::ClaudeWorking},
        {"keep-awake alone", with([](auto &c) { c.keepAwake = true; }), Kind::KeepAwake},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LiveActivityPicker::pick(row.candidates), row.kind);
    }
}

TEST(LiveActivityPickerTest, PriorityReadsOnlyExactNames)
{
    EXPECT_EQ(live_activity_priority::fromRawValue("timer"), LiveActivityPriority::Timer);
    EXPECT_EQ(live_activity_priority::fromRawValue("music"), LiveActivityPriority::Music);
    // Names are case-sensitive, so "Timer" is not read as the timer priority.
    EXPECT_EQ(live_activity_priority::fromRawValue("Timer"), std::nullopt);
    EXPECT_EQ(live_activity_priority::rawValue(LiveActivityPriority::Timer), "timer");
}

TEST(MusicLiveActivityTest, PausedTrackStaysActiveForTheGrace)
{
    const Date now = FakeClock().now();
    // Turns a time span into the date that long before the fixed now, for the pause times.
    const auto ago = [now](Seconds seconds) { return now - toDateDuration(seconds); };
    const struct {
        const char *name;
        std::optional<bool> playing;
        std::optional<Date> pausedSince;
        bool active;
    } rows[] = {
        {"no track", std::nullopt, std::nullopt, false},
        {"no track but a pause time", std::nullopt, ago(1s), false},
        {"playing", true, std::nullopt, true},
        {"paused without a time", false, std::nullopt, false},
        {"paused 9.9 s ago", false, ago(9.9s), true},
        {"paused exactly 10 s ago", false, ago(10s), false},
        {"paused in the future", false, now + std::chrono::hours(1), true},
    };
    // The grace is 10 seconds and ends open: 9.9 s after a pause still counts, but exactly 10 s
    // does not. A pause time in the future counts. A paused track with no pause time never does.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MusicLiveActivity::isActive(row.playing, row.pausedSince, now), row.active);
    }
}

} // namespace
} // namespace brimlet
