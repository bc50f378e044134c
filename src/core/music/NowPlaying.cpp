/*
 * Turns the two players' raw reports into NowPlaying values. Spotify's playback-state record is
 * read field by field. The adapter's JSON lines are folded by AdapterState::apply into one kept
 * payload, which nowPlaying, artwork and bundleIdentifier read back, so they return nothing until
 * apply has taken a line with a title or cover. Missing, mistyped or non-finite fields fall back
 * to empty text or 0 rather than failing the whole track; only a missing title or a stopped
 * Spotify yields nothing. The file also holds a strict Base64 decoder with its encoder, and a
 * fixed-form internet date-time parser with its formatter.
 */
#include "core/music/NowPlaying.h"

#include "core/DateLimits.h"
#include "core/json/JsonFields.h"
#include "core/json/JsonValues.h"

#include <date/date.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace brimlet {
namespace {

/// The number at \p key, or 0 when it is absent, no number or not finite.
double finiteNumber(const nlohmann::json &object, const char *key)
{
    const auto number = json_fields::number(json_fields::member(&object, key));
    // NaN and infinities become 0, so duration and position stay usable in positionAt's arithmetic
    // and its clamping.
    return number && std::isfinite(*number) ? *number : 0;
}

// Null when the key is absent or holds a number instead of text, so callers treat a mistyped field
// as missing.
const std::string *infoText(const SpotifyUserInfo &info, std::string_view key)
{
    const auto found = info.find(key);
    return found == info.end() ? nullptr : std::get_if<std::string>(&found->second);
}

// 0 for an absent key, a textual value, or a non-finite number.
double infoNumber(const SpotifyUserInfo &info, std::string_view key)
{
    const auto found = info.find(key);
    if (found == info.end()) {
        return 0;
    }
    const auto *number = std::get_if<double>(&found->second);
    return number != nullptr && std::isfinite(*number) ? *number : 0;
}

// Steps over one whole code point through ICU, so a first character outside the basic plane is
// upper-cased intact. The root locale keeps the result independent of the user's language. Empty
// input gives an empty string.
std::string upperCasedFirstCharacter(std::string_view part)
{
    const auto text = icu::UnicodeString::fromUTF8(
        icu::StringPiece(part.data(), static_cast<int32_t>(part.size())));
    const int32_t firstEnd = text.moveIndex32(0, 1);
    std::string result;
    text.tempSubString(0, firstEnd).toUpper(icu::Locale::getRoot()).toUTF8String(result);
    text.tempSubString(firstEnd).toUTF8String(result);
    return result;
}

bool readNumber(std::string_view text, std::size_t from, std::size_t length, int &out)
{
    // Checks bounds before reading, so callers may index fixed positions without first checking
    // the text length.
    if (from + length > text.size()) {
        return false;
    }
    const auto part = text.substr(from, length);
    // Only ASCII digits pass, so signs, spaces and "+1" are refused. With at most four digits,
    // from_chars cannot overflow int.
    if (!std::all_of(part.begin(), part.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    std::from_chars(part.data(), part.data() + part.size(), out);
    return true;
}

constexpr std::string_view kBase64Alphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

MusicSource MusicSource::fromBundleID(std::string_view bundleID)
{
    if (bundleID == kSpotifyBundleID) {
        return spotify();
    }
    // Keeps the last non-empty dotted part: "com.example.player" gives "player", then "Player". A
    // trailing dot is skipped, so "a.b." gives "b". An identifier with no dot is used whole. An
    // empty identifier gives an app with empty identifier and empty name.
    std::string_view last = bundleID;
    std::size_t start = 0;
    // "<=" lets the loop visit the part after the last dot, where find returns npos and end
    // becomes the size.
    while (start <= bundleID.size()) {
        const std::size_t end = std::min(bundleID.find('.', start), bundleID.size());
        if (end > start) {
            last = bundleID.substr(start, end - start);
        }
        start = end + 1;
    }
    return app(std::string(bundleID), upperCasedFirstCharacter(last));
}

double NowPlaying::positionAt(Date at) const
{
    if (!isPlaying) {
        return position;
    }
    // Runs the position on by the time since readAt. An earlier "at" can make raw negative, hence
    // the floor at 0. A duration of 0 means unknown, so there is no upper clamp then. Example:
    // position 10 read 5 s earlier gives 15, capped to 12 when the duration is 12.
    const double raw = position + std::chrono::duration_cast<Seconds>(at - readAt).count();
    double result = std::max(raw, 0.0);
    if (duration > 0) {
        result = std::min(result, duration);
    }
    return result;
}

std::optional<NowPlaying> SpotifyNotification::nowPlaying(const SpotifyUserInfo &userInfo, Date at)
{
    const auto *state = infoText(userInfo, "Player State");
    if (state == nullptr || *state == "Stopped") {
        return std::nullopt;
    }
    const auto *title = infoText(userInfo, "Name");
    if (title == nullptr || title->empty()) {
        return std::nullopt;
    }
    NowPlaying track;
    track.source = MusicSource::spotify();
    track.title = *title;
    // Duration is divided by 1000 to get seconds, while Playback Position is taken as seconds as
    // it stands.
    track.duration = infoNumber(userInfo, "Duration") / 1000;
    if (const auto *artist = infoText(userInfo, "Artist")) {
        track.artist = *artist;
    }
    if (const auto *album = infoText(userInfo, "Album")) {
        track.album = *album;
    }
    track.position = infoNumber(userInfo, "Playback Position");
    // Any state other than "Playing", such as "Paused", counts as paused; "Stopped" was already
    // turned away above.
    track.isPlaying = *state == "Playing";
    if (const auto *trackID = infoText(userInfo, "Track ID")) {
        track.trackID = *trackID;
    }
    track.readAt = at;
    return track;
}

bool AdapterState::apply(std::string_view line)
{
    auto parsed = json_fields::parse(line);
    // Invalid JSON, non-objects, other types and a missing payload all return before m_payload is
    // touched, so the earlier item survives a bad line.
    if (parsed.is_discarded() || !parsed.is_object()) {
        return false;
    }
    const std::string *type = json_fields::text(parsed, "type");
    if (!type || *type != "data") {
        return false;
    }
    auto payload = parsed.find("payload");
    if (payload == parsed.end() || !payload->is_object()) {
        return false;
    }
    const auto *diff = json_fields::member(&parsed, "diff");
    // A diff merges the payload's top-level keys into the kept one, so keys it omits keep their
    // earlier values. Any other line replaces the whole payload. Example: kept {title:"A",
    // playing:true} plus diff {playing:false} gives {title:"A", playing:false}. Only a JSON true
    // counts as a diff.
    if (diff != nullptr && diff->is_boolean() && diff->get<bool>()) {
        for (auto &[key, value] : payload->items()) {
            m_payload[key] = std::move(value);
        }
    } else {
        m_payload = std::move(*payload);
    }
    return true;
}

std::optional<NowPlaying> AdapterState::nowPlaying(Date fallbackReadAt) const
{
    const std::string *title = json_fields::text(m_payload, "title");
    if (!title || title->empty()) {
        return std::nullopt;
    }
    NowPlaying track;
    track.title = *title;
    // The caller's time holds unless the payload's timestamp parses. A malformed timestamp is
    // ignored rather than dropping the track.
    track.readAt = fallbackReadAt;
    if (const std::string *stamp = json_fields::text(m_payload, "timestamp")) {
        if (const auto date = parseInternetDateTime(*stamp)) {
            track.readAt = *date;
        }
    }
    // The Spotify identifier yields a Spotify source here, which MusicSourcePicker then treats as
    // Spotify's own report.
    track.source = MusicSource::fromBundleID(bundleIdentifier().value_or(std::string()));
    // A bus name makes a poor name ("Instance1_84" for a browser); the player's own name is
    // better when the adapter knows it.
    const std::string *playerName = json_fields::text(m_payload, "playerName");
    // Only non-Spotify sources take playerName, so Spotify's name stays empty as MusicSource
    // expects.
    if (!track.source.isSpotify() && playerName && !playerName->empty()) {
        track.source.name = *playerName;
    }
    track.artist = json_fields::textOrEmpty(m_payload, "artist");
    track.album = json_fields::textOrEmpty(m_payload, "album");
    track.duration = finiteNumber(m_payload, "duration");
    track.position = finiteNumber(m_payload, "elapsedTime");
    const auto *playing = json_fields::member(&m_payload, "playing");
    // Only a real JSON true counts as playing; 1 or "true" read as paused.
    track.isPlaying = playing != nullptr && playing->is_boolean() && playing->get<bool>();
    if (const std::string *trackID = json_fields::text(m_payload, "contentItemIdentifier")) {
        track.trackID = *trackID;
    }
    return track;
}

std::optional<std::vector<std::uint8_t>> AdapterState::artwork() const
{
    const auto *data = json_fields::member(&m_payload, "artworkData");
    if (data == nullptr || !data->is_string()) {
        return std::nullopt;
    }
    // Text that is not strict Base64 gives nothing rather than partial bytes.
    return decodeBase64(data->get_ref<const std::string &>());
}

std::optional<std::string> AdapterState::bundleIdentifier() const
{
    const std::string *identifier = json_fields::text(m_payload, "bundleIdentifier");
    return identifier ? std::optional(*identifier) : std::nullopt;
}

std::optional<std::vector<std::uint8_t>> decodeBase64(std::string_view text)
{
    // Padding is therefore required. Empty text passes and decodes to an empty vector.
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool lastGroup = i + 4 == text.size();
        std::array<std::uint32_t, 4> values{};
        int padding = 0;
        for (int j = 0; j < 4; ++j) {
            const char c = text[i + static_cast<std::size_t>(j)];
            if (c == '=') {
                // Padding only at the end of the last group, at most two characters.
                if (!lastGroup || j < 2) {
                    return std::nullopt;
                }
                ++padding;
                continue;
            }
            // A data character after '=' in the same group is refused, e.g. "QQ=A".
            if (padding > 0) {
                return std::nullopt;
            }
            const auto index = kBase64Alphabet.find(c);
            if (index == std::string_view::npos) {
                return std::nullopt;
            }
            values[static_cast<std::size_t>(j)] = static_cast<std::uint32_t>(index);
        }
        // Four 6-bit values make 24 bits, with padded slots left at 0. One '=' drops the third
        // byte and two drop the last two, so "QQ==" yields one byte.
        const std::uint32_t group = values[0] << 18 | values[1] << 12 | values[2] << 6 | values[3];
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2) {
            bytes.push_back(static_cast<std::uint8_t>(group >> 8 & 0xff));
        }
        if (padding < 1) {
            bytes.push_back(static_cast<std::uint8_t>(group & 0xff));
        }
    }
    return bytes;
}

std::string encodeBase64(const std::vector<std::uint8_t> &bytes)
{
    std::string text;
    // Four characters per started group of three bytes: 4 bytes give 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t count = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (count > 1) {
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        }
        if (count > 2) {
            group |= bytes[i + 2];
        }
        text.push_back(kBase64Alphabet[group >> 18 & 63]);
        text.push_back(kBase64Alphabet[group >> 12 & 63]);
        // Missing bytes become '=', so the length is always a multiple of 4, as decodeBase64
        // requires.
        text.push_back(count > 1 ? kBase64Alphabet[group >> 6 & 63] : '=');
        text.push_back(count > 2 ? kBase64Alphabet[group & 63] : '=');
    }
    return text;
}

