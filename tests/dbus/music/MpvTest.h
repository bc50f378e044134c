/*
 * Sets up a real mpv for each test: SetUp skips when the session bus, mpv, sox or the MPRIS plugin
 * is missing, makes a tone file with sox, writes a PNG cover beside it and starts mpv on the file;
 * TearDown kills mpv if it still runs. The PNG bytes stay in cover, so tests can compare what they
 * are shown against exactly what was written.
 */
#pragma once

#include "support/TemporaryFolder.h"

#include <QBuffer>
#include <QByteArray>
#include <QDBusConnection>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace brimlet {

/// mpv playing a generated 30-second tone titled "Test Tone" with a dark magenta cover.png beside
/// it, over its MPRIS plugin on the test's private bus.
class MpvTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "no session bus: run under dbus-run-session";
        }
        if (QStandardPaths::findExecutable(QStringLiteral("mpv")).isEmpty()
            || QStandardPaths::findExecutable(QStringLiteral("sox")).isEmpty()
            || !QFile::exists(kMprisPlugin)) {
            GTEST_SKIP() << "mpv, mpv-mpris or sox missing: scripts/install-deps installs them";
        }
        const QString song = QString::fromStdString((folder / "song.flac").string());
        // From no input (-n), sox writes 30 seconds of a 440 Hz sine at 8000 samples a second in
        // one channel, tagged with the title the tests wait for; tests expect a duration near 30.
        ASSERT_EQ(QProcess::execute(QStringLiteral("sox"),
                      {QStringLiteral("-n"), QStringLiteral("-r"), QStringLiteral("8000"),
                          QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("--comment"),
                          QStringLiteral("TITLE=Test Tone"), song, QStringLiteral("synth"),
                          QStringLiteral("30"), QStringLiteral("sine"), QStringLiteral("440")}),
            0);
        QImage image(20, 10, QImage::Format_RGB32);
        image.fill(Qt::darkMagenta);
        QBuffer buffer(&cover);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        folder.write("cover.png",
            std::string_view(cover.constData(), static_cast<std::size_t>(cover.size())));

        mpv.setProgram(QStringLiteral("mpv"));
        // No user config, no audio device and an endless loop, so the track keeps playing however
        // long a test waits.
        mpv.setArguments({QStringLiteral("--no-config"), QStringLiteral("--script=") + kMprisPlugin,
            QStringLiteral("--ao=null"), QStringLiteral("--no-video"),
            QStringLiteral("--loop-file=inf"), song});
        mpv.setStandardOutputFile(QProcess::nullDevice());
        mpv.setStandardErrorFile(QProcess::nullDevice());
        mpv.start();
        ASSERT_TRUE(mpv.waitForStarted());
    }
    void TearDown() override
    {
        // A test may already have killed mpv itself.
        if (mpv.state() != QProcess::NotRunning) {
            mpv.kill();
            mpv.waitForFinished();
        }
    }

    static inline const QString kMprisPlugin = QStringLiteral("/usr/lib/mpv-mpris/mpris.so");
    TemporaryFolder folder{"brimlet-mpv"};
    QByteArray cover;
    QProcess mpv;
};

} // namespace brimlet
