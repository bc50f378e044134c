#include "X11TestSupport.h"
#include "support/QtEventLoop.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

constexpr int kFakeNotchHeight = 24;
constexpr int kCentreX = 640;
constexpr int kWidgetRow = kFakeNotchHeight + 18 + 56;
// The default rack's first page at the default 60-point spacing: the island is 794 wide, the
// rack 730 wide from x 275, with the timer (230), music (150) and metronome (230).
constexpr int kRackLeft = 275;

QString settingsPath()
{
    return QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))
        + QStringLiteral("/Brimlet/settings.json");
}

QString storedLayout()
{
    QFile file(settingsPath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QJsonDocument::fromJson(file.readAll())
        .object()
        .value(QStringLiteral("widgetLayout"))
        .toString();
}

/// The lime of the edit frames (drawn at 80 % over black), not the dimmed widgets inside them.
bool isFrameColour(const QColor &color)
{
    return color.green() > 150 && color.red() > 110 && color.blue() < 90;
}

/// An edit frame's left edge lies within 3 points of \p x on the widget row.
bool frameNear(int x)
{
    const QImage image = screenImage();
    for (int column = x - 3; column <= x + 3; ++column) {
        if (isFrameColour(image.pixelColor(column, kWidgetRow))) {
            return true;
        }
    }
    return false;
}

/// Where runs of the edit frames' colour start along the widget row: two for each framed
/// widget on screen (its frame's left and right edges), and two more for a dragged widget's ghost.
std::vector<int> frameEdges()
{
    const QImage image = screenImage();
    std::vector<int> edges;
    bool inEdge = false;
    for (int x = 0; x < image.width(); ++x) {
        const bool frame = isFrameColour(image.pixelColor(x, kWidgetRow));
        if (frame && !inEdge) {
            edges.push_back(x);
        }
        inEdge = frame;
    }
    return edges;
}

class RackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fresh user: no settings at all, so the rack starts from its default layout.
        QFile::remove(settingsPath());
        ASSERT_EQ(QProcess::execute(QStringLiteral("xsetroot"),
                      {QStringLiteral("-solid"), QStringLiteral("#5a6e82")}),
            0);
        ASSERT_TRUE(movePointer(kCentreX, 600));
        startBrimlet();
    }

    void TearDown() override { stopBrimlet(); }

    void startBrimlet()
    {
        m_brimlet.setProcessChannelMode(QProcess::ForwardedChannels);
        ASSERT_TRUE(brimlet::startBrimlet(m_brimlet));
        ASSERT_TRUE(waitFor([] { return islandDepth(kCentreX) == kFakeNotchHeight; }));
    }

    void stopBrimlet()
    {
        if (m_brimlet.state() != QProcess::NotRunning) {
            m_brimlet.terminate();
            m_brimlet.waitForFinished(kProgramDeadlineMs);
        }
    }

    /// Opens the island by hovering, then holds the button on the rack until edit mode shows.
    void openAndEdit()
    {
        ASSERT_TRUE(movePointer(kCentreX, 5));
        // Open: the 794-point island, less its flares, under the widgets.
        ASSERT_TRUE(waitFor([] { return islandWidthAt(kCentreX, kWidgetRow + 62) == 794 - 24; }));
        ASSERT_TRUE(movePointer(kRackLeft + 40, kWidgetRow));
        ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
        const bool editing = waitFor([] { return frameNear(kRackLeft - 6); });
        ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
        ASSERT_TRUE(editing) << "a long press did not enter edit mode";
    }

    QProcess m_brimlet;
};

TEST_F(RackTest, HoverOpensTheDefaultWidgetsAndADraggedWidgetStaysMovedAfterARestart)
{
    openAndEdit();
    // The first page's frames, 6 points outside each widget: timer, music, metronome.
    EXPECT_TRUE(frameNear(kRackLeft - 6));
    EXPECT_TRUE(frameNear(kRackLeft + 230 + 60 - 6));
    EXPECT_TRUE(frameNear(kRackLeft + 230 + 60 + 150 + 60 - 6));
    EXPECT_FALSE(frameNear(kRackLeft + 150 + 60 - 6));

    // Drag the timer past the metronome with real pointer motion, then let go.
    const int from = kRackLeft + 115;
    ASSERT_TRUE(movePointer(from, kWidgetRow));
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    for (int x = from + 10; x <= 955; x += 40) {
        ASSERT_TRUE(xdotool(
            {QStringLiteral("mousemove"), QString::number(x), QString::number(kWidgetRow)}));
    }
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    const QString moved =
        QStringLiteral("music,metronome:2,timer,claude:2,claudeUsage,meters,keepAwake");
    ASSERT_TRUE(waitFor([&] { return storedLayout() == moved; })) << storedLayout().toStdString();

    stopBrimlet();
    ASSERT_TRUE(movePointer(kCentreX, 600));
    startBrimlet();
    EXPECT_EQ(storedLayout(), moved); // starting writes nothing over it
    openAndEdit();
    // Now music, metronome, timer.
    EXPECT_TRUE(frameNear(kRackLeft + 150 + 60 - 6));
    EXPECT_TRUE(frameNear(kRackLeft + 150 + 60 + 230 + 60 - 6));
    EXPECT_FALSE(frameNear(kRackLeft + 230 + 60 - 6));
}

TEST_F(RackTest, ADragReleasedAfterAnEdgeFlipDropsTheWidgetAndItsGhost)
{
    openAndEdit();
    // The second page at 60-point spacing is 904 wide: its rack starts at 220 and holds claude
    // (230), claudeUsage (150), meters (130) and keepAwake (150).
    const int secondRackLeft = 640 - 904 / 2 + 32;
    const std::vector<int> secondPage = {secondRackLeft - 6, secondRackLeft + 230 + 6,
        secondRackLeft + 290 - 6, secondRackLeft + 440 + 6, secondRackLeft + 500 - 6,
        secondRackLeft + 630 + 6, secondRackLeft + 690 - 6, secondRackLeft + 840 + 6};

    // Pick up the music widget and hold it within the rack's right edge until the page turns.
    const int music = kRackLeft + 230 + 60 + 75;
    ASSERT_TRUE(movePointer(music, kWidgetRow));
    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    for (int x = music + 10; x <= kRackLeft + 720; x += 40) {
        ASSERT_TRUE(xdotool(
            {QStringLiteral("mousemove"), QString::number(x), QString::number(kWidgetRow)}));
    }
    ASSERT_TRUE(xdotool({QStringLiteral("mousemove"), QString::number(kRackLeft + 720),
        QString::number(kWidgetRow)}));
    ASSERT_TRUE(waitFor([] { return islandWidthAt(kCentreX, kWidgetRow + 62) == 904 - 24; }))
        << "the page did not turn";
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));

    // The order chosen before the flip is kept: music after the metronome.
    const QString dropped =
        QStringLiteral("timer,metronome:2,music,claude:2,claudeUsage,meters,keepAwake");
    EXPECT_TRUE(waitFor([&] { return storedLayout() == dropped; })) << storedLayout().toStdString();
    // Only the second page's four frames remain: no ghost over them.
    EXPECT_TRUE(waitFor([&] {
        const std::vector<int> edges = frameEdges();
        if (edges.size() != secondPage.size()) {
            return false;
        }
        for (std::size_t index = 0; index < edges.size(); ++index) {
            if (std::abs(edges[index] - secondPage[index]) > 2) {
                return false;
            }
        }
        return true;
    })) << ::testing::PrintToString(frameEdges());
}

} // namespace
} // namespace brimlet
