#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// What the orphan sweep knows of one process.
struct AdapterCandidate {
    int pid = 0;
    int parentPid = 0;
    unsigned userID = 0;
    /// Resolved path of the process's executable.
    std::string executable;
    std::vector<std::string> arguments;
    /// Resolved executable of the parent; empty when the parent is gone or unreadable.
    std::string parentExecutable;

    friend bool operator==(const AdapterCandidate &, const AdapterCandidate &) = default;
};

/// Who may be ended: only our own user's stream-mode adapter at exactly \p adapterPath whose parent
/// is not a running Brimlet (its executable is none of \p brimletPaths). Anything less certain is
/// left alone.
bool isOrphanedAdapter(const AdapterCandidate &process, std::string_view adapterPath,
    const std::vector<std::string> &brimletPaths, unsigned userID);

} // namespace brimlet
