#pragma once

#include "core/Clock.h"
#include "core/Signal.h"
#include "core/rack/WidgetLayout.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brimlet {

class KeepAwakeModel;
class MetronomeModel;
class MusicModel;
class TimerModel;

// The island reads a few members of models that live elsewhere. Where that model is not at hand
// yet, it comes in through one of these small interfaces, holding exactly what the island uses.

/// A session waiting for the user to approve a tool call.
struct ApprovalWait {
    /// An agent marks its session waiting a moment before its permission script has handed
    /// over the request; this long the island waits for the request, so it drops down once,
    /// into the request, instead of flashing the session's card first.
    static constexpr Seconds kRequestGrace{1};

    std::string sessionId;
    Date since;

    /// When the island shows the wait though no request of it has come.
    Date shownFrom() const { return since + toDateDuration(kRequestGrace); }
    /// A wait dated after \p now shows at once: how long it has lasted cannot be told.
    bool isShownAt(Date now) const { return now >= shownFrom() || since > now; }

    friend bool operator==(const ApprovalWait &, const ApprovalWait &) = default;
};

/// What the island uses of the agents model (both agents merged).
class ShellAgents
{
public:
    ShellAgents() = default;
    ShellAgents(const ShellAgents &) = delete;
    ShellAgents &operator=(const ShellAgents &) = delete;
    virtual ~ShellAgents() = default;

    /// Sessions that need approval, in the merged session order.
    virtual std::vector<ApprovalWait> approvalWaits() const = 0;
    virtual bool hasPendingRequests() const = 0;
    /// Why the last answer to the first pending request was not sent, as the approval alert says
    /// it under the request; empty while none failed.
    virtual std::string answerNotSentNotice() const = 0;
    /// Some session has finished (the finished activity may show).
    virtual bool hasFinishedSession() const = 0;
    /// Some session of either agent is working.
    virtual bool hasWorkingSession() const = 0;
    /// Starts the Claude monitor, then the Codex monitor.
    virtual void start() = 0;
    /// Stops the Claude monitor, then the Codex monitor.
    virtual void stop() = 0;
    /// After either monitor publishes.
    [[nodiscard]] virtual Connection connectChange(std::function<void()> handler) = 0;
};

/// What the island uses of the widget rack.
class ShellRack
{
public:
    ShellRack() = default;
    ShellRack(const ShellRack &) = delete;
    ShellRack &operator=(const ShellRack &) = delete;
    virtual ~ShellRack() = default;

    virtual bool isEditing() const = 0;
    /// Width of the open island the rack needs.
    virtual double islandWidth() const = 0;
    virtual const WidgetLayout &layout() const = 0;
    virtual void exitEditing() = 0;
    /// The island has just opened.
    virtual void didOpen() = 0;
    /// With the new edit state.
    [[nodiscard]] virtual Connection connectEditingChange(std::function<void(bool)> handler) = 0;
    /// With the new island width.
    [[nodiscard]] virtual Connection connectIslandWidthChange(
        std::function<void(double)> handler) = 0;
};

/// The models the island's window reads, as IslandContentModels::island() gives them. Agents and
/// keep-awake may be absent (a preview island).
struct IslandModels {
    TimerModel &timer;
    ShellRack &rack;
    MusicModel &music;
    MetronomeModel &metronome;
    ShellAgents *agents = nullptr;
    KeepAwakeModel *keepAwake = nullptr;
};

} // namespace brimlet
