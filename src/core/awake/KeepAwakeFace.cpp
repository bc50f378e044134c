/*
 * Turns a snapshot of the keep-awake model into what the widget and live activity draw, and turns
 * a pressed key back into a model call. KeepAwakeReadings::of gathers the model's state, hold, on
 * flag, time left and clock reading together, and widget and activity read only that snapshot.
 * widget builds the title, status, detail line and key row; perform maps each key's action and
 * value to start, step or stop. Start keys carry their index into KeepAwakeState::kPresets, so the
 * key row and perform must read the same table.
 */
#include "core/awake/KeepAwakeFace.h"

#include "core/awake/KeepAwakeModel.h"
#include "core/awake/KeepAwakeText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstddef>

namespace brimlet {
namespace {

// Joins the parts of the detail line: a middle dot with a space on each side.
constexpr std::string_view kSeparator = " \u00B7 ";

// Takes its argument by value and lowers it in place, so "1H" becomes "1h" for the help text; each
// byte goes through unsigned char because tolower is undefined for negative values.
std::string lowerCased(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// With no manual hold, an agent hold reads as working, and otherwise the text says whether the
// agent setting would keep the machine awake; a running hold reads "Until stopped" unless it is
// timed, and a display hold appends the separator and "screen on".
std::string detailText(const KeepAwakeReadings &readings, const KeepAwakeFace::TimeOfDay &timeOfDay)
{
    if (!readings.isOn) {
        if (readings.hold && readings.hold->reason == KeepAwakeHold::Reason::Claude) {
            return "An agent is working";
        }
        return readings.state.whileClaudeWorks ? "Waits for agents" : "Sleeps as usual";
    }
    std::string detail = "Until stopped";
    if (readings.remaining) {
        // Derives the end from the snapshot's clock and time left, so it matches the status shown
        // at the same moment.
        const Date end = readings.now + toDateDuration(*readings.remaining);
        // An empty timeOfDay function leaves just "Until " rather than being called.
        detail = "Until " + (timeOfDay ? timeOfDay(end) : std::string());
    }
    if (readings.hold && readings.hold->display) {
        detail += kSeparator;
        detail += "screen on";
    }
    return detail;
}

} // namespace

KeepAwakeReadings KeepAwakeReadings::of(const KeepAwakeModel &model)
{
    // Brace order follows the fields of KeepAwakeReadings: state, hold, isOn, remaining, now; each
    // of the last three reads the model's clock on its own.
    return {model.state(), model.hold(), model.isOn(), model.remaining(), model.now()};
}

std::string KeepAwakeFace::presetLabel(Seconds seconds)
{
    // NaN and infinities read as zero, and the rest is clamped to 0...1e9 s so the cast to long
    // long cannot overflow. Example: 5400 s passes 3600 and truncates to "1H"; 1800 s gives "30M";
    // 59 s gives "0M".
    const double count = std::isfinite(seconds.count()) ? std::clamp(seconds.count(), 0.0, 1e9) : 0;
    if (count >= 3600) {
        return std::to_string(static_cast<long long>(count / 3600)) + "H";
    }
    return std::to_string(static_cast<long long>(count / 60)) + "M";
}

KeepAwakeWidgetFace KeepAwakeFace::widget(
    const KeepAwakeReadings &readings, WidgetSize size, const TimeOfDay &timeOfDay)
{
    // Small tiles get the short title and the smaller status font.
    const bool small = size == WidgetSize::Small;
    KeepAwakeWidgetFace face;
    face.title = small ? "Awake" : "Keep Awake";
    face.statusSize = small ? 26 : 30;

    // Copied even when no hold runs; an indefinite hold is always on, so whenever this is set the
    // status below is the infinity text.
    face.isStatusInfinity = readings.state.isIndefinite;
    // Three status cases: a running manual hold shows its time left, no hold at all shows Off, and
    // an agent hold without a manual one shows On in the accent tone.
    if (readings.isOn) {
        face.status = KeepAwakeText::remaining(readings.remaining, readings.state.isIndefinite);
        face.statusTone = TextTone::Primary;
    } else if (!readings.hold) {
        face.status = "Off";
        face.statusTone = TextTone::Secondary;
    } else {
        face.status = "On";
        face.statusTone = TextTone::Accent;
    }
    // Only a timed hold has time left, so only it can be scrolled; an indefinite or absent hold
    // gets no help text.
    face.isStatusScrollable = readings.remaining.has_value();
    face.statusHelp = face.isStatusScrollable ? "Scroll to change the time" : "";
    face.detail = detailText(readings, timeOfDay);

    face.isAgentsKeyOn = readings.state.whileClaudeWorks;
    face.agentsHelp = face.isAgentsKeyOn ? "Staying awake while an agent is working"
                                         : "Stay awake while an agent is working";

    // A running hold offers Less and More only when timed, with values -1 and +1 that step passes
    // on as quarter-hour steps, then Stop as the primary key with afterGap set; no presets are
    // shown.
    if (readings.isOn) {
        if (readings.remaining) {
            face.keys.push_back(
                KeepAwakeKey::text(KeepAwakeAction::Less, "\u2212", "15 minutes less", -1));
            face.keys.push_back(
                KeepAwakeKey::text(KeepAwakeAction::More, "+", "15 minutes more", 1));
        }
        KeepAwakeKey stop = KeepAwakeKey::text(KeepAwakeAction::Stop, "Stop");
        stop.isPrimary = true;
        stop.afterGap = true;
        face.keys.push_back(stop);
        return face;
    }
    const auto &presets = KeepAwakeState::kPresets;
    // The small tile has no room for the shortest preset.
    for (std::size_t index = small ? 1 : 0; index < presets.size(); ++index) {
        // Each key's value stays its index in the table even when the small tile skips index 0, so
        // perform starts the preset that was shown.
        KeepAwakeKey key =
            KeepAwakeKey::text(KeepAwakeAction::Start, {}, {}, static_cast<int>(index));
        // A timed preset gets a text label such as "2H" and help "Stay awake for 2h"; the
        // until-stopped preset gets the infinity symbol and is the primary key.
        if (presets[index]) {
            key.label = presetLabel(*presets[index]);
            key.help = "Stay awake for " + lowerCased(key.label);
        } else {
            key.symbol = "infinity";
            key.help = "Stay awake until stopped";
            key.isPrimary = true;
        }
        face.keys.push_back(key);
    }
    // Only the idle key row ends with a flexible gap; the running row returned earlier without it.
    face.endsWithGap = true;
    return face;
}

KeepAwakeActivityFace KeepAwakeFace::activity(const KeepAwakeReadings &readings)
{
    // A timed hold shows the short time left such as "25M"; an indefinite hold, and also no hold
    // at all, asks for the infinity symbol.
    if (readings.remaining) {
        return {KeepAwakeText::shortRemaining(*readings.remaining), false};
    }
    return {{}, true};
}

void KeepAwakeFace::perform(const KeepAwakeKey &key, KeepAwakeModel &model, HapticFeedback &haptic)
{
    switch (key.action) {
    case KeepAwakeAction::Start: {
        const auto &presets = KeepAwakeState::kPresets;
        // The index is checked before use, so a position outside the table is ignored.
        if (key.value >= 0 && std::size_t(key.value) < presets.size()) {
            model.start(presets[std::size_t(key.value)]);
        }
        break;
    }
    case KeepAwakeAction::Less:
    case KeepAwakeAction::More:
        // Both directions share one call; the sign of the key's value picks the direction.
        model.step(key.value, haptic);
        break;
    case KeepAwakeAction::Stop:
        model.stop();
        break;
    }
}

} // namespace brimlet
