#pragma once

#include <functional>
#include <string>

namespace brimlet {

/// The now-playing adapter, run as a child process that prints one JSON line per change.
class AdapterProcess
{
public:
    AdapterProcess() = default;
    AdapterProcess(const AdapterProcess &) = delete;
    AdapterProcess &operator=(const AdapterProcess &) = delete;
    virtual ~AdapterProcess() = default;

    /// Starts the adapter, ending one already running without reporting its exit. \p onLine gets
    /// each output line and \p onExit the exit status, both later on the main thread. False when
    /// the adapter could not be started; then neither callback is ever called.
    virtual bool start(
        std::function<void(std::string)> onLine, std::function<void(int)> onExit) = 0;
    /// Ends the running adapter; its exit is not reported.
    virtual void stop() = 0;
    /// Sends a media command to the adapter's current player: 2 play/pause, 4 next, 5 previous.
    virtual void send(int command) = 0;
};

} // namespace brimlet