std::optional<Date> parseInternetDateTime(std::string_view text)
{
    // yyyy-MM-ddTHH:mm:ss followed by Z or an offset; fractional seconds are not accepted.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // A size of at least 20 makes the direct reads of positions 4 to 16 in bounds.
    if (text.size() < 20 || !readNumber(text, 0, 4, year) || text[4] != '-'
        || !readNumber(text, 5, 2, month) || text[7] != '-' || !readNumber(text, 8, 2, day)
        || text[10] != 'T' || !readNumber(text, 11, 2, hour) || text[13] != ':'
        || !readNumber(text, 14, 2, minute) || text[16] != ':'
        || !readNumber(text, 17, 2, second)) {
        return std::nullopt;
    }
    int offsetMinutes = 0;
    // Everything after the seconds must be exactly "Z" or "±hh:mm", so the whole text is 20 or 25
    // characters. Fractional seconds such as ".5Z" fail here.
    const auto zone = text.substr(19);
    if (zone != "Z") {
        int offsetHour = 0, offsetMinute = 0;
        if (zone.size() != 6 || (zone[0] != '+' && zone[0] != '-')
            || !readNumber(zone, 1, 2, offsetHour) || zone[3] != ':'
            || !readNumber(zone, 4, 2, offsetMinute) || offsetHour > 23 || offsetMinute > 59) {
            return std::nullopt;
        }
        // Example: "-05:30" gives -330. Subtracting it below turns local time into UTC, so
        // 12:00+02:00 becomes 10:00Z.
        offsetMinutes = (offsetHour * 60 + offsetMinute) * (zone[0] == '-' ? -1 : 1);
    }
    const date::year_month_day civil{date::year{year}, date::month{static_cast<unsigned>(month)},
        date::day{static_cast<unsigned>(day)}};
    // ok() refuses impossible dates such as 2023-02-30 or month 0. Second 60 is refused too.
    if (!civil.ok() || hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    const std::chrono::seconds moment = date::sys_days(civil).time_since_epoch()
        + std::chrono::hours(hour) + std::chrono::minutes(minute) + std::chrono::seconds(second)
        - std::chrono::minutes(offsetMinutes);
    return dateSinceEpoch(moment);
}

std::string formatInternetDateTime(Date date)
{
    // Flooring to whole seconds makes %T print no fraction, so the output is a form
    // parseInternetDateTime accepts: 12:34:56.9 prints as 12:34:56Z.
    return date::format("%FT%TZ", std::chrono::floor<std::chrono::seconds>(date));
}

} // namespace brimlet
