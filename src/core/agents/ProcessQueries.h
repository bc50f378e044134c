#pragma once

#include "core/Clock.h"
#include "core/agents/HostWindows.h"
#include "core/agents/ProcessTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// The application that hosts an agent: the nearest process of its ancestry that owns a window.
struct HostApp {
    ProcessId pid = 0;
    WindowId window = 0;

    friend bool operator==(const HostApp &, const HostApp &) = default;
};

/// A running Codex CLI client and the folder it works in.
struct CodexClient {
    ProcessId pid = 0;
    /// The folder its sessions work in, as Codex names it in their events.
    std::string cwd;
    /// When it started, on the wall clock, for comparing with the times of threads and events;
    /// nothing when that cannot be read. Up to a clock tick early (ProcessStart::time), and two
    /// reads of one client may differ a little.
    std::optional<Date> startedAt = std::nullopt;
    /// When it started, as the kernel fixed it (ProcessStart::ticks); nothing when that cannot
    /// be read. Read in one go with startedAt: a client that ended as it was listed has neither.
    std::optional<std::uint64_t> startTicks = std::nullopt;

    /// Whether both name one process: the same pid, started at the same tick. The wall-clock
    /// start differs from read to read and says nothing here.
    friend bool operator==(const CodexClient &a, const CodexClient &b)
    {
        return a.pid == b.pid && a.startTicks == b.startTicks;
    }
};

/// The process questions the agent monitors ask, answered over the process table and the window
/// system so that the session logic can run over fakes.
class ProcessQueries
{
public:
    ProcessQueries() = delete;

    /// How many processes the host search examines: the process itself and nine ancestors.
    static constexpr int kHostSearchDepth = 10;

    /// The first process, starting at \p pid and walking up its parents, that owns a window.
    /// Nothing when the walk reaches init (or the kernel) first, a parent cannot be read, or
    /// kHostSearchDepth processes were examined without finding one.
    static std::optional<HostApp> hostApp(
        ProcessId pid, const ProcessTable &processes, const HostWindows &windows);
    /// True when the host of \p pid is the process that owns the active window.
    static bool hostIsFrontmost(
        ProcessId pid, const ProcessTable &processes, const HostWindows &windows);
    /// Brings the host of \p pid forward; false when it has none.
    static bool activateHost(ProcessId pid, const ProcessTable &processes, HostWindows &windows);

    /// True for an executable whose file name is exactly "codex" (a binary replaced by an
    /// upgrade still counts) and whose path nowhere mentions "app-server".
    static bool isCodexExecutable(std::string_view executablePath);
    /// The folder a Codex client's sessions work in: the last --cd (-C) among \p arguments
    /// (program name first) in any form the CLI accepts, taken from \p workingFolder when
    /// relative and with "." and ".." worked out as Codex does; \p workingFolder without one.
    static std::string codexFolder(
        const std::string &workingFolder, const std::vector<std::string> &arguments);
    /// The running Codex clients in process-table order. A client whose working folder cannot
    /// be read is left out; one whose command line cannot be read works in its working folder.
    static std::vector<CodexClient> runningClients(const ProcessTable &processes);
};

} // namespace brimlet
