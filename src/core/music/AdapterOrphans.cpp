/*
 * Decides from one process snapshot whether it is a leftover stream-mode adapter that may be
 * ended.
 */
#include "core/music/AdapterOrphans.h"

#include <algorithm>

namespace brimlet {

bool isOrphanedAdapter(const AdapterCandidate &process, std::string_view adapterPath,
    const std::vector<std::string> &brimletPaths, unsigned userID)
{
    const bool parentIsBrimlet =
        std::find(brimletPaths.begin(), brimletPaths.end(), process.parentExecutable)
        != brimletPaths.end();
    // Pids 0 and 1 are excluded, and an empty adapterPath matches nothing, not even an empty
    // executable.
    return process.pid > 1 && process.userID == userID && !adapterPath.empty()
        && process.executable == adapterPath && process.arguments.size() == 2
        && process.arguments[1] == "stream" && !parentIsBrimlet;
}

} // namespace brimlet
