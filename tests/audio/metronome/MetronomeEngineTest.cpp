#include "platform/metronome/MetronomeEngine.h"

#include "core/metronome/MetronomeModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "platform/QtScheduler.h"
#include "platform/SystemClock.h"
#include "support/FakeSleepNotifier.h"
#include "support/QtEventLoop.h"
#include "support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

/// A private sound server with two null sinks at 48 000 Hz mono float, so what a stream plays
/// comes out of the sink's monitor sample for sample.
class SoundServer
{
public:
    static constexpr const char *kSink = "brimlet_test";
    static constexpr const char *kOtherSink = "brimlet_other";

    SoundServer() : m_folder("pa")
    {
        for (const char *tool : {"pulseaudio", "pactl", "parec"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
                m_missing = std::string(tool) + " is not installed";
                return;
            }
        }
        const QString dir = QString::fromStdString(m_folder.path().string());
        m_address = QStringLiteral("unix:") + dir + QStringLiteral("/native");
        const std::string script = "load-module module-null-sink sink_name=" + std::string(kSink)
            + " format=float32le rate=48000 channels=1\n"
              "load-module module-null-sink sink_name="
            + kOtherSink
            + " format=float32le rate=48000 channels=1\n"
              "load-module module-native-protocol-unix auth-anonymous=1 socket="
            + m_folder.path().string() + "/native\nset-default-sink " + kSink + "\n";
        const auto scriptPath = m_folder.write("server.pa", script);

        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "PULSE_RUNTIME_PATH",
                 "PULSE_STATE_PATH"}) {
            environment.insert(QString::fromLatin1(name), dir);
        }
        environment.remove(QStringLiteral("PULSE_SERVER"));
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::MergedChannels);
        // Root is refused only in system mode; a per-user server in a private folder is fine.
        m_server.start(QStringLiteral("pulseaudio"),
            {QStringLiteral("-n"), QStringLiteral("--daemonize=no"),
                QStringLiteral("--system=false"), QStringLiteral("--exit-idle-time=-1"),
                QStringLiteral("--use-pid-file=no"), QStringLiteral("--log-target=stderr"),
                QStringLiteral("-F"), QString::fromStdString(scriptPath.string())});
        // A loaded machine can take long to start it: only a server that fails waits this out.
        const bool ready = waitFor(
            [&] {
                return m_server.state() == QProcess::NotRunning
                    || (m_server.state() == QProcess::Running
                        && pactl({QStringLiteral("info")}).ok);
            },
            kStartDeadlineMs);
        if (m_server.state() == QProcess::NotRunning) {
            m_problem = "pulseaudio ended at start (" + m_server.errorString().toStdString()
                + "): " + QString::fromLocal8Bit(m_server.readAll()).toStdString();
        } else if (!ready) {
            m_problem = "pulseaudio did not answer within "
                + std::to_string(kStartDeadlineMs / 1000)
                + " s: " + QString::fromLocal8Bit(m_server.readAll()).toStdString();
        }
    }

    ~SoundServer() { stopServer(); }

    static constexpr int kStartDeadlineMs = 120000;

    /// Which program the server needs is not installed; empty when all are.
    const std::string &missing() const { return m_missing; }
    /// Why an installed server does not run; empty when it runs.
    const std::string &problem() const { return m_problem; }
    const QString &address() const { return m_address; }

    struct Result {
        bool ok = false;
        QString output;
    };
    Result pactl(const QStringList &arguments) const
    {
        QProcess process;
        process.start(QStringLiteral("pactl"),
            QStringList{QStringLiteral("--server=") + m_address} + arguments);
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished();
            return {};
        }
        return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
            QString::fromLocal8Bit(process.readAllStandardOutput())};
    }

    void stopServer()
    {
        if (m_server.state() != QProcess::NotRunning) {
            m_server.kill();
            m_server.waitForFinished(5000);
        }
    }

private:
    TemporaryFolder m_folder;
    QString m_address;
    QProcess m_server;
    std::string m_missing;
    std::string m_problem;
};

/// Records a sink's monitor as 48 000 Hz mono floats.
class MonitorRecording
{
public:
    MonitorRecording(const SoundServer &server, const char *sink)
    {
        m_process.start(QStringLiteral("parec"),
            {QStringLiteral("--server=") + server.address(),
                QStringLiteral("--device=") + QString::fromLatin1(sink)
                    + QStringLiteral(".monitor"),
                QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                QStringLiteral("--channels=1"), QStringLiteral("--raw"),
                QStringLiteral("--latency-msec=20")});
    }
    ~MonitorRecording()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    /// Waits until the monitor delivers samples.
    bool waitUntilRecording()
    {
        return waitFor([&] {
            m_process.waitForReadyRead(10);
            m_data += m_process.readAllStandardOutput();
            return !m_data.isEmpty();
        });
    }

