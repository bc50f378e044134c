#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brimlet {

/// One player as the now-playing adapter follows it. The counters are the adapter's own event
/// sequence numbers, 0 for never.
struct AdapterPlayer {
    std::string busName;
    bool isPlaying = false;
    std::uint64_t startedPlaying = 0;
    std::uint64_t lastPlaying = 0;
    std::uint64_t appeared = 0;
};

/// The adapter's current player: of those playing, the one that most recently started; else the
/// one seen playing most recently; else the one that appeared last. Nothing for no players.
std::optional<std::string> currentAdapterPlayer(const std::vector<AdapterPlayer> &players);

/// The output line that takes a reader from \p previous (nothing: it has seen no line yet, or
/// another player's) to \p payload: a whole "data" line, or a diff line with only the changed keys
/// (removed keys as null). Nothing when there is no change.
std::optional<std::string> adapterOutputLine(
    const std::optional<nlohmann::json> &previous, const nlohmann::json &payload);

} // namespace brimlet
