#pragma once

#include "core/Clock.h"
#include "core/rack/WidgetLayout.h"
#include "core/shell/Easing.h"
#include "core/shell/KeyFace.h"
#include "core/shell/TextRoll.h"
#include "core/timer/Countdown.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace brimlet {

class TimerModel;

enum class TimerAction { Pause, Resume, AddMinute, AddFiveMinutes, End, Select, Start };
using TimerKey = KeyFace<TimerAction>;

/// The timer widget while a countdown exists, as drawn at one moment.
struct RunningTimerFace {
    std::string header;
    /// The lamp beside the header: blinks once a second while running, dark while paused.
    bool isLampOn = false;
    std::string time;
    double timeSize = 26;
    /// The last ten seconds: the time, the meter and the Pause key take the urgent colour.
    bool isUrgent = false;
    double meterFraction = 0;
    int meterSegments = 10;
    double meterOpacity = 1;
    std::vector<TimerKey> keys;

    friend bool operator==(const RunningTimerFace &, const RunningTimerFace &) = default;
};

/// The timer widget without a countdown: the length picker.
struct TimerPickerFace {
    std::string header;
    /// The header reads "Time's up" in the accent colour while the done alert shows.
    bool isHeaderAccent = false;
    /// The hint beside the header; empty when the tile has no room for it.
    std::string hint;
    std::string time;
    double timeSize = 26;
    double meterFraction = 0;
    int meterSegments = 10;
    std::vector<TimerKey> keys;

    friend bool operator==(const TimerPickerFace &, const TimerPickerFace &) = default;
};

/// The timer beside the closed notch: a meter in the left wing, the time left in the right one.
struct TimerActivityFace {
    double meterFraction = 0;
    double meterOpacity = 1;
    std::string time;
    bool isUrgent = false;
    double timeOpacity = 1;

    friend bool operator==(const TimerActivityFace &, const TimerActivityFace &) = default;
};

/// One step of the done alert's fuse flash.
struct FuseStep {
    bool isLit = true;
    Seconds hold{0};
};

/// The faces of the countdown timer: what each of its views shows at a given moment.
struct TimerFace {
    static constexpr int kPickerMeterSteps = 28;
    /// The running view and the live activity move between the accent and the urgent colour
    /// (entering or leaving the last ten seconds, pausing) with this easing.
    static constexpr Easing kTintChange{Easing::Curve::EaseOut, Seconds(0.2)};
    /// The time's digits, wherever a timer shows them, roll as a value that counts down.
    static constexpr TextRoll kTimeRoll{RollDirection::Down, Spring{0.5, 0.85}};
    /// Three short blinks as the done alert comes up, ending lit.
    static constexpr std::array<FuseStep, 6> kFuseFlash{
        {{false, Seconds(0.18)}, {true, Seconds(0.18)}, {false, Seconds(0.18)},
            {true, Seconds(0.18)}, {false, Seconds(0.18)}, {true, Seconds(0.18)}}};

    /// 0.4 paused; in the last ten seconds 0.25 and 1.0 alternating by the quarter second;
    /// otherwise 1.0.
    static double flickerOpacity(const Countdown &countdown, Date date);
    /// Lit during even half-seconds while running; never while paused.
    static bool isLampOn(const Countdown &countdown, Date date);
    /// Where \p minutes stands in the lengths table, 1/28...1; a length off the table counts as
    /// the first entry.
    static double pickerFraction(int minutes);

    static RunningTimerFace running(const Countdown &countdown, Date date, WidgetSize size);
    static TimerPickerFace picker(int selectedMinutes, bool isShowingDone, WidgetSize size);
    static TimerActivityFace activity(const Countdown &countdown, Date date);
    /// "Timer · 25:00" for the length that finished; empty without one.
    static std::string doneCaption(std::optional<Seconds> lastDuration);
    /// Whether the done alert's fuse is lit \p sinceShown after the alert came up.
    static bool isFuseLit(Seconds sinceShown);

    /// Does what \p key showed, whichever of the two widget faces drew it.
    static void perform(const TimerKey &key, TimerModel &timer);
};

} // namespace brimlet
