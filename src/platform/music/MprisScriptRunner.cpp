/*
 * Serves script requests from a queue, one D-Bus call at a time. run appends a request and, when
 * idle, schedules runNext on the event loop. runNext looks the script text up in a fixed catalogue
 * and sends either a player method call or a Get of "Metadata"; the reply handler hands a result
 * to finish. finish pops the request, schedules the next run and only then calls back, so
 * m_running stays true until runNext finds the queue empty.
 */
#include "platform/music/MprisScriptRunner.h"

#include "core/music/SpotifyScripts.h"
#include "platform/music/MprisPlayer.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QTimer>

namespace brimlet {
namespace {

// Call needs only success; the other two build their answer from the track metadata.
enum class Answer { Call, TrackArtwork, ArtworkURL };

struct Catalogue {
    std::string_view script;
    Answer answer;
    const char *method;
};

// Scripts are matched by exact text, so a script not listed here fails without touching the bus.
// Entries with a null method are the metadata reads.
constexpr Catalogue kCatalogue[] = {
    {SpotifyScripts::kPlayPause, Answer::Call, "PlayPause"},
    {SpotifyScripts::kNextTrack, Answer::Call, "Next"},
    {SpotifyScripts::kPreviousTrack, Answer::Call, "Previous"},
    {SpotifyScripts::kTrackArtwork, Answer::TrackArtwork, nullptr},
    {SpotifyScripts::kArtworkURL, Answer::ArtworkURL, nullptr},
};

MusicError errorOf(const QDBusError &error)
{
    // Every other bus error, including a timeout, becomes Failed.
    return error.type() == QDBusError::AccessDenied ? MusicError::AutomationDenied
                                                    : MusicError::Failed;
}

} // namespace

MprisScriptRunner::MprisScriptRunner(QDBusConnection bus, QObject *parent)
    : QObject(parent), m_bus(std::move(bus))
{
}

void MprisScriptRunner::run(const std::string &script, std::function<void(ScriptResult)> done)
{
    m_queue.push_back({script, std::move(done)});
    // m_running keeps a second runNext chain from being scheduled while one is still working
    // through the queue.
    if (!m_running) {
        m_running = true;
        // Even the first request answers later, never inside this call.
        QTimer::singleShot(0, this, [this] { runNext(); });
    }
}

void MprisScriptRunner::runNext()
{
    if (m_queue.empty()) {
        m_running = false;
        return;
    }
    // The front request stays queued until finish pops it; finish relies on the queue being
    // non-empty.
    const auto &script = m_queue.front().script;
    const auto *entry = std::find_if(std::begin(kCatalogue), std::end(kCatalogue),
        [&](const Catalogue &item) { return item.script == script; });
    if (entry == std::end(kCatalogue) || !m_bus.isConnected()) {
        finish(MusicError::Failed);
        return;
    }
    QDBusMessage message;
    if (entry->answer == Answer::Call) {
        message = QDBusMessage::createMethodCall(Mpris::kSpotifyName, Mpris::kPath,
            Mpris::kPlayerInterface, QString::fromLatin1(entry->method));
    } else {
        message = QDBusMessage::createMethodCall(
            Mpris::kSpotifyName, Mpris::kPath, Mpris::kPropertiesInterface, QStringLiteral("Get"));
        message << Mpris::kPlayerInterface << QStringLiteral("Metadata");
    }
    // Only the answer kind is captured; the reply belongs to the front request because just one
    // call is in flight at a time.
    const Answer answer = entry->answer;
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, kTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, answer](QDBusPendingCallWatcher *call) {
            // deleteLater rather than delete, since the watcher is still emitting this signal.
            call->deleteLater();
            const QDBusMessage reply = call->reply();
            if (reply.type() != QDBusMessage::ReplyMessage) {
                finish(errorOf(call->error()));
                return;
            }
            if (answer == Answer::Call) {
                // An empty text result signals success for the control commands.
                finish(std::string());
                return;
            }
            const QVariant metadata =
                reply.arguments().isEmpty() ? QVariant() : reply.arguments().constFirst();
            const auto state = MprisPlayerState::fromMetadata(metadata);
            if (answer == Answer::ArtworkURL) {
                finish(state.artUrl.toStdString());
            } else {
                // Track id and art URL on two lines: id "a" and URL "b" give "a\nb", and either
                // part may be empty.
                finish((state.trackID + QLatin1Char('\n') + state.artUrl).toStdString());
            }
        });
}

void MprisScriptRunner::finish(ScriptResult result)
{
    // Moved out before popping, since done may call run and push onto the same deque.
    auto request = std::move(m_queue.front());
    m_queue.pop_front();
    // Run the next request before calling back, so a callback that asks again queues behind it.
    QTimer::singleShot(0, this, [this] { runNext(); });
    request.done(std::move(result));
}

} // namespace brimlet
