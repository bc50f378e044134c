#include "X11TestSupport.h"
#include "support/QtEventLoop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPixmap>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

constexpr int kCentreX = 640;
constexpr int kFakeNotchWidth = 200;
constexpr int kFakeNotchHeight = 24; // no top panel: the 24-point minimum
constexpr int kOpenHeight = kFakeNotchHeight + 18 + 112 + 26;
const QColor kBackground(90, 110, 130);

int islandDepth()
{
    return brimlet::islandDepth(kCentreX);
}

int islandWidthAt(int y)
{
    return brimlet::islandWidthAt(kCentreX, y);
}

/// A plain window that records the clicks it gets.
class Underneath final : public QWidget
{
public:
    explicit Underneath(const QColor &color)
    {
        setAutoFillBackground(true);
        QPalette colors = palette();
        colors.setColor(QPalette::Window, color);
        setPalette(colors);
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

class BrimletAppTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QProcess::execute(
                      QStringLiteral("xsetroot"), {QStringLiteral("-solid"), kBackground.name()}),
            0);
        ASSERT_TRUE(movePointer(kCentreX, 600));
        m_brimlet.setProcessChannelMode(QProcess::ForwardedChannels);
        ASSERT_TRUE(startBrimlet(m_brimlet));
        ASSERT_TRUE(waitFor([] { return islandDepth() == kFakeNotchHeight; }))
            << "the closed island did not appear";
    }

    void TearDown() override
    {
        if (m_brimlet.state() != QProcess::NotRunning) {
            m_brimlet.terminate();
            m_brimlet.waitForFinished(kProgramDeadlineMs);
        }
    }

    QProcess m_brimlet;
};

TEST_F(BrimletAppTest, HangsAtTheTopCentreAndOpensOnHover)
{
    // Below the flares the closed island is exactly the fake notch, centred on the screen.
    EXPECT_EQ(islandWidthAt(kFakeNotchHeight / 2), kFakeNotchWidth);
    ASSERT_TRUE(movePointer(kCentreX, 5));
    EXPECT_TRUE(
        waitFor([] { return brimlet::islandDepth(kOpenIslandBlackColumn) == kOpenHeight; }));
    // The default rack's first page: 794 points wide at the top, less the two flares below;
    // measured under the widgets, which draw across the middle.
    EXPECT_TRUE(waitFor([] { return islandWidthAt(kOpenHeight - 20) == 794 - 2 * 12; }));
    ASSERT_TRUE(movePointer(kCentreX, 600));
    EXPECT_TRUE(waitFor([] { return islandDepth() == kFakeNotchHeight; }));
}

TEST_F(BrimletAppTest, OpensWhenThePointerIsPlacedOnItOverAnotherWindow)
{
    // Remote desktops, tablets and touch screens put the pointer somewhere without device motion:
    // a warp, here over a window that takes the pointer's events itself.
    Underneath window(QColor(220, 220, 220));
    window.setMouseTracking(true);
    window.setGeometry(0, 0, 1280, 400);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.isVisible() && window.windowHandle()->isExposed(); }));
    ASSERT_TRUE(xdotool(
        {QStringLiteral("mousemove"), QString::number(kCentreX - 300), QString::number(200)}));
    ASSERT_TRUE(
        xdotool({QStringLiteral("mousemove"), QString::number(kCentreX), QString::number(5)}));
    EXPECT_TRUE(
        waitFor([] { return brimlet::islandDepth(kOpenIslandBlackColumn) == kOpenHeight; }));
    ASSERT_TRUE(
        xdotool({QStringLiteral("mousemove"), QString::number(kCentreX), QString::number(600)}));
    EXPECT_TRUE(waitFor([] { return islandDepth() == kFakeNotchHeight; }));
}

TEST_F(BrimletAppTest, ClicksBesideTheIslandReachTheWindowUnderneath)
{
    Underneath window(QColor(220, 220, 220));
    window.setGeometry(0, 0, 1280, 400);
    window.show();
    ASSERT_TRUE(waitFor([&] { return window.isVisible() && window.windowHandle()->isExposed(); }));
    // The island stays above the new window.
    EXPECT_TRUE(waitFor([] { return islandWidthAt(kFakeNotchHeight / 2) == kFakeNotchWidth; }));
    const QPoint beside = window.mapToGlobal(QPoint(kCentreX + 200, 10));
    ASSERT_LT(beside.y(), 200); // within the panel's frame, outside the island
    ASSERT_TRUE(movePointer(beside.x(), beside.y()));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(waitFor([&] { return window.presses == 1; }));
}

