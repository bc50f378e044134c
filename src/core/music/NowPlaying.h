#pragma once

#include "core/Clock.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace brimlet {

/// The player a track came from: Spotify, or any other application by bundle identifier.
struct MusicSource {
    enum class Kind { Spotify, App };

    Kind kind = Kind::App;
    /// Empty for Spotify.
    std::string bundleID;
    /// Display name; empty for Spotify.
    std::string name;

    static constexpr std::string_view kSpotifyBundleID = "com.spotify.client";

    static MusicSource spotify() { return {Kind::Spotify, {}, {}}; }
    static MusicSource app(std::string bundleID, std::string name)
    {
        return {Kind::App, std::move(bundleID), std::move(name)};
    }
    /// Spotify for its own bundle identifier; otherwise an app named after the identifier's last
    /// dotted part with its first character upper-cased.
    static MusicSource fromBundleID(std::string_view bundleID);

    bool isSpotify() const { return kind == Kind::Spotify; }

    friend bool operator==(const MusicSource &, const MusicSource &) = default;
};

/// One track as a player reported it.
struct NowPlaying {
    MusicSource source;
    std::string title;
    std::string artist;
    std::string album;
    /// Seconds; 0 when the player gave none.
    double duration = 0;
    /// Seconds, true at readAt.
    double position = 0;
    Date readAt{};
    bool isPlaying = false;
    std::optional<std::string> trackID;

    /// The position at \p at, running on while playing and kept within 0 and the duration.
    double positionAt(Date at) const;

    friend bool operator==(const NowPlaying &, const NowPlaying &) = default;
};

/// A value of Spotify's playback-state record: a text or a number.
using SpotifyInfoValue = std::variant<std::string, double>;
/// Spotify's playback-state record, keyed as Spotify names its fields ("Player State", "Name"...).
using SpotifyUserInfo = std::map<std::string, SpotifyInfoValue, std::less<>>;

/// Reading of Spotify's playback-state record.
struct SpotifyNotification {
    static constexpr std::string_view name = "com.spotify.client.PlaybackStateChanged";

    /// Nothing when the player stopped or gave no track name.
    static std::optional<NowPlaying> nowPlaying(const SpotifyUserInfo &userInfo, Date at);
};

/// The now-playing adapter's current item, accumulated from its JSON output lines.
class AdapterState
{
public:
    /// Applies one output line (without its line feed). False, and nothing changes, unless the line
    /// is a JSON object of type "data" with a payload object.
    bool apply(std::string_view line);

    /// Nothing unless the item has a non-empty title; \p fallbackReadAt stands in for a missing or
    /// unreadable timestamp. The player is named by "playerName" when the payload has one.
    std::optional<NowPlaying> nowPlaying(Date fallbackReadAt) const;
    /// The cover bytes, or nothing when absent or not strict standard Base64.
    std::optional<std::vector<std::uint8_t>> artwork() const;
    /// The reporting player's bundle identifier, when the payload carries one as text.
    std::optional<std::string> bundleIdentifier() const;

    const nlohmann::json &payload() const { return m_payload; }

private:
    nlohmann::json m_payload = nlohmann::json::object();
};

/// Strict standard Base64 (padding required, no line breaks or other characters).
std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text);
/// Standard Base64 with padding.
std::string encodeBase64(const std::vector<std::uint8_t> &bytes);
/// An internet date-time without fractional seconds: 2024-05-01T12:34:56Z or with a ±hh:mm offset.
std::optional<Date> parseInternetDateTime(std::string_view text);
/// The same form in UTC, whole seconds.
std::string formatInternetDateTime(Date date);

} // namespace brimlet
