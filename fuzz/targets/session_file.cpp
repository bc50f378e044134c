// Claude Code session files: no crash, and an accepted file names its session and carries a
// status time only where a Date holds it safely.

#include "FuzzSupport.h"

#include "core/agents/ClaudeSessionFile.h"

using namespace brimlet;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto file = ClaudeSessionFile::parse(fuzz::textOf(data, size));
    if (!file) {
        return 0;
    }
    require(!file->sessionId.empty(), "a session file names its session");
    require(!file->statusSince || fuzz::isWithinDateLimits(*file->statusSince),
        "a status time lies within the date limits");
    require(!file->isBusy || !file->waitingFor, "a busy session waits for nobody");
    return 0;
}