TEST_F(BrimletAppTest, FullScreenWindowHidesTheIslandUntilItLeaves)
{
    Underneath window(QColor(200, 40, 40));
    window.showFullScreen();
    EXPECT_TRUE(waitFor([] { return islandDepth() == 0; }));
    window.showNormal();
    window.hide();
    EXPECT_TRUE(waitFor([] { return islandDepth() == kFakeNotchHeight; }));
}

TEST(BrimletAppCompositedTest, WithACompositorTheIslandCastsItsShadowOnWhatIsBeneath)
{
    if (!isInstalled(QStringLiteral("xcompmgr"))) {
        GTEST_SKIP() << "xcompmgr is not installed";
    }
    QProcess compositor;
    compositor.start(QStringLiteral("xcompmgr"), {});
    ASSERT_TRUE(compositor.waitForStarted(kProgramDeadlineMs));
    QProcess brimlet;
    brimlet.setProcessChannelMode(QProcess::ForwardedChannels);
    ASSERT_TRUE(startBrimlet(brimlet));
    EXPECT_TRUE(waitFor([] { return islandDepth() == kFakeNotchHeight; }));
    ASSERT_TRUE(movePointer(kCentreX, 5));
    EXPECT_TRUE(
        waitFor([] { return brimlet::islandDepth(kOpenIslandBlackColumn) >= kOpenHeight; }));
    const QImage image = screenImage();
    const QColor backdrop = image.pixelColor(20, 700);
    // Beside the open island the panel is see-through; just below it lies a soft shadow.
    EXPECT_EQ(image.pixelColor(kCentreX - 450, 20), backdrop);
    const QColor shade = image.pixelColor(kCentreX, kOpenHeight + 5);
    EXPECT_LT(shade.lightness(), backdrop.lightness());
    EXPECT_FALSE(isBlack(shade));
    brimlet.terminate();
    EXPECT_TRUE(brimlet.waitForFinished(kProgramDeadlineMs));
    compositor.terminate();
    compositor.waitForFinished(5000);
}

TEST_F(BrimletAppTest, TerminationStopsTheIslandAndExitsCleanly)
{
    m_brimlet.terminate();
    ASSERT_TRUE(m_brimlet.waitForFinished(kProgramDeadlineMs));
    EXPECT_EQ(m_brimlet.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(m_brimlet.exitCode(), 0);
    EXPECT_EQ(islandDepth(), 0);
}

TEST(BrimletStartTest, TerminationWhileStartingStillEndsWithTheCleanStop)
{
    const QString support = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Brimlet");
    ASSERT_TRUE(QDir::isAbsolutePath(support));
    // The runner gives the program a runtime folder of its own, where it takes its lock.
    const QString lock = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/brimlet.lock");
    ASSERT_TRUE(QDir::isAbsolutePath(lock));
    // From the first file written (the lock) through the island's start.
    for (const int delayMs : {0, 300, 1000}) {
        SCOPED_TRACE(delayMs);
        QDir(support).removeRecursively();
        QFile::remove(lock);
        QProcess brimlet;
        brimlet.setProcessChannelMode(QProcess::ForwardedChannels);
        brimlet.start(QStringLiteral(BRIMLET_BINARY_DIR "/src/app/brimlet"), {});
        ASSERT_TRUE(brimlet.waitForStarted(kProgramDeadlineMs));
        ASSERT_TRUE(waitFor(
            [&] { return QFileInfo::exists(lock) || brimlet.state() == QProcess::NotRunning; },
            kProgramDeadlineMs));
        if (delayMs > 0) {
            settle(delayMs);
        }
        brimlet.terminate();
        ASSERT_TRUE(brimlet.waitForFinished(kProgramDeadlineMs));
        EXPECT_EQ(brimlet.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(brimlet.exitCode(), 0);
        // A heartbeat left behind would tell the scripts to wait for an island that is gone.
        EXPECT_FALSE(QFileInfo::exists(support + QStringLiteral("/heartbeat")));
    }
}

} // namespace
} // namespace brimlet
