/*
 * Checks how MprisSpotifyApplication starts Spotify and what it reports without a bus. The fixture
 * points XDG_DATA_HOME at a temporary folder in SetUp and restores the saved value in TearDown, so
 * the only desktop entries found are the ones a test writes. Both tests pass a QDBusConnection by
 * the name "none", which nothing has opened.
 */
#include "platform/music/MprisSpotifyApplication.h"

#include "support/QtEventLoop.h"
#include "support/TemporaryFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace brimlet {
namespace {

class MprisSpotifyApplicationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(folder.path().string()));
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", m_savedDataHome); }

    TemporaryFolder folder{"brimlet-spotify-entry"};

private:
    QByteArray m_savedDataHome;
};

TEST_F(MprisSpotifyApplicationTest, OpensTheInstalledDesktopEntryWithoutFieldCodes)
{
    const auto marker = folder / "launched";
    // The shell writes its argument count and $0 to the marker. Had %U been passed through, $0
    // would be "%U"; dropped, $0 is /bin/sh with no arguments. The action group's Exec must not be
    // the one that runs.
    folder.write("applications/spotify.desktop",
        "[Desktop Entry]\nName=Spotify\nExec=/bin/sh -c \"echo $# $0 > '" + marker.string()
            + "'\" %U\n[Desktop Action Other]\nExec=/bin/false\n");
    MprisSpotifyApplication spotify(QDBusConnection(QStringLiteral("none")));
    spotify.open();

    std::string contents;
    waitFor([&] {
        std::ifstream file(marker);
        std::getline(file, contents);
        return !contents.empty();
    });
    EXPECT_EQ(contents, "0 /bin/sh"); // %U stands for files we never pass: left out
}

TEST_F(MprisSpotifyApplicationTest, DoesNothingWhenSpotifyIsNotInstalled)
{
    MprisSpotifyApplication spotify(QDBusConnection(QStringLiteral("none")));
    spotify.open();
    std::vector<SpotifyUserInfo> reports;
    // Without a bus there is nothing to observe, and nothing fails.
    const auto connection =
        spotify.observe([&](const SpotifyUserInfo &info) { reports.push_back(info); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports.empty());
}

} // namespace
} // namespace brimlet
