// Every reader of internet date-times: they agree with one another where their forms overlap,
// accept only what a Date holds safely, and read back what the formatter writes.

#include "FuzzSupport.h"

#include "core/agents/ClaudeSessionFile.h"
#include "core/music/NowPlaying.h"
#include "core/usage/UsageTimestamp.h"

#include <nlohmann/json.hpp>

using namespace brimlet;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = fuzz::textOf(data, size);
    const auto usage = parseUsageTimestamp(text);
    const auto adapter = parseInternetDateTime(text);
    const auto session = ClaudeSessionFile::date(nlohmann::json(std::string(text)));

    require(session == usage, "session files read dates as the usage monitors do");
    if (usage) {
        require(fuzz::isWithinDateLimits(*usage), "a usage time lies within the date limits");
        const auto whole = std::chrono::floor<std::chrono::seconds>(*usage);
        require(parseUsageTimestamp(formatInternetDateTime(*usage)) == whole,
            "a formatted time reads back");
    }
    if (adapter) {
        require(usage == adapter, "the adapter's form is one the usage reader takes too");
        require(parseInternetDateTime(formatInternetDateTime(*adapter)) == adapter,
            "an adapter time reads back");
    }
    return 0;
}
