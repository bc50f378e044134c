#pragma once

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/Signal.h"
#include "core/music/AdapterProcess.h"
#include "core/music/CoverImages.h"
#include "core/music/NowPlaying.h"
#include "core/music/ScriptRunning.h"
#include "core/music/SpotifyApplication.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

class SettingsStore;

/// What is playing: Spotify's own reports and the now-playing adapter's, the track picked from
/// them, its cover, the transport keys, and the adapter process kept running while needed.
class MusicModel
{
public:
    static constexpr std::size_t kCoverCacheSize = 20;
    static constexpr Seconds kLongRun{30};
    static constexpr Seconds kMaxRestartDelay{30};

    /// Every argument must outlive the model. The shown track is picked again at every change
    /// of the settings ("musicShowOtherApps" may have changed).
    MusicModel(SettingsStore &settings, ScriptRunning &scripts, AdapterProcess &adapter,
        SpotifyApplication &spotify, CoverImages &covers, Clock &clock, Scheduler &scheduler);
    ~MusicModel();
    MusicModel(const MusicModel &) = delete;
    MusicModel &operator=(const MusicModel &) = delete;

    /// The track shown; nothing when nothing plays or music data is not needed.
    const std::optional<NowPlaying> &track() const { return m_track; }
    /// Cover art of the shown track, or null.
    const std::shared_ptr<const CoverImage> &artwork() const { return m_artwork; }
    /// The last Spotify command was refused.
    bool automationDenied() const { return m_automationDenied; }
    /// When the shown track was seen to go from playing to paused; nothing while playing.
    std::optional<Date> pausedSince() const { return m_pausedSince; }
    bool isNeeded() const { return m_needed; }

    /// After every refresh, whether or not anything changed.
    Signal<> onChange;
    /// When track, artwork, pausedSince or automationDenied really changed, for views.
    Signal<> onStateChange;

    /// Follows Spotify's playback reports from now on; a second call does nothing.
    void startObservingSpotify();
    /// One output line of the adapter.
    void receiveAdapterLine(std::string_view line);
    /// Starts the adapter when music data becomes needed; stops it and forgets the other
    /// player's track when it no longer is. Acts only on a change.
    void setNeeded(bool needed);

    void togglePlayPause();
    void next();
    void previous();
    void openSpotify();

private:
    void refresh();
    void control(std::string_view spotifyScript, int adapterCommand);
    void startAdapter();
    void adapterExited();
    void updateArtwork(bool trackChanged);
    void fetchSpotifyArtwork(const std::string &trackID);
    void cacheSpotifyArtwork(const std::string &trackID, std::shared_ptr<const CoverImage> image);
    std::shared_ptr<const CoverImage> adapterArtwork();

    void setTrack(std::optional<NowPlaying> track);
    void setArtwork(std::shared_ptr<const CoverImage> artwork);
    void setPausedSince(std::optional<Date> pausedSince);
    void setAutomationDenied(bool denied);

    SettingsStore &m_settings;
    ScriptRunning &m_scripts;
    AdapterProcess &m_adapter;
    SpotifyApplication &m_spotifyApplication;
    CoverImages &m_covers;
    Clock &m_clock;
    Scheduler &m_scheduler;

    std::optional<NowPlaying> m_track;
    std::shared_ptr<const CoverImage> m_artwork;
    bool m_automationDenied = false;
    std::optional<Date> m_pausedSince;

    std::optional<NowPlaying> m_spotify;
    AdapterState m_adapterState;
    std::optional<NowPlaying> m_other;
    std::map<std::string, std::shared_ptr<const CoverImage>, std::less<>> m_spotifyArtwork;
    std::deque<std::string> m_spotifyArtworkOrder;
    // The adapter's cover is decoded once per distinct byte string, not at every line.
    std::vector<std::uint8_t> m_adapterCoverBytes;
    std::shared_ptr<const CoverImage> m_adapterCover;

    bool m_needed = false;
    int m_restartAttempt = 0;
    Task m_restartTask;
    std::optional<Date> m_adapterStartedAt;
    Connection m_spotifyObserver;
    Connection m_settingsConnection;

    // Callbacks handed to ports check this before touching the model.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace brimlet
