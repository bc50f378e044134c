/*
 * Turns a Countdown or a picker selection into plain face structs for the widget, the picker and
 * the live activity, each read at a date passed in. It also maps a pressed key back onto a
 * TimerModel call. Blinking and flickering come from counting fixed time slices since a shared
 * reference date, so faces built at the same moment agree without any shared state.
 */
#include "core/timer/TimerFace.h"

#include "core/timer/TimerFormat.h"
#include "core/timer/TimerLengths.h"
#include "core/timer/TimerModel.h"

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

// Blinking and flickering count from 1 January 2001, 00:00 UTC, so every view that blinks
// does so in step.
constexpr std::chrono::seconds kReferenceDate{978307200};

/// Whole \p slices per second since the reference date, truncated toward zero.
long long sliceNumber(Date date, double slices)
{
    // Multiplying seconds since the reference date by slices gives the slice count; for example,
    // 2.6 s at 4 slices a second is slice 10.
    const Seconds since = date.time_since_epoch() - kReferenceDate;
    const double count = since.count() * slices;
    if (!std::isfinite(count)) {
        return 0;
    }
    // The count is clamped to ±1e18 so it fits a long long; a count that is not finite was already
    // taken as slice 0.
    return static_cast<long long>(std::trunc(std::clamp(count, -1e18, 1e18)));
}

bool isCompact(WidgetSize size)
{
    return size == WidgetSize::Small;
}

} // namespace

double TimerFace::flickerOpacity(const Countdown &countdown, Date date)
{
    if (countdown.isPaused()) {
        return 0.4;
    }
    if (countdown.isUrgent(date)) {
        // Odd quarter-seconds dim to 0.25. Truncation gives negative slices a remainder of -1 or
        // 0, so the test is != 0 rather than == 1.
        return sliceNumber(date, 4) % 2 != 0 ? 0.25 : 1.0;
    }
    return 1.0;
}

bool TimerFace::isLampOn(const Countdown &countdown, Date date)
{
    return !countdown.isPaused() && sliceNumber(date, 2) % 2 == 0;
}

double TimerFace::pickerFraction(int minutes)
{
    const auto &table = TimerLengths::kMinutes;
    const auto found = std::find(table.begin(), table.end(), minutes);
    // A length off the table counts as position 1. For example, 25 minutes is the 13th entry and
    // gives 13/28 ≈ 0.46, while 180 gives 1.
    const auto position = found == table.end() ? 1 : found - table.begin() + 1;
    return double(position) / kPickerMeterSteps;
}

RunningTimerFace TimerFace::running(const Countdown &countdown, Date date, WidgetSize size)
{
    const bool compact = isCompact(size);
    const bool paused = countdown.isPaused();
    RunningTimerFace face;
    face.header = paused ? "Paused" : "Timer";
    face.isLampOn = isLampOn(countdown, date);
    face.time = TimerFormat::remaining(countdown.remaining(date));
    face.timeSize = compact ? 26 : 30;
    face.isUrgent = countdown.isUrgent(date);
    face.meterFraction = countdown.fractionRemaining(date);
    face.meterSegments = compact ? 10 : 24;
    face.meterOpacity = flickerOpacity(countdown, date);

    TimerKey pauseKey;
    // The first key flips between Pause and Resume with the phase, and perform acts on whichever
    // action it carries.
    pauseKey.action = paused ? TimerAction::Resume : TimerAction::Pause;
    pauseKey.label = paused ? "Resume" : "Pause";
    pauseKey.isPrimary = true;
    face.keys.push_back(pauseKey);
    // Small tiles keep only the pause key and End.
    if (!compact) {
        face.keys.push_back(TimerKey::text(TimerAction::AddMinute, "+1", "Add a minute", 1));
        face.keys.push_back(TimerKey::text(TimerAction::AddFiveMinutes, "+5", "Add 5 minutes", 5));
    }
    TimerKey end = TimerKey::text(TimerAction::End, "End", "Cancel the timer");
    end.afterGap = true;
    face.keys.push_back(end);
    return face;
}

TimerPickerFace TimerFace::picker(int selectedMinutes, bool isShowingDone, WidgetSize size)
{
    const bool compact = isCompact(size);
    TimerPickerFace face;
    face.header = isShowingDone ? "Time's up" : "Timer";
    face.isHeaderAccent = isShowingDone;
    face.hint = compact ? "" : "Scroll to set";
    // TimerModel::select clamps without snapping, so selectedMinutes may be off the table: the
    // time still shows it, while the meter falls back to its first step.
    face.time = TimerFormat::remaining(Seconds(selectedMinutes * 60.0));
    face.timeSize = compact ? 26 : 30;
    face.meterFraction = pickerFraction(selectedMinutes);
    face.meterSegments = compact ? 10 : 24;
    if (!compact) {
        for (const int minutes : TimerModel::kPresetMinutes) {
            TimerKey preset = TimerKey::text(TimerAction::Select, std::to_string(minutes),
                std::to_string(minutes) + " minutes", minutes);
            // A preset is marked only when it equals the selection, so any other length marks
            // none.
            preset.isSelected = minutes == selectedMinutes;
            face.keys.push_back(preset);
        }
    }
    TimerKey start = TimerKey::text(TimerAction::Start, "Start");
    start.isPrimary = true;
    start.afterGap = true;
    face.keys.push_back(start);
    return face;
}

TimerActivityFace TimerFace::activity(const Countdown &countdown, Date date)
{
    TimerActivityFace face;
    face.meterFraction = countdown.fractionRemaining(date);
    face.meterOpacity = flickerOpacity(countdown, date);
    face.time = TimerFormat::remaining(countdown.remaining(date));
    face.isUrgent = countdown.isUrgent(date);
    face.timeOpacity = countdown.isPaused() ? 0.5 : 1.0;
    return face;
}

std::string TimerFace::doneCaption(std::optional<Seconds> lastDuration)
{
    if (!lastDuration) {
        return {};
    }
    // For example, a last length of 1500 s gives "Timer · 25:00".
    return "Timer \u00B7 " + TimerFormat::remaining(*lastDuration);
}

bool TimerFace::isFuseLit(Seconds sinceShown)
{
    // Before the alert shows, and after all six 0.18 s steps (1.08 s), the fuse stays lit.
    if (sinceShown < Seconds(0)) {
        return true;
    }
    Seconds start{0};
    for (const FuseStep &step : kFuseFlash) {
        // Example: at 0.4 s, the steps cover 0–0.18, 0.18–0.36 and 0.36–0.54 s, so the third step,
        // which is dark, answers.
        if (sinceShown < start + step.hold) {
            return step.isLit;
        }
        start += step.hold;
    }
    return true;
}

void TimerFace::perform(const TimerKey &key, TimerModel &timer)
{
    switch (key.action) {
    case TimerAction::Pause:
        timer.pause();
        break;
    case TimerAction::Resume:
        timer.resume();
        break;
    case TimerAction::AddMinute:
    case TimerAction::AddFiveMinutes:
        // The minutes come from key.value, so one case serves both add keys.
        timer.add(key.value);
        break;
    case TimerAction::End:
        timer.cancel();
        break;
    case TimerAction::Select:
        timer.select(key.value);
        break;
    case TimerAction::Start:
        timer.start();
        break;
    }
}

} // namespace brimlet
