/*
 * Picks the adapter's current player by ranking, and builds the JSON line that brings a reader
 * from its last payload to a new one, either whole or as a diff.
 */
#include "core/music/AdapterOutput.h"

#include <tuple>

namespace brimlet {

std::optional<std::string> currentAdapterPlayer(const std::vector<AdapterPlayer> &players)
{
    const AdapterPlayer *best = nullptr;
    const auto rank = [](const AdapterPlayer &player) {
        // Tuples compare field by field: playing first, then start time, then last playing, then
        // appearance. The start time is zeroed when not playing, so it cannot rank a stopped
        // player. Ties keep the earlier player.
        return std::make_tuple(player.isPlaying, player.isPlaying ? player.startedPlaying : 0,
            player.lastPlaying, player.appeared);
    };
    for (const auto &player : players) {
        if (best == nullptr || rank(player) > rank(*best)) {
            best = &player;
        }
    }
    if (best == nullptr) {
        return std::nullopt;
    }
    return best->busName;
}

std::optional<std::string> adapterOutputLine(
    const std::optional<nlohmann::json> &previous, const nlohmann::json &payload)
{
    if (!previous || !previous->is_object()) {
        // The replace handler substitutes invalid UTF-8 in strings instead of throwing during
        // dump.
        return nlohmann::json{{"type", "data"}, {"payload", payload}}.dump(
            -1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    nlohmann::json changed = nlohmann::json::object();
    for (const auto &[key, value] : payload.items()) {
        const auto old = previous->find(key);
        if (old == previous->end() || *old != value) {
            changed[key] = value;
        }
    }
    for (const auto &[key, value] : previous->items()) {
        if (!payload.contains(key)) {
            changed[key] = nullptr;
        }
    }
    if (changed.empty()) {
        return std::nullopt;
    }
    return nlohmann::json{{"type", "data"}, {"diff", true}, {"payload", changed}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace brimlet