    std::vector<float> stop()
    {
        m_process.waitForReadyRead(50);
        m_data += m_process.readAllStandardOutput();
        m_process.terminate();
        m_process.waitForFinished(5000);
        m_data += m_process.readAllStandardOutput();
        std::vector<float> samples(static_cast<std::size_t>(m_data.size()) / sizeof(float));
        std::memcpy(samples.data(), m_data.constData(), samples.size() * sizeof(float));
        return samples;
    }

    /// Keeps the pipe drained while the test waits.
    void collect() { m_data += m_process.readAllStandardOutput(); }

private:
    QProcess m_process;
    QByteArray m_data;
};

/// Where each sound starts: the sample before the first non-zero one after a silence.
std::vector<std::int64_t> onsets(const std::vector<float> &samples)
{
    std::vector<std::int64_t> result;
    std::size_t silent = 4800;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] == 0.0F) {
            ++silent;
            continue;
        }
        if (silent >= 4800) {
            result.push_back(static_cast<std::int64_t>(i) - 1);
        }
        silent = 0;
    }
    return result;
}

class MetronomeEngineTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_server = std::make_unique<SoundServer>();
        if (!m_server->missing().empty()) {
            GTEST_SKIP() << "no sound server for this test: " << m_server->missing();
        }
        ASSERT_EQ(m_server->problem(), "");
        setenv("PULSE_SERVER", m_server->address().toLocal8Bit().constData(), 1);
    }
    void TearDown() override { unsetenv("PULSE_SERVER"); }

    std::unique_ptr<SoundServer> m_server;
};

TEST_F(MetronomeEngineTest, ModelClicksLandExactlyOneBeatApartAt120Bpm)
{
    MonitorRecording recording(*m_server, SoundServer::kSink);
    ASSERT_TRUE(recording.waitUntilRecording());

    MemorySettingsStore settings;
    SettingsKeys::registerDefaults(settings);
    settings.set("metronomeVolume", 1.0);
    SystemClock clock;
    QtScheduler scheduler;
    FakeSleepNotifier sleep;
    MetronomeEngine engine;
    MetronomeModel model(settings, engine, scheduler, clock, sleep);
    model.start();
    ASSERT_TRUE(model.isRunning());
    // Seven beats, while the main thread keeps busy between loop passes.
    QElapsedTimer timer;
    timer.start();
    waitFor([&] {
        recording.collect();
        return timer.elapsed() > 3300;
    });
    model.stop();
    settle(200);
    const auto samples = recording.stop();

    const auto found = onsets(samples);
    ASSERT_GE(found.size(), 6U) << "recorded " << samples.size() << " samples";
    const auto normal = *MetronomeSounds::samples(MetronomeSound::Click, ClickAccent::Normal);
    const auto accented = *MetronomeSounds::samples(MetronomeSound::Click, ClickAccent::Accented);
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        if (i > 0) {
            EXPECT_EQ(found[i] - found[i - 1], 24000);
        }
        // The click arrives as it was synthesized: the downbeat accented, in 4/4.
        const auto &expected = i % 4 == 0 ? accented : normal;
        ASSERT_LE(static_cast<std::size_t>(found[i]) + expected.size(), samples.size());
        for (std::size_t k = 0; k < expected.size(); ++k) {
            ASSERT_NEAR(samples[static_cast<std::size_t>(found[i]) + k], expected[k], 1e-6) << k;
        }
    }
}

