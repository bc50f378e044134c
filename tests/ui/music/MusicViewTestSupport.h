/*
 * Provides MusicViewHarness, which builds a MusicModel on a fake clock, scheduler, script runner,
 * adapter process and Spotify application, but with real cover decoding. Tests push now-playing
 * updates into it as the JSON lines the adapter would write. The constructor turns on the
 * other-apps setting and marks the model needed before any track is reported.
 */
#pragma once

#include "core/music/MusicModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/music/QtCoverImages.h"
#include "support/FakeClock.h"
#include "support/FakeMusicPorts.h"
#include "support/ManualScheduler.h"

#include <QBuffer>
#include <QImage>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace brimlet {

/// A music model fed by hand through its adapter, with covers decoded for real.
struct MusicViewHarness {
    MusicViewHarness()
    {
        settings.set(SettingsKeys::musicShowOtherApps, true);
        model.setNeeded(true);
    }

    /// A PNG of \p size in \p color, as the adapter sends covers.
    static std::string coverBase64(QSize size, QColor color)
    {
        // Format_RGB32 has no alpha, so pixels sampled from a drawn cover are fully opaque unless
        // the view fades them.
        QImage image(size, QImage::Format_RGB32);
        image.fill(color);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        // The PNG bytes are written to an in-memory buffer and returned as base64 text.
        return bytes.toBase64().toStdString();
    }

    /// The adapter reports \p title from mpv.
    void play(const std::string &title, bool playing, double position = 67, double duration = 225,
        const std::string &cover = {})
    {
        nlohmann::json payload = {{"title", title}, {"artist", "The Band"},
            {"bundleIdentifier", "org.mpris.MediaPlayer2.mpv"}, {"duration", duration},
            {"elapsedTime", position}, {"playing", playing},
            {"timestamp", formatInternetDateTime(clock.now())}};
        // With no cover given, artworkData is left out of the payload entirely.
        if (!cover.empty()) {
            payload["artworkData"] = cover;
        }
        adapter.onLine(nlohmann::json{{"type", "data"}, {"payload", payload}}.dump());
    }
    // A data line with an empty payload, which the widget tests use to return to the
    // nothing-playing state.
    void stop() { adapter.onLine(R"({"type":"data","payload":{}})"); }

    // Declared before the scheduler and the model that take it; the model comes last, once every
    // part it uses is built.
    FakeClock clock;
    ManualScheduler scheduler{clock};
    MemorySettingsStore settings;
    FakeScriptRunner scripts;
    FakeAdapterProcess adapter;
    FakeSpotifyApplication spotify;
    QtCoverImages covers;
    MusicModel model{settings, scripts, adapter, spotify, covers, clock, scheduler};
};

} // namespace brimlet
