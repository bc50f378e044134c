#include "core/music/AdapterOrphans.h"

namespace brimlet {

bool isOrphanedAdapter(const AdapterCandidate &process, std::string_view adapterPath,
    std::string_view brimletPath, unsigned userID)
{
    return process.pid > 1 && process.userID == userID && !adapterPath.empty()
        && process.executable == adapterPath && process.arguments.size() == 2
        && process.arguments[1] == "stream" && process.parentExecutable != brimletPath;
}

} // namespace brimlet
