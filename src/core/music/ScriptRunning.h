#pragma once

#include <functional>
#include <string>
#include <variant>

namespace brimlet {

/// Why a request to the player failed.
enum class MusicError {
    /// The player refused us access.
    AutomationDenied,
    /// Anything else: no answer in time, the player is gone, the adapter is missing.
    Failed,
};

/// The script's result text, or why it failed.
using ScriptResult = std::variant<std::string, MusicError>;

/// Runs one of the player scripts of SpotifyScripts and reports its result.
class ScriptRunning
{
public:
    ScriptRunning() = default;
    ScriptRunning(const ScriptRunning &) = delete;
    ScriptRunning &operator=(const ScriptRunning &) = delete;
    virtual ~ScriptRunning() = default;

    /// Scripts run one at a time in the order asked, each within a few seconds. \p done is called
    /// later on the main thread, never from inside this call.
    virtual void run(const std::string &script, std::function<void(ScriptResult)> done) = 0;
};

} // namespace brimlet