TEST_F(MetronomeEngineTest, OpensNothingUntilStartAndKeepsItsWriteAheadUnderTheLead)
{
    MetronomeEngine engine;
    EXPECT_EQ(engine.currentSample(), std::nullopt);
    EXPECT_TRUE(m_server
                    ->pactl({QStringLiteral("list"), QStringLiteral("short"),
                        QStringLiteral("sink-inputs")})
                    .output.trimmed()
                    .isEmpty());

    const std::int64_t first = engine.start();
    // The first click lies a lead beyond what was written when start returned, and what the
    // server asks for at once stays under the lead: no click is written before it is placed.
    EXPECT_GE(first, MetronomeEngine::kStartLead);
    EXPECT_LT(first, 2 * MetronomeEngine::kStartLead);
    std::int64_t latency = 0;
    ASSERT_TRUE(waitFor([&] {
        latency = std::max(latency, engine.outputLatency());
        return engine.currentSample().value_or(0) > 48000;
    }));
    EXPECT_GT(latency, 0);
    // What must hold is that a click scheduled a lead ahead is never late; how far under the
    // lead the server stays depends on the machine's load.
    EXPECT_LT(latency, MetronomeEngine::kStartLead);
    // Starting again while playing keeps the timeline.
    const std::int64_t again = engine.start();
    EXPECT_GT(again, 48000 + MetronomeEngine::kStartLead);

    engine.stop();
    EXPECT_EQ(engine.currentSample(), std::nullopt);
    EXPECT_TRUE(waitFor([&] {
        return m_server
            ->pactl(
                {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")})
            .output.trimmed()
            .isEmpty();
    }));
}

TEST_F(MetronomeEngineTest, TheHeardPositionMovesOnBetweenTheServersRequests)
{
    // The written position moves a request at a time; a beat light that waited for the next
    // request to see its beat would be late and wake again and again until then.
    MetronomeEngine engine;
    engine.start();
    ASSERT_TRUE(waitFor([&] { return engine.currentSample().value_or(0) > 4800; }));
    int unwritten = 0;
    int movedOn = 0;
    std::int64_t written = *engine.currentSample();
    std::int64_t heard = written - engine.outputLatency();
    // A busy machine may sleep far longer than asked: poll until enough pairs fell between two
    // requests, or for a while.
    QElapsedTimer polling;
    polling.start();
    while (unwritten < 30 && polling.elapsed() < 10000) {
        QThread::msleep(4);
        const std::int64_t nowWritten = engine.currentSample().value_or(0);
        const std::int64_t nowHeard = nowWritten - engine.outputLatency();
        if (nowWritten == written) {
            ++unwritten;
            movedOn += nowHeard > heard ? 1 : 0;
        }
        written = nowWritten;
        heard = nowHeard;
    }
    ASSERT_GE(unwritten, 10);
    EXPECT_GE(movedOn, unwritten * 8 / 10);
}

TEST_F(MetronomeEngineTest, StopDiscardsClicksNotYetPlayed)
{
    MonitorRecording recording(*m_server, SoundServer::kSink);
    ASSERT_TRUE(recording.waitUntilRecording());
    MetronomeEngine engine;
    engine.setVolume(1.0F);
    const std::int64_t first = engine.start();
    engine.schedule(MetronomeSound::Beep, ClickAccent::Normal, first + 24000);
    settle(100);
    engine.stop();
    settle(800);
    const auto samples = recording.stop();
    EXPECT_TRUE(onsets(samples).empty());
}

TEST_F(MetronomeEngineTest, ReportsAMovedStreamAndALostServerOnTheMainThread)
{
    MetronomeEngine engine;
    int changes = 0;
    bool onMainThread = true;
    const auto connection = engine.onConfigurationChange([&] {
        ++changes;
        onMainThread = onMainThread && QThread::currentThread() == qApp->thread();
    });
    engine.start();
    QString input;
    ASSERT_TRUE(waitFor([&] {
        input = m_server
                    ->pactl({QStringLiteral("list"), QStringLiteral("short"),
                        QStringLiteral("sink-inputs")})
                    .output.section(QLatin1Char('\t'), 0, 0)
                    .trimmed();
        return !input.isEmpty();
    }));
    ASSERT_TRUE(m_server
                    ->pactl({QStringLiteral("move-sink-input"), input,
                        QString::fromLatin1(SoundServer::kOtherSink)})
                    .ok);
    ASSERT_TRUE(waitFor([&] { return changes > 0; }));
    EXPECT_TRUE(onMainThread);
    settle(100);
    EXPECT_EQ(changes, 1);

    // As the model does: stop and start again, then lose the server.
    engine.stop();
    engine.start();
    m_server->stopServer();
    ASSERT_TRUE(waitFor([&] { return changes > 1; }));
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(onMainThread);

    // With the server gone, starting fails and stopping is harmless.
    engine.stop();
    EXPECT_THROW(engine.start(), MetronomeStartError);
    engine.stop();
    settle(100);
    EXPECT_EQ(changes, 2);
}

TEST(MetronomeEngineWithoutServerTest, StartFailsWithEngineFailed)
{
    TemporaryFolder folder("no-server");
    setenv("PULSE_SERVER", ("unix:" + (folder / "missing").string()).c_str(), 1);
    MetronomeEngine engine;
    engine.schedule(MetronomeSound::Click, ClickAccent::Normal, 4800); // harmless before start
    try {
        engine.start();
        ADD_FAILURE() << "start() should fail without a server";
    } catch (const MetronomeStartError &error) {
        EXPECT_EQ(error.error(), MetronomeError::EngineFailed);
    }
    EXPECT_EQ(engine.currentSample(), std::nullopt);
    EXPECT_EQ(engine.outputLatency(), 0);
    engine.stop();
    unsetenv("PULSE_SERVER");
}

} // namespace
} // namespace brimlet
