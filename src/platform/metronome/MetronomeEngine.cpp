#include "platform/metronome/MetronomeEngine.h"

#include <QMetaObject>
#include <QObject>

#include <pulse/context.h>
#include <pulse/rtclock.h>
#include <pulse/sample.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <atomic>
#include <functional>
#include <optional>
#include <span>

namespace brimlet {

namespace {

// The server keeps about this much written ahead of what is heard. Short enough that the first
// click, placed kStartLead after the present position, is never rendered before it is scheduled;
// long enough that a busy machine does not starve the stream.
constexpr pa_usec_t kTargetLatency = 80 * PA_USEC_PER_MSEC;
// Each request wakes the loop's thread two or three times: requests of half the target keep that
// under a hundred times a second and still leave half the target in hand when the server asks.
constexpr pa_usec_t kRequestSize = 40 * PA_USEC_PER_MSEC;
// A server that accepts the connection but never answers must not hang the caller.
constexpr pa_usec_t kOpenTimeout = 3 * PA_USEC_PER_SEC;

constexpr pa_sample_spec kSampleSpec = {PA_SAMPLE_FLOAT32NE, 48000, 1};

} // namespace

/// The connection to the sound server and its stream. Its callbacks run on the server loop's own
/// thread with the loop's lock held; they render the mixer and report trouble, nothing else.
struct MetronomeEngine::Output {
    Output(ClickMixer &mixer, std::function<void()> reportChange)
        : mixer(mixer), reportChange(std::move(reportChange))
    {
    }
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;
    ~Output() { close(); }

    /// Connects and waits until the stream plays or fails; false when there is no output.
    bool open();
    void close();

    static void onContextState(pa_context *context, void *userdata);
    static void onStreamState(pa_stream *stream, void *userdata);
    static void onMoved(pa_stream *stream, void *userdata);
    static void onWrite(pa_stream *stream, std::size_t bytes, void *userdata);
    static void onTimeout(
        pa_mainloop_api *api, pa_time_event *event, const struct timeval *, void *userdata);

    /// Loop thread: tells the main thread once that this output is no longer what it was.
    void reportOnce();
    /// Main thread: the latency now, interpolated from the server's last timing report, or the
    /// one measured at the last write while there is no report.
    std::int64_t currentLatency();
    /// With the loop's lock held: the stream's latency in frames, when it is known.
    std::optional<std::int64_t> streamLatency() const;

    ClickMixer &mixer;
    std::function<void()> reportChange;
    pa_threaded_mainloop *loop = nullptr;
    pa_context *context = nullptr;
    pa_stream *stream = nullptr;
    std::atomic<std::int64_t> latency{0};
    std::atomic<bool> healthy{false};
    // Guarded by the loop's lock.
    bool playing = false;
    bool reported = false;
    bool timedOut = false;
};

bool MetronomeEngine::Output::open()
{
    loop = pa_threaded_mainloop_new();
    if (!loop) {
        return false;
    }
    if (pa_threaded_mainloop_start(loop) < 0) {
        pa_threaded_mainloop_free(loop);
        loop = nullptr;
        return false;
    }
    pa_threaded_mainloop_lock(loop);
    pa_mainloop_api *api = pa_threaded_mainloop_get_api(loop);
    context = pa_context_new(api, "Brimlet");
    if (!context) {
        pa_threaded_mainloop_unlock(loop);
        return false;
    }
    pa_context_set_state_callback(context, &Output::onContextState, this);
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        pa_threaded_mainloop_unlock(loop);
        return false;
    }
    pa_time_event *timer =
        pa_context_rttime_new(context, pa_rtclock_now() + kOpenTimeout, &Output::onTimeout, this);
    const auto finish = [&](bool opened) {
        if (timer) {
            api->time_free(timer);
        }
        playing = opened;
        healthy.store(opened, std::memory_order_release);
        pa_threaded_mainloop_unlock(loop);
        return opened;
    };

    for (;;) {
        const pa_context_state_t state = pa_context_get_state(context);
        if (state == PA_CONTEXT_READY) {
            break;
        }
        if (!PA_CONTEXT_IS_GOOD(state) || timedOut) {
            return finish(false);
        }
        pa_threaded_mainloop_wait(loop);
    }

    stream = pa_stream_new(context, "Metronome", &kSampleSpec, nullptr);
    if (!stream) {
        return finish(false);
    }
    pa_stream_set_state_callback(stream, &Output::onStreamState, this);
    pa_stream_set_write_callback(stream, &Output::onWrite, this);
    pa_stream_set_moved_callback(stream, &Output::onMoved, this);

    pa_buffer_attr attributes;
    attributes.maxlength = static_cast<std::uint32_t>(-1);
    attributes.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kTargetLatency, &kSampleSpec));
    // Without prebuffering the stream never pauses on an underrun: the server plays silence
    // and drops what arrives late, so every later click still lands on its own sample of real
    // time instead of the whole stream slipping behind.
    attributes.prebuf = 0;
    attributes.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestSize, &kSampleSpec));
    attributes.fragsize = static_cast<std::uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(
        PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_INTERPOLATE_TIMING);
    if (pa_stream_connect_playback(stream, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
        return finish(false);
    }
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY) {
            return finish(true);
        }
        if (!PA_STREAM_IS_GOOD(state) || timedOut) {
            return finish(false);
        }
        pa_threaded_mainloop_wait(loop);
    }
}

