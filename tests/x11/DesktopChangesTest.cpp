#include "X11TestSupport.h"
#include "support/QtEventLoop.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

// The island's geometry on the test's 1280 × 800 screen without a top panel.
constexpr int kCentreX = 640;
constexpr int kClosedHeight = 24;
constexpr int kOpenHeight = kClosedHeight + 18 + 112 + 26;
// The panel's frame: wide and deep enough for the largest island and its shadow.
constexpr int kPanelLeft = kCentreX - 1134 / 2;
constexpr int kPanelHeight = 248;
const QColor kBackground(90, 110, 130);

QColor backdrop(const QImage &image)
{
    return image.pixelColor(20, 700);
}

/// Whether the panel shows what lies beneath it beside the island, inside its frame and just
/// outside it: neither a black block nor a compositor's shadow around the frame.
bool panelIsSeeThrough()
{
    const QImage image = screenImage();
    const QColor beneath = backdrop(image);
    for (const QPoint point : {QPoint(kCentreX - 300, 20), QPoint(kCentreX + 300, 120),
             QPoint(kPanelLeft + 4, kPanelHeight - 4), QPoint(kPanelLeft - 6, 100),
             QPoint(kCentreX - 400, kPanelHeight + 6)}) {
        if (image.pixelColor(point) != beneath) {
            return false;
        }
    }
    return isBlack(image.pixelColor(kCentreX, kClosedHeight / 2));
}

/// The open island casts a soft shadow on what lies beneath it.
bool openIslandCastsAShadow()
{
    const QImage image = screenImage();
    const QColor shade = image.pixelColor(kCentreX, kOpenHeight + 5);
    return shade.lightness() < backdrop(image).lightness() && !isBlack(shade);
}

/// The compositor's own sample configuration (shadows, fading, dimming of windows without
/// focus), with vsync off, which a virtual server cannot give.
QString sampleConfiguration()
{
    QFile sample(QStringLiteral("/usr/share/doc/picom/examples/picom.sample.conf"));
    if (!sample.open(QIODevice::ReadOnly)) {
        return sample.fileName();
    }
    QString text = QString::fromUtf8(sample.readAll());
    text.replace(
        QRegularExpression(QStringLiteral("^vsync *= *true;"), QRegularExpression::MultilineOption),
        QStringLiteral("vsync = false;"));
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("picom.conf"));
    QFile copy(path);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(text.toUtf8()) < 0) {
        return sample.fileName();
    }
    return path;
}

class DesktopChangesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(QProcess::execute(
                      QStringLiteral("xsetroot"), {QStringLiteral("-solid"), kBackground.name()}),
            0);
        ASSERT_TRUE(movePointer(kCentreX, 600));
    }

    void TearDown() override
    {
        for (QProcess *process : {&m_brimlet, &m_compositor}) {
            if (process->state() != QProcess::NotRunning) {
                process->terminate();
                process->waitForFinished(kProgramDeadlineMs);
            }
        }
        // The next test starts without a compositor.
        waitFor([] { return screenImage().pixelColor(kCentreX, 20) == kBackground; });
    }

    void startBrimlet()
    {
        m_brimlet.setProcessChannelMode(QProcess::ForwardedChannels);
        ASSERT_TRUE(brimlet::startBrimlet(m_brimlet));
        ASSERT_TRUE(waitFor([] { return islandDepth(kCentreX) == kClosedHeight; }))
            << "the closed island did not appear";
    }

    /// Skips the test when \p program is not installed, and fails it when it ends at start.
    void startCompositor(const QString &program, const QStringList &arguments)
    {
        if (!isInstalled(program)) {
            GTEST_SKIP() << program.toStdString() << " is not installed";
        }
        m_compositor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_compositor.start(program, arguments);
        ASSERT_TRUE(m_compositor.waitForStarted(kProgramDeadlineMs));
        // Compositing has begun once the root's colour reaches the screen through it.
        settle(1000);
        ASSERT_EQ(m_compositor.state(), QProcess::Running) << program.toStdString() << " ended";
    }

    QProcess m_brimlet;
    QProcess m_compositor;
};

TEST_F(DesktopChangesTest, ACompositorThatEndsLeavesNoBlackBlock)
{
    ASSERT_NO_FATAL_FAILURE(startCompositor(QStringLiteral("xcompmgr"), {}));
    if (IsSkipped()) {
        return;
    }
    startBrimlet();
    ASSERT_TRUE(waitFor(panelIsSeeThrough));
    m_compositor.terminate();
    ASSERT_TRUE(m_compositor.waitForFinished(5000));
    EXPECT_TRUE(waitFor(panelIsSeeThrough));
    EXPECT_EQ(islandDepth(kCentreX), kClosedHeight);
}

TEST_F(DesktopChangesTest, ACompositorThatStartsLaterShowsTheShadowAtOnce)
{
    startBrimlet();
    ASSERT_NO_FATAL_FAILURE(startCompositor(QStringLiteral("xcompmgr"), {}));
    if (IsSkipped()) {
        return;
    }
    ASSERT_TRUE(movePointer(kCentreX, 5));
    ASSERT_TRUE(waitFor([] { return islandDepth(kOpenIslandBlackColumn) >= kOpenHeight; }));
    EXPECT_TRUE(waitFor(openIslandCastsAShadow));
    ASSERT_TRUE(movePointer(kCentreX, 600));
    EXPECT_TRUE(waitFor(panelIsSeeThrough));
}

TEST_F(DesktopChangesTest, ShadowingCompositorsLeaveTheIslandItsOwnShadowOnly)
{
    struct Row {
        const char *name;
        QStringList arguments;
    };
    const Row rows[] = {
        {"shadows on every window",
            {QStringLiteral("--shadow"), QStringLiteral("--backend"), QStringLiteral("xrender")}},
        {"sample configuration", {QStringLiteral("--config"), sampleConfiguration()}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NO_FATAL_FAILURE(startCompositor(QStringLiteral("picom"), row.arguments));
        if (IsSkipped()) {
            return;
        }
        startBrimlet();
        EXPECT_TRUE(waitFor(panelIsSeeThrough));
        ASSERT_TRUE(movePointer(kCentreX, 5));
        // A compositor that fades every change draws slowly on a busy machine.
        ASSERT_TRUE(
            waitFor([] { return islandDepth(kOpenIslandBlackColumn) >= kOpenHeight; }, 30000));
        EXPECT_TRUE(waitFor(openIslandCastsAShadow));
        ASSERT_TRUE(movePointer(kCentreX, 600));
        TearDown();
    }
}

} // namespace
} // namespace brimlet
