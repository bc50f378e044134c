/*
 * Checks TimerFace, which turns a Countdown or a picker selection into the view data the widget
 * draws. That data is a meter fraction and opacity, a lamp, a header and time text, and keys sized
 * by WidgetSize. Most tests fix a date at a chosen offset from kStart and compare each face that
 * shares a value. One test presses keys through TimerFace::perform on a TimerModel from
 * IslandTestRig, rebuilding the face after each press the way a drawing loop would.
 */
#include "core/timer/TimerFace.h"

#include "core/timer/TimerFormat.h"
#include "core/timer/TimerModel.h"
#include "support/FakeClock.h"
#include "support/IslandTestRig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// The fake clock starts on a whole second, which is also a whole quarter second since 2001.
const Date kStart = FakeClock().now();

// Gives a date offset from kStart by a possibly fractional number of seconds.
Date at(Seconds offset)
{
    return kStart + toDateDuration(offset);
}

/// A countdown running from kStart whose end lies \p left after \p date.
Countdown runningWithLeft(Seconds left, Date date)
{
    // The duration is always 300s whatever left is, so the meter fraction here depends on left
    // alone.
    return Countdown(Seconds(300), Countdown::Running{date + toDateDuration(left)});
}

// Turns keys into their labels, prefixing "| " to any key drawn after a gap, so a row can write
// the whole layout as one list.
std::vector<std::string> labels(const std::vector<TimerKey> &keys)
{
    std::vector<std::string> result;
    for (const auto &key : keys) {
        result.push_back((key.afterGap ? "| " : "") + key.label);
    }
    return result;
}

// Opacity drops to 0.25 only while running with at most ten seconds left and the drawn moment in
// an odd quarter second. For example, 0.75s past a whole second is quarter 3, odd, so it dims,
// while 0.5s is quarter 2 and stays at 1.0. A paused countdown always reads 0.4.
TEST(TimerFaceTest, MeterFlickersByTheQuarterSecondOnlyInTheLastTenSecondsWhileRunning)
{
    const struct {
        const char *name;
        double left;
        double quarter; // offset of the drawn moment from a whole second
        bool paused;
        double opacity;
    } rows[] = {
        {"plenty left", 120, 0.25, false, 1.0},
        {"just over ten seconds", 10.5, 0.25, false, 1.0},
        {"ten seconds, even quarter", 10, 0.0, false, 1.0},
        {"ten seconds, odd quarter", 10, 0.25, false, 0.25},
        {"half a second, odd quarter", 0.5, 0.75, false, 0.25},
        {"half a second, even quarter", 0.5, 0.5, false, 1.0},
        {"nothing left", 0, 0.25, false, 1.0},
        {"paused, plenty left", 120, 0.25, true, 0.4},
        {"paused in the last seconds", 5, 0.25, true, 0.4},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Date date = at(Seconds(row.quarter));
        Countdown countdown = runningWithLeft(Seconds(row.left), date);
        if (row.paused) {
            // Pausing at the drawn date keeps the same time left, so only the phase differs from
            // the running row.
            countdown.pause(date);
        }
        // All three faces must give the same opacity, which ties the activity and running views to
        // flickerOpacity.
        EXPECT_DOUBLE_EQ(TimerFace::flickerOpacity(countdown, date), row.opacity);
        EXPECT_DOUBLE_EQ(TimerFace::activity(countdown, date).meterOpacity, row.opacity);
        EXPECT_DOUBLE_EQ(
            TimerFace::running(countdown, date, WidgetSize::Wide).meterOpacity, row.opacity);
    }
}

// Within each second the lamp is lit for the first half and dark for the second: 0 and 0.25 are
// lit, 0.5 and 0.99 are dark, 1.0 lights it again, and 1.6 is dark.
TEST(TimerFaceTest, LampIsLitInEvenHalfSecondsWhileRunningAndDarkWhilePaused)
{
    const struct {
        double offset;
        bool lit;
    } rows[] = {{0, true}, {0.25, true}, {0.5, false}, {0.99, false}, {1.0, true}, {1.6, false}};
    Countdown countdown(Seconds(300), kStart);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.offset);
        EXPECT_EQ(TimerFace::isLampOn(countdown, at(Seconds(row.offset))), row.lit);
        EXPECT_EQ(
            TimerFace::running(countdown, at(Seconds(row.offset)), WidgetSize::Small).isLampOn,
            row.lit);
    }
    // Once paused the lamp stays dark at every date.
    countdown.pause(kStart);
    EXPECT_FALSE(TimerFace::isLampOn(countdown, kStart));
    EXPECT_FALSE(TimerFace::isLampOn(countdown, at(1s)));
}

