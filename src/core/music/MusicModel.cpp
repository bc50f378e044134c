/*
 * Chooses the shown track from two feeds, Spotify notifications and the now-playing adapter's
 * lines. It keeps the track, its cover, the pause time and the automation-denied flag up to date.
 * Settings changes, Spotify notifications and applied adapter lines all end in refresh. refresh
 * picks a source, updates the pause time, swaps the track and then the artwork. Controls go to
 * Spotify by script or to the adapter by command number. The adapter runs only while needed and is
 * restarted after each exit with a growing delay. Callbacks hold a weak pointer to m_alive and do
 * nothing once it has expired.
 */
#include "core/music/MusicModel.h"

#include "core/music/MusicSourcePicker.h"
#include "core/music/SpotifyScripts.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/text/Trimmed.h"

#include <algorithm>
#include <cmath>

namespace brimlet {
namespace {

// The backoff exponent stops at 5, so delays grow 1, 2, 4, 8, 16, 32 s, further capped by
// kMaxRestartDelay.
constexpr int kMaxRestartAttempt = 5;
// These are the command numbers listed for AdapterProcess::send.
constexpr int kPlayPauseCommand = 2;
constexpr int kNextTrackCommand = 4;
constexpr int kPreviousTrackCommand = 5;

/// The cover address if it is an https address without spaces or control characters.
std::optional<std::string> httpsAddress(std::string_view text)
{
    const auto address = trimmed(text);
    constexpr std::string_view kScheme = "https://";
    // Something must follow the scheme, and the scheme match is case-sensitive.
    if (address.size() <= kScheme.size() || address.substr(0, kScheme.size()) != kScheme) {
        return std::nullopt;
    }
    // Any space, control character or DEL inside rejects the whole address rather than escaping
    // it.
    if (std::any_of(address.begin(), address.end(),
            [](char c) { return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f; })) {
        return std::nullopt;
    }
    return std::string(address);
}

} // namespace

MusicModel::MusicModel(SettingsStore &settings, ScriptRunning &scripts, AdapterProcess &adapter,
    SpotifyApplication &spotify, CoverImages &covers, Clock &clock, Scheduler &scheduler)
    : m_settings(settings), m_scripts(scripts), m_adapter(adapter), m_spotifyApplication(spotify),
      m_covers(covers), m_clock(clock), m_scheduler(scheduler)
{
    // Any settings change refreshes, since the show-other-apps setting decides the pick.
    m_settingsConnection = settings.onChange([this](const std::string &) { refresh(); });
}

MusicModel::~MusicModel() = default;

void MusicModel::startObservingSpotify()
{
    // Repeated calls keep the one subscription.
    if (m_spotifyObserver.isConnected()) {
        return;
    }
    m_spotifyObserver = m_spotifyApplication.observe([this](const SpotifyUserInfo &userInfo) {
        // The notification replaces the Spotify track outright; the adapter's track is kept.
        m_spotify = SpotifyNotification::nowPlaying(userInfo, m_clock.now());
        refresh();
    });
}

void MusicModel::receiveAdapterLine(std::string_view line)
{
    // A line that apply rejects causes no refresh.
    if (!m_adapterState.apply(line)) {
        return;
    }
    m_other = m_adapterState.nowPlaying(m_clock.now());
    refresh();
}

void MusicModel::refresh()
{
    const bool showOtherApps = m_settings.boolValue(SettingsKeys::musicShowOtherApps);
    auto picked = MusicSourcePicker::pick(m_spotify, m_other, showOtherApps);

    // The pause time starts when the shown track goes from playing to paused. It clears when the
    // picked track plays or none is left, and a track that stays paused keeps its original time.
    if (!picked || picked->isPlaying) {
        setPausedSince(std::nullopt);
    } else if (m_track && m_track->isPlaying) {
        setPausedSince(m_clock.now());
    }

    const auto pickedID = picked ? picked->trackID : std::nullopt;
    const auto shownID = m_track ? m_track->trackID : std::nullopt;
    const auto pickedSource = picked ? std::optional(picked->source) : std::nullopt;
    const auto shownSource = m_track ? std::optional(m_track->source) : std::nullopt;
    // The same track ID from another player still counts as a new track for the artwork.
    const bool trackChanged = pickedID != shownID || pickedSource != shownSource;

    // The track is set first because updateArtwork reads m_track. onChange then runs on every
    // refresh, while the setters call onStateChange only when a value differs.
    setTrack(std::move(picked));
    updateArtwork(trackChanged);
    onChange();
}

void MusicModel::togglePlayPause()
{
    control(SpotifyScripts::kPlayPause, kPlayPauseCommand);
}

void MusicModel::next()
{
    control(SpotifyScripts::kNextTrack, kNextTrackCommand);
}

void MusicModel::previous()
{
    control(SpotifyScripts::kPreviousTrack, kPreviousTrackCommand);
}

void MusicModel::control(std::string_view spotifyScript, int adapterCommand)
{
    // Without a shown track the controls do nothing.
    if (!m_track) {
        return;
    }
    // Players other than Spotify are driven through the adapter, which acts on its own current
    // player.
    if (!m_track->source.isSpotify()) {
        m_adapter.send(adapterCommand);
        return;
    }
    // The new state arrives with the player's next report; nothing changes in advance.
    m_scripts.run(std::string(spotifyScript),
        [this, alive = std::weak_ptr<bool>(m_alive)](ScriptResult result) {
            if (!alive.lock()) {
                return;
            }
            // A script reply clears the denial flag; any other error leaves it as it is.
            if (std::holds_alternative<std::string>(result)) {
                setAutomationDenied(false);
            } else if (std::get<MusicError>(result) == MusicError::AutomationDenied) {
                setAutomationDenied(true);
            }
        });
}

void MusicModel::openSpotify()
{
    m_spotifyApplication.open();
}

void MusicModel::setNeeded(bool needed)
{
    if (needed == m_needed) {
        return;
    }
    m_needed = needed;
    if (needed) {
        // A fresh start resets the backoff.
        m_restartAttempt = 0;
        startAdapter();
        return;
    }
    // Any pending restart is cancelled before stopping, because stop reports no exit. The
    // adapter's track is then dropped and the pick refreshed.
    m_restartTask.cancel();
    m_adapter.stop();
    m_other.reset();
    refresh();
}

void MusicModel::startAdapter()
{
    m_adapterStartedAt = m_clock.now();
    const std::weak_ptr<bool> alive = m_alive;
    const bool started = m_adapter.start(
        [this, alive](std::string line) {
            if (alive.lock()) {
                receiveAdapterLine(line);
            }
        },
        [this, alive](int) {
            if (alive.lock()) {
                adapterExited();
            }
        });
    // A failed start is treated like an exit, so it is retried with the same backoff.
    if (!started) {
        adapterExited();
    }
}

void MusicModel::adapterExited()
{
    // After setNeeded(false) an exit is ignored.
    if (!m_needed) {
        return;
    }
    // A run of at least kLongRun resets the backoff, so an adapter that worked for a while
    // restarts after 1 s.
    if (m_adapterStartedAt && m_clock.now() - *m_adapterStartedAt >= toDateDuration(kLongRun)) {
        m_restartAttempt = 0;
    }
    // Attempts 0, 1 and 2 give 1, 2 and 4 s. The attempt count then sticks at 5, so the delay
    // stays at the smaller of 32 s and kMaxRestartDelay.
    const Seconds delay = std::min(
        Seconds(std::pow(2.0, std::min(m_restartAttempt, kMaxRestartAttempt))), kMaxRestartDelay);
    m_restartAttempt = std::min(m_restartAttempt + 1, kMaxRestartAttempt);
    m_restartTask = m_scheduler.after(delay, [this] {
        // The task may still run after the model stopped needing the adapter, so m_needed is
        // checked again.
        if (m_needed) {
            startAdapter();
        }
    });
}

void MusicModel::updateArtwork(bool trackChanged)
{
    if (!m_track) {
        setArtwork(nullptr);
        return;
    }
    // Tracks from other players use only the adapter's embedded cover.
    if (!m_track->source.isSpotify()) {
        setArtwork(adapterArtwork());
        return;
    }
    // For Spotify, the adapter's cover is preferred when the adapter is also following Spotify.
    if (m_adapterState.bundleIdentifier() == MusicSource::kSpotifyBundleID) {
        if (auto image = adapterArtwork()) {
            setArtwork(std::move(image));
            return;
        }
    }
    // Without a track ID there is no cache key, so the current artwork stays.
    if (!m_track->trackID) {
        return;
    }
    const std::string trackID = *m_track->trackID;
    if (const auto cached = m_spotifyArtwork.find(trackID); cached != m_spotifyArtwork.end()) {
        setArtwork(cached->second);
        return;
    }
    if (!trackChanged) {
        return; // a download for this track may be under way
    }
    // The old cover is cleared first so it never shows with the new track. Without m_needed
    // nothing is fetched.
    setArtwork(nullptr);
    if (!m_needed) {
        return;
    }
    fetchSpotifyArtwork(trackID);
}

std::shared_ptr<const CoverImage> MusicModel::adapterArtwork()
{
    auto bytes = m_adapterState.artwork();
    if (!bytes) {
        return nullptr;
    }
    // Decoding is redone only for new bytes, or after a failed decode. Unchanged bytes return the
    // same image object, so setArtwork sees no change.
    if (*bytes != m_adapterCoverBytes || !m_adapterCover) {
        m_adapterCover = m_covers.decode(*bytes);
        m_adapterCoverBytes = std::move(*bytes);
    }
    return m_adapterCover;
}

void MusicModel::fetchSpotifyArtwork(const std::string &trackID)
{
    const std::weak_ptr<bool> alive = m_alive;
    m_scripts.run(
        std::string(SpotifyScripts::kTrackArtwork), [this, alive, trackID](ScriptResult result) {
            if (!alive.lock() || !std::holds_alternative<std::string>(result)) {
                return;
            }
            // The reply's first line is the track ID and the rest is the cover address.
            const std::string_view reply = std::get<std::string>(result);
            const auto lineEnd = reply.find('\n');
            if (lineEnd == std::string_view::npos || trimmed(reply.substr(0, lineEnd)) != trackID) {
                return; // Spotify moved on: this address belongs to another track
            }
            const auto address = httpsAddress(reply.substr(lineEnd + 1));
            if (!address) {
                return;
            }
            m_covers.download(
                *address, [this, alive, trackID](std::shared_ptr<const CoverImage> image) {
                    if (!alive.lock() || !image) {
                        return;
                    }
                    // Cached even if the shown track changed meanwhile, so coming back to it needs
                    // no download.
                    cacheSpotifyArtwork(trackID, image);
                    if (m_track && m_track->trackID == trackID) {
                        setArtwork(std::move(image));
                    }
                });
        });
}

void MusicModel::cacheSpotifyArtwork(
    const std::string &trackID, std::shared_ptr<const CoverImage> image)
{
    // A cover downloaded twice is stored once, so the order list never evicts a live entry early.
    if (m_spotifyArtwork.insert_or_assign(trackID, std::move(image)).second) {
        m_spotifyArtworkOrder.push_back(trackID);
    }
    // The oldest inserted entries are evicted first; replacing an existing entry does not move it
    // to the end.
    while (m_spotifyArtworkOrder.size() > kCoverCacheSize) {
        m_spotifyArtwork.erase(m_spotifyArtworkOrder.front());
        m_spotifyArtworkOrder.pop_front();
    }
}

void MusicModel::setTrack(std::optional<NowPlaying> track)
{
    if (track != m_track) {
        m_track = std::move(track);
        onStateChange();
    }
}

void MusicModel::setArtwork(std::shared_ptr<const CoverImage> artwork)
{
    // Shared pointers compare by identity, so only a different image object counts as a change.
    if (artwork != m_artwork) {
        m_artwork = std::move(artwork);
        onStateChange();
    }
}

void MusicModel::setPausedSince(std::optional<Date> pausedSince)
{
    if (pausedSince != m_pausedSince) {
        m_pausedSince = pausedSince;
        onStateChange();
    }
}

void MusicModel::setAutomationDenied(bool denied)
{
    if (denied != m_automationDenied) {
        m_automationDenied = denied;
        onStateChange();
    }
}

} // namespace brimlet
