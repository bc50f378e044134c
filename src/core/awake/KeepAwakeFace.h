#pragma once

#include "core/Clock.h"
#include "core/awake/KeepAwakeState.h"
#include "core/rack/WidgetLayout.h"
#include "core/shell/KeyFace.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brimlet {

class HapticFeedback;
class KeepAwakeModel;

enum class KeepAwakeAction {
    Start, ///< a preset: the key's value is its position in the presets
    Less,
    More,
    Stop,
};
using KeepAwakeKey = KeyFace<KeepAwakeAction>;

/// Which of the island's text colours a text takes.
enum class TextTone { Primary, Secondary, Accent };

/// What the keep-awake views read of the model at one moment.
struct KeepAwakeReadings {
    KeepAwakeState state;
    std::optional<KeepAwakeHold> hold;
    bool isOn = false;
    std::optional<Seconds> remaining;
    Date now;

    static KeepAwakeReadings of(const KeepAwakeModel &model);
};

/// The keep-awake widget as drawn at one moment.
struct KeepAwakeWidgetFace {
    std::string title;
    /// Font size of the status line.
    double statusSize = 26;
    /// The status is the infinity symbol (a hold until stopped) instead of text.
    bool isStatusInfinity = false;
    std::string status;
    TextTone statusTone = TextTone::Secondary;
    /// Scrolling over the status moves the end of a timed hold.
    bool isStatusScrollable = false;
    std::string statusHelp;
    /// Parts joined by " · "; the view shows it upper-case.
    std::string detail;
    bool isAgentsKeyOn = false;
    std::string agentsHelp;
    std::vector<KeepAwakeKey> keys;
    /// A flexible gap follows the last key.
    bool endsWithGap = false;

    friend bool operator==(const KeepAwakeWidgetFace &, const KeepAwakeWidgetFace &) = default;
};

/// The keep-awake live activity's right wing: the time left, or infinity.
struct KeepAwakeActivityFace {
    /// Empty when the wing shows the infinity symbol.
    std::string text;
    bool isInfinity = false;

    friend bool operator==(const KeepAwakeActivityFace &, const KeepAwakeActivityFace &) = default;
};

/// The faces of keep-awake: what its widget and live activity show.
struct KeepAwakeFace {
    /// A local time of day in the user's short format ("3:45 PM").
    using TimeOfDay = std::function<std::string(Date)>;

    /// "30M" below an hour, "1H" from an hour on, truncated.
    static std::string presetLabel(Seconds seconds);
    static KeepAwakeWidgetFace widget(
        const KeepAwakeReadings &readings, WidgetSize size, const TimeOfDay &timeOfDay);
    static KeepAwakeActivityFace activity(const KeepAwakeReadings &readings);

    /// Does what \p key showed; a preset position no longer in the table does nothing.
    static void perform(const KeepAwakeKey &key, KeepAwakeModel &model, HapticFeedback &haptic);
};

} // namespace brimlet