void MetronomeEngine::Output::close()
{
    if (!loop) {
        return;
    }
    pa_threaded_mainloop_lock(loop);
    playing = false;
    healthy.store(false, std::memory_order_release);
    if (stream) {
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_set_moved_callback(stream, nullptr, nullptr);
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
    if (context) {
        pa_context_set_state_callback(context, nullptr, nullptr);
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
}

void MetronomeEngine::Output::reportOnce()
{
    healthy.store(false, std::memory_order_release);
    if (playing && !reported) {
        reported = true;
        reportChange();
    }
}

void MetronomeEngine::Output::onContextState(pa_context *context, void *userdata)
{
    auto *self = static_cast<Output *>(userdata);
    if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) {
        self->reportOnce();
    }
    pa_threaded_mainloop_signal(self->loop, 0);
}

void MetronomeEngine::Output::onStreamState(pa_stream *stream, void *userdata)
{
    auto *self = static_cast<Output *>(userdata);
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        self->reportOnce();
    }
    pa_threaded_mainloop_signal(self->loop, 0);
}

void MetronomeEngine::Output::onMoved(pa_stream *, void *userdata)
{
    // Another device now plays the stream: its latency and timing are no longer what the
    // metronome counted with.
    static_cast<Output *>(userdata)->reportOnce();
}

void MetronomeEngine::Output::onTimeout(
    pa_mainloop_api *, pa_time_event *, const struct timeval *, void *userdata)
{
    auto *self = static_cast<Output *>(userdata);
    self->timedOut = true;
    pa_threaded_mainloop_signal(self->loop, 0);
}

void MetronomeEngine::Output::onWrite(pa_stream *stream, std::size_t bytes, void *userdata)
{
    auto *self = static_cast<Output *>(userdata);
    while (bytes >= sizeof(float)) {
        void *data = nullptr;
        std::size_t size = bytes;
        if (pa_stream_begin_write(stream, &data, &size) < 0 || !data) {
            return;
        }
        const std::size_t frames = size / sizeof(float);
        if (frames == 0) {
            pa_stream_cancel_write(stream);
            return;
        }
        self->mixer.render(std::span<float>(static_cast<float *>(data), frames));
        if (pa_stream_write(stream, data, frames * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE)
            < 0) {
            return;
        }
        bytes -= std::min(bytes, frames * sizeof(float));
    }
    // Measured right after writing, so it belongs to the position the mixer now reports.
    if (const auto frames = self->streamLatency()) {
        self->latency.store(*frames, std::memory_order_relaxed);
    }
}

std::optional<std::int64_t> MetronomeEngine::Output::streamLatency() const
{
    pa_usec_t usec = 0;
    int negative = 0;
    if (!stream || pa_stream_get_latency(stream, &usec, &negative) != 0) {
        return std::nullopt;
    }
    return negative ? 0 : static_cast<std::int64_t>(usec * kSampleSpec.rate / PA_USEC_PER_SEC);
}

std::int64_t MetronomeEngine::Output::currentLatency()
{
    // The mixer's position moves only when the server asks for more, a request's length at a
    // time; the latency shrinks smoothly in between as the server plays, so the heard position
    // follows real time and the views need not wait for the next request to see a beat.
    pa_threaded_mainloop_lock(loop);
    const auto frames = playing ? streamLatency() : std::nullopt;
    pa_threaded_mainloop_unlock(loop);
    if (frames) {
        latency.store(*frames, std::memory_order_relaxed);
        return *frames;
    }
    return latency.load(std::memory_order_relaxed);
}

MetronomeEngine::MetronomeEngine() : m_receiver(std::make_unique<QObject>()) {}

MetronomeEngine::~MetronomeEngine()
{
    // The output's thread must end before the receiver of its reports goes.
    m_output.reset();
}

std::optional<std::int64_t> MetronomeEngine::currentSample() const
{
    if (!m_output) {
        return std::nullopt;
    }
    return m_mixer.position();
}

std::int64_t MetronomeEngine::outputLatency() const
{
    return m_output ? m_output->currentLatency() : 0;
}

std::int64_t MetronomeEngine::start()
{
    if (m_output && m_output->healthy.load(std::memory_order_acquire)) {
        return currentSample().value_or(0) + kStartLead;
    }
    m_output.reset();
    m_mixer.reset();
    const std::uint64_t session = ++m_session;
    QObject *receiver = m_receiver.get();
    auto output = std::make_unique<Output>(m_mixer, [this, receiver, session] {
        QMetaObject::invokeMethod(
            receiver, [this, session] { reportConfigurationChange(session); },
            Qt::QueuedConnection);
    });
    if (!output->open()) {
        throw MetronomeStartError(MetronomeError::EngineFailed);
    }
    m_output = std::move(output);
    return currentSample().value_or(0) + kStartLead;
}

void MetronomeEngine::stop()
{
    m_output.reset();
    m_mixer.reset();
}

void MetronomeEngine::schedule(MetronomeSound sound, ClickAccent accent, std::int64_t atSample)
{
    m_mixer.schedule(sound, accent, atSample);
}

void MetronomeEngine::setVolume(float volume)
{
    m_mixer.setVolume(volume);
}

Connection MetronomeEngine::onConfigurationChange(std::function<void()> handler)
{
    return m_configurationChanged.connect(std::move(handler));
}

void MetronomeEngine::reportConfigurationChange(std::uint64_t session)
{
    // A report from an output that has since been closed or replaced means nothing now.
    if (session != m_session || !m_output) {
        return;
    }
    m_configurationChanged.emit();
}

} // namespace brimlet