// The fraction is the one-based place in TimerLengths::kMinutes over its 28 entries: 15 is entry
// 11, giving 11/28, and 180 is the last, giving 1. A length not in the table, such as 11 or 179,
// counts as the first entry.
TEST(TimerFaceTest, PickerMeterShowsThePlaceInTheLengthsTable)
{
    const struct {
        int minutes;
        double fraction;
    } rows[] = {
        {1, 1.0 / 28},
        {7, 7.0 / 28},
        {10, 10.0 / 28},
        {15, 11.0 / 28},
        {180, 1.0},
        {11, 1.0 / 28}, // off the table: counts as the first entry
        {179, 1.0 / 28},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.minutes);
        EXPECT_DOUBLE_EQ(TimerFace::pickerFraction(row.minutes), row.fraction);
        EXPECT_DOUBLE_EQ(
            TimerFace::picker(row.minutes, false, WidgetSize::Wide).meterFraction, row.fraction);
    }
}

TEST(TimerFaceTest, KeysDependOnTheSizeAndThePhase)
{
    Countdown running(Seconds(300), kStart);
    // A copy paused at kStart, so both countdowns hold the same 300s and differ only by phase.
    Countdown paused = running;
    paused.pause(kStart);
    const struct {
        const char *name;
        std::vector<TimerKey> keys;
        std::vector<std::string> labels;
    } rows[] = {
        {"running, small", TimerFace::running(running, kStart, WidgetSize::Small).keys,
            {"Pause", "| End"}},
        {"running, wide", TimerFace::running(running, kStart, WidgetSize::Wide).keys,
            {"Pause", "+1", "+5", "| End"}},
        {"paused, small", TimerFace::running(paused, kStart, WidgetSize::Small).keys,
            {"Resume", "| End"}},
        {"paused, wide", TimerFace::running(paused, kStart, WidgetSize::Wide).keys,
            {"Resume", "+1", "+5", "| End"}},
        {"picker, small", TimerFace::picker(5, false, WidgetSize::Small).keys, {"| Start"}},
        {"picker, wide", TimerFace::picker(5, false, WidgetSize::Wide).keys,
            {"5", "15", "25", "| Start"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(labels(row.keys), row.labels);
        // The first key of a running view and the Start key are the primary ones.
        for (const auto &key : row.keys) {
            // Pause, Resume and Start are the only primary actions, so the +1, +5, End and preset
            // keys must not be marked.
            const bool primary = key.action == TimerAction::Pause
                || key.action == TimerAction::Resume || key.action == TimerAction::Start;
            EXPECT_EQ(key.isPrimary, primary) << key.label;
        }
    }

    // On the wide running face the order is the phase key, +1, +5, then End after its gap.
    const auto wide = TimerFace::running(running, kStart, WidgetSize::Wide).keys;
    EXPECT_EQ(wide[1].action, TimerAction::AddMinute);
    EXPECT_EQ(wide[1].help, "Add a minute");
    EXPECT_EQ(wide[2].help, "Add 5 minutes");
    EXPECT_EQ(wide[3].help, "Cancel the timer");
}

// Replays a session of presses through the model and checks the state each press leaves. The clock
// is never advanced, so times read exactly as set. A +5 press while paused still lengthens the
// held time. End returns to the picker with the 5 minutes selected before the Start press.
TEST(TimerFaceTest, EachKeyDoesWhatItShows)
{
    IslandTestRig rig;
    TimerModel &timer = rig.models.timer;

    // One press after another on the face the timer shows at that moment.
    const struct {
        WidgetSize size;
        std::string key;
        std::string after;
    } presses[] = {
        {WidgetSize::Small, "Start", "running 5:00"},
        {WidgetSize::Wide, "+1", "running 6:00"},
        {WidgetSize::Wide, "Pause", "paused 6:00"},
        {WidgetSize::Wide, "+5", "paused 11:00"},
        {WidgetSize::Small, "Resume", "running 11:00"},
        {WidgetSize::Small, "End", "picking 5"},
        {WidgetSize::Wide, "25", "picking 25"},
        {WidgetSize::Wide, "Start", "running 25:00"},
    };
    for (const auto &press : presses) {
        SCOPED_TRACE(press.key);
        // The face comes from the model's state at each press: a running face while a countdown
        // exists, otherwise the picker.
        const std::vector<TimerKey> keys = timer.countdown()
            ? TimerFace::running(*timer.countdown(), timer.now(), press.size).keys
            : TimerFace::picker(timer.selectedMinutes(), timer.isShowingDone(), press.size).keys;
        const auto key = std::find_if(keys.begin(), keys.end(),
            [&](const TimerKey &drawn) { return drawn.label == press.key; });
        // ASSERT stops the test if the face no longer draws the key, since dereferencing the end
        // iterator would be undefined.
        ASSERT_NE(key, keys.end());
        TimerFace::perform(*key, timer);

        const auto &countdown = timer.countdown();
        // Reads the model back in the same words as the table: the phase and formatted time left,
        // or the selected minutes.
        const std::string after = countdown ? (countdown->isPaused() ? "paused " : "running ")
                + TimerFormat::remaining(countdown->remaining(timer.now()))
                                            : "picking " + std::to_string(timer.selectedMinutes());
        EXPECT_EQ(after, press.after);
    }
}

TEST(TimerFaceTest, PresetKeyOfTheSelectedLengthIsMarked)
{
    // Three preset keys plus Start; 15 is the second preset, so only keys[1] is marked.
    const auto keys = TimerFace::picker(15, false, WidgetSize::Wide).keys;
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_FALSE(keys[0].isSelected);
    EXPECT_TRUE(keys[1].isSelected);
    EXPECT_EQ(keys[1].value, 15);
    EXPECT_EQ(keys[1].help, "15 minutes");
    EXPECT_FALSE(keys[2].isSelected);
    // 7 is not a preset, so no key is marked, Start included.
    for (const auto &key : TimerFace::picker(7, false, WidgetSize::Wide).keys) {
        EXPECT_FALSE(key.isSelected) << key.label;
    }
}

TEST(TimerFaceTest, PickerReadsTimesUpWhileTheDoneAlertShowsAndHidesTheHintWhenSmall)
{
    // The done flag switches the header to the accented "Time's up"; the wide picker keeps the
    // scroll hint, with time size 30 and 24 meter segments.
    const TimerPickerFace wide = TimerFace::picker(10, true, WidgetSize::Wide);
    EXPECT_EQ(wide.header, "Time's up");
    EXPECT_TRUE(wide.isHeaderAccent);
    EXPECT_EQ(wide.hint, "Scroll to set");
    EXPECT_EQ(wide.time, "10:00");
    EXPECT_EQ(wide.timeSize, 30);
    EXPECT_EQ(wide.meterSegments, 24);

    // The small picker drops the hint and uses time size 26 and 10 segments. 180 minutes reaches
    // the hour form, 3:00:00.
    const TimerPickerFace small = TimerFace::picker(180, false, WidgetSize::Small);
    EXPECT_EQ(small.header, "Timer");
    EXPECT_FALSE(small.isHeaderAccent);
    EXPECT_EQ(small.hint, "");
    EXPECT_EQ(small.time, "3:00:00");
    EXPECT_EQ(small.timeSize, 26);
    EXPECT_EQ(small.meterSegments, 10);
}

TEST(TimerFaceTest, RunningViewTurnsUrgentInTheLastTenSecondsAndCalmsWhenPaused)
{
    Countdown countdown(Seconds(300), kStart);
    // At 60s of 300, 240s are left, which shows 4:00 and a fraction of 240 / 300 = 0.8.
    const RunningTimerFace early = TimerFace::running(countdown, at(60s), WidgetSize::Wide);
    EXPECT_EQ(early.header, "Timer");
    EXPECT_EQ(early.time, "4:00");
    EXPECT_FALSE(early.isUrgent);
    EXPECT_DOUBLE_EQ(early.meterFraction, 0.8);

    const RunningTimerFace late = TimerFace::running(countdown, at(290s), WidgetSize::Wide);
    EXPECT_EQ(late.time, "0:10");
    EXPECT_TRUE(late.isUrgent);

    countdown.pause(at(290s));
    // Paused at 290s and read at 400s, the time stays at 0:10, not urgent, with the dimmed 0.4
    // meter.
    const RunningTimerFace paused = TimerFace::running(countdown, at(400s), WidgetSize::Small);
    EXPECT_EQ(paused.header, "Paused");
    EXPECT_EQ(paused.time, "0:10"); // frozen
    EXPECT_FALSE(paused.isUrgent);
    EXPECT_DOUBLE_EQ(paused.meterOpacity, 0.4);
    EXPECT_EQ(paused.meterSegments, 10);
    EXPECT_EQ(paused.timeSize, 26);
}

TEST(TimerFaceTest, LiveActivityShowsTheTimeLeftDimmedWhilePaused)
{
    Countdown countdown(Seconds(300), kStart);
    const TimerActivityFace start = TimerFace::activity(countdown, kStart);
    EXPECT_EQ(start.time, "5:00");
    EXPECT_DOUBLE_EQ(start.meterFraction, 1.0);
    EXPECT_DOUBLE_EQ(start.timeOpacity, 1.0);
    EXPECT_FALSE(start.isUrgent);

    EXPECT_TRUE(TimerFace::activity(countdown, at(295s)).isUrgent);
    EXPECT_EQ(TimerFace::activity(countdown, at(295s)).time, "0:05");

    // Paused at 100s of 300 leaves 200s, read as 3:20 however late the read; the time dims to 0.5
    // and the meter to 0.4.
    countdown.pause(at(100s));
    const TimerActivityFace paused = TimerFace::activity(countdown, at(200s));
    EXPECT_EQ(paused.time, "3:20");
    EXPECT_DOUBLE_EQ(paused.timeOpacity, 0.5);
    EXPECT_DOUBLE_EQ(paused.meterOpacity, 0.4);

    // 5400s reaches the hour form, 1:30:00.
    const Countdown longOne(Seconds(5400), kStart);
    EXPECT_EQ(TimerFace::activity(longOne, kStart).time, "1:30:00");
}

TEST(TimerFaceTest, DoneCaptionNamesTheWholeFinishedLength)
{
    // The caption is "Timer", a separator, and the length in the remaining-time format; with no
    // length the caption is empty.
    EXPECT_EQ(TimerFace::doneCaption(Seconds(1500)), "Timer \u00B7 25:00");
    EXPECT_EQ(TimerFace::doneCaption(Seconds(1560)), "Timer \u00B7 26:00");
    EXPECT_EQ(TimerFace::doneCaption(Seconds(5400)), "Timer \u00B7 1:30:00");
    EXPECT_EQ(TimerFace::doneCaption(std::nullopt), "");
}

// Samples before, within and after the flash: the rows alternate dark and lit until just under
// 1.08s, and from then on, or at a negative time, the fuse reads lit.
TEST(TimerFaceTest, FuseFlashesThreeTimesAndEndsLit)
{
    const struct {
        double since;
        bool lit;
    } rows[] = {
        {0.05, false},
        {0.27, true},
        {0.45, false},
        {0.63, true},
        {0.81, false},
        {0.99, true},
        {1.2, true},
        {60, true},
        {-1, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.since);
        EXPECT_EQ(TimerFace::isFuseLit(Seconds(row.since)), row.lit);
    }
    // Sums the table so its total length and number of dark steps are checked apart from the
    // sampled times.
    Seconds total{0};
    int darkSteps = 0;
    for (const FuseStep &step : TimerFace::kFuseFlash) {
        total += step.hold;
        darkSteps += step.isLit ? 0 : 1;
    }
    EXPECT_EQ(darkSteps, 3);
    EXPECT_TRUE(TimerFace::kFuseFlash.back().isLit);
    EXPECT_NEAR(total.count(), 1.08, 1e-9);
}

} // namespace
} // namespace brimlet
