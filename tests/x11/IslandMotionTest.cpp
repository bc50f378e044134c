#include "X11TestSupport.h"
#include "app/IslandContentTable.h"
#include "core/rack/RackModel.h"
#include "core/rack/SystemSampler.h"
#include "core/rack/WidgetLayout.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "core/shell/NotchViewModel.h"
#include "platform/QtTextMeasure.h"
#include "platform/rack/LinuxSystemProbes.h"
#include "platform/shell/EwmhWindowSystem.h"
#include "platform/shell/QtScreenList.h"
#include "support/IslandTestModels.h"
#include "support/QtEventLoop.h"
#include "ui/rack/PageDots.h"
#include "ui/rack/RackView.h"
#include "ui/shell/NotchPanel.h"
#include "ui/shell/NotchView.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

constexpr Seconds kFrame{1.0 / 60};
/// A frame not on screen this long after it was drawn never came: the test fails. A loaded
/// machine shows each within a second or two.
constexpr int kFrameDeadlineMs = 10000;
/// Brighter than this in some channel, a pixel is drawn content rather than the island's black.
constexpr int kContentLevel = 60;
constexpr int kBlackLevel = 12;

using Compositor = RunningCompositor::Kind;

/// Whether \p pixel could be the \p backdrop seen through the panel: the backdrop itself,
/// darkened by the island's shadow, or lit a little by its hairline outline.
bool isBackdropOrShade(const QColor &pixel, const QColor &backdrop)
{
    const double bg[] = {backdrop.redF(), backdrop.greenF(), backdrop.blueF()};
    const double p[] = {pixel.redF(), pixel.greenF(), pixel.blueF()};
    const double shade = std::clamp((p[0] * bg[0] + p[1] * bg[1] + p[2] * bg[2])
            / (bg[0] * bg[0] + bg[1] * bg[1] + bg[2] * bg[2]),
        0.0, 1.0);
    for (int channel = 0; channel < 3; ++channel) {
        if (std::abs(p[channel] - shade * bg[channel]) > 12.0 / 255) {
            return false;
        }
    }
    return true;
}

const QRgb *rowOf(const QImage &image, int y)
{
    return reinterpret_cast<const QRgb *>(image.constScanLine(y));
}

/// \p region as a picture of \p size: set pixels inside it.
QImage maskOf(const QRegion &region, QSize size)
{
    QImage mask(size, QImage::Format_Grayscale8);
    mask.fill(0);
    QPainter painter(&mask);
    for (const QRect &rect : region) {
        painter.fillRect(rect, Qt::white);
    }
    return mask;
}

/// Pixels of \p image outside \p island (grown by its antialiased edge) that are not what lies
/// beneath the panel.
int pixelsOutsideTheIsland(const QImage &image, const QPainterPath &island, const QColor &backdrop)
{
    const QRegion inside(island.toFillPolygon().toPolygon());
    QRegion grown;
    for (const QPoint by : {QPoint(-2, 0), QPoint(2, 0), QPoint(0, -2), QPoint(0, 2)}) {
        grown += inside.translated(by);
    }
    const QImage mask = maskOf(grown, image.size());
    const QRgb plain = backdrop.rgb() | 0xff000000;
    int outside = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *pixels = rowOf(image, y);
        const uchar *kept = mask.constScanLine(y);
        for (int x = 0; x < image.width(); ++x) {
            if (kept[x] == 0 && (pixels[x] | 0xff000000) != plain
                && !isBackdropOrShade(QColor(pixels[x]), backdrop)) {
                ++outside;
            }
        }
    }
    return outside;
}

int brightest(QRgb pixel)
{
    return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)});
}

int distance(QRgb one, QRgb other)
{
    return std::max({std::abs(qRed(one) - qRed(other)), std::abs(qGreen(one) - qGreen(other)),
        std::abs(qBlue(one) - qBlue(other))});
}

/// The island's inside as drawn, away from its antialiased edge and outline.
QRegion insideOf(const QPainterPath &island)
{
    const QRegion inside(island.toFillPolygon().toPolygon());
    QRegion kept = inside;
    for (int dx = -3; dx <= 3; dx += 3) {
        for (int dy = -3; dy <= 3; dy += 3) {
            kept &= inside.translated(dx, dy);
        }
    }
    return kept;
}

/// Whether \p shown has the pixels of \p drawn wherever \p mask is set. A stray pixel or two
/// may stay from an earlier frame where the island's corners were drawn again only in part; a
/// frame that moves anything differs in hundreds.
bool showsDrawn(const QImage &shown, const QImage &drawn, const QImage &mask)
{
    constexpr int kStray = 8;
    int unlike = 0;
    for (int y = 0; y < shown.height(); ++y) {
        const QRgb *on = rowOf(shown, y);
        const QRgb *meant = rowOf(drawn, y);
        const uchar *kept = mask.constScanLine(y);
        for (int x = 0; x < shown.width(); ++x) {
            if (kept[x] != 0 && distance(on[x], meant[x]) > 3 && ++unlike > kStray) {
                return false;
            }
        }
    }
    return true;
}

/// One frame of a motion as the screen showed it.
struct Frame {
    /// The panel's part of the screen.
    QImage picture;
    /// The island as drawn in this frame, in the picture's coordinates.
    QPainterPath island;
    /// What lies beneath the panel: the compositor paints its own, whatever colour the root
    /// window has.
    QColor backdrop;
};

/// Pixels that differ between two pictures of the panel.
int pixelsBetween(const QImage &one, const QImage &other)
{
    int differing = 0;
    for (int y = 0; y < one.height(); ++y) {
        const QRgb *first = rowOf(one, y);
        const QRgb *second = rowOf(other, y);
        for (int x = 0; x < one.width(); ++x) {
            differing += distance(first[x], second[x]) > 3 ? 1 : 0;
        }
    }
    return differing;
}

/// The longest stretch of frames that show one and the same picture that is not where the
/// motion ends: something that stopped before it was done (a page's last widget left behind
/// at the island's side, waiting for its spring's tail to be taken away).
int longestStillStretch(const std::vector<Frame> &frames, const Frame &end)
{
    int longest = 0;
    int stretch = 0;
    for (std::size_t index = 0; index < frames.size(); ++index) {
        if (pixelsBetween(frames[index].picture, end.picture) == 0) {
            stretch = 0;
            continue;
        }
        const bool same = index > 0 && stretch > 0
            && pixelsBetween(frames[index].picture, frames[index - 1].picture) == 0;
        stretch = same ? stretch + 1 : 1;
        longest = std::max(longest, stretch);
    }
    return longest;
}

/// Room between the island's side (\p side: -1 left, +1 right) and the drawn content nearest
/// it, over rows \p top to \p bottom of \p frame (panel coordinates); none when those rows
/// show no content.
std::optional<int> roomBeside(const Frame &frame, int top, int bottom, int side)
{
    std::optional<int> room;
    for (int y = top; y <= bottom; ++y) {
        QPainterPath row;
        row.addRect(QRectF(0, y, frame.picture.width(), 1));
        const QRectF extent = frame.island.intersected(row).boundingRect();
        if (extent.isEmpty()) {
            continue;
        }
        // Inside the outline's hairline.
        const int edge =
            side < 0 ? int(std::ceil(extent.left())) + 2 : int(std::floor(extent.right())) - 3;
        const int centre = int(extent.center().x());
        for (int x = edge; side < 0 ? x < centre : x > centre; x -= side) {
            if (brightest(frame.picture.pixel(x, y)) >= kContentLevel) {
                const int found = std::abs(x - edge);
                room = std::min(room.value_or(found), found);
                break;
            }
        }
    }
    return room;
}

/// The real island panel with its real content views over test models, on a composited screen.
/// The island and the rack are held, and moved one frame at a time by the test.
class IslandMotionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(movePointer(640, 700));
        SettingsKeys::registerDefaults(m_settings);
        // A third page holding the clock alone: a page narrower than the other two.
        WidgetLayout layout = WidgetLayout::defaultLayout();
        layout.add(WidgetID::Clock, std::nullopt);
        m_rack.setLayout(layout);
        ASSERT_EQ(m_rack.layout().pages().size(), 3U);
    }

    void TearDown() override { m_panel.reset(); }

    /// Puts the closed island on a screen that \p compositor composites; skips the test when
    /// the compositor is not installed.
    void show(Compositor compositor)
    {
        m_windows = std::make_unique<EwmhWindowSystem>();
        if (!RunningCompositor::isInstalled(compositor)) {
            GTEST_SKIP() << "the compositor is not installed";
        }
        ASSERT_TRUE(m_compositor.start(compositor, *m_windows));
        QtScreenList screens(*m_windows);
        const auto screen = screens.screens().at(0);
        const NotchGeometry geometry(
            ScreenMetrics{screen.frame, 0, std::nullopt, std::nullopt, screen.menuBarHeight});
        m_island = std::make_unique<NotchViewModel>(geometry,
            IslandModels{m_models.timer, m_rack, m_models.music, m_models.metronome,
                &m_models.agents, &m_models.keepAwake},
            m_settings, m_measure, m_clock);
        m_panel = std::make_unique<NotchPanel>(
            *m_windows, islandContentTable(m_models.contentModels(m_rack, m_sampler)));
        m_panel->setContent(*m_island);
        m_panel->setFrame(geometry.windowFrame());
        m_panel->show();
        view().holdFramesForTesting();
        ASSERT_TRUE(waitFor([] { return islandDepth(640) == 24; }));
        const QImage shown = screenImage();
        m_backdrop = shown.pixelColor(20, shown.height() - 20);
    }

    NotchView &view() { return *m_panel->view(); }

    /// Every rack in the island, its own frames held: the open one, and one still fading out.
    std::vector<RackView *> racks()
    {
        const auto found = m_panel->findChildren<RackView *>();
        for (RackView *rack : found) {
            rack->holdMotionForTesting();
        }
        return {found.begin(), found.end()};
    }

    bool isMoving()
    {
        const auto all = racks();
        return view().isAnimating()
            || std::any_of(all.begin(), all.end(), [](RackView *rack) { return rack->isMoving(); });
    }

    /// The panel's part of the screen once it shows what the panel drew last: every pixel
    /// inside the island the panel's own. None when that never happens.
    std::optional<Frame> shownFrame()
    {
        const QRect panel = m_panel->geometry();
        const QPoint origin = view().mapTo(m_panel.get(), QPoint());
        QImage drawn(panel.size(), QImage::Format_RGB32);
        const QPainterPath island = view().islandPath().translated(origin);
        const QImage inside = maskOf(insideOf(island), panel.size());
        std::optional<Frame> frame;
        waitFor(
            [&] {
                // The widgets' own short easings (a meter's bars lighting up) go on meanwhile.
                drawn.fill(Qt::black);
                {
                    QPainter painter(&drawn);
                    painter.drawPixmap(origin, view().grab());
                }
                QImage shown =
                    QGuiApplication::primaryScreen()
                        ->grabWindow(0, panel.x(), panel.y(), panel.width(), panel.height())
                        .toImage()
                        .convertToFormat(QImage::Format_RGB32);
                if (!showsDrawn(shown, drawn, inside)) {
                    return false;
                }
                frame = Frame{std::move(shown), island, m_backdrop};
                return true;
            },
            kFrameDeadlineMs);
        return frame;
    }

    /// Plays the motion under way one frame at a time, the island and the rack together, and
    /// gives each frame as the screen showed it. A frame the screen never showed fails the test.
    std::vector<Frame> play()
    {
        std::vector<Frame> frames;
        for (int index = 0; isMoving(); ++index) {
            if (index == 300) {
                ADD_FAILURE() << "still moving after 5 s";
                break;
            }
            view().advanceForTesting(kFrame);
            for (RackView *rack : racks()) {
                rack->advanceMotionForTesting(kFrame);
            }
            auto frame = shownFrame();
            if (!frame) {
                ADD_FAILURE() << "frame " << index << " never came on screen";
                continue;
            }
            frames.push_back(std::move(*frame));
        }
        return frames;
    }

    /// The island at rest as the screen shows it.
    Frame restingFrame()
    {
        EXPECT_FALSE(isMoving());
        auto frame = shownFrame();
        EXPECT_TRUE(frame.has_value()) << "the island at rest never came on screen";
        return frame.value_or(Frame{});
    }

    FakeClock m_clock;
    ManualScheduler m_scheduler{m_clock};
    MemorySettingsStore m_settings;
    QtTextMeasure m_measure;
    IslandTestModels m_models{m_clock, m_scheduler, m_settings};
    RackModel m_rack{m_settings, m_models.haptic};
    LinuxSystemProbes m_probes;
    SystemSampler m_sampler{m_probes, m_scheduler};
    RunningCompositor m_compositor;
    std::unique_ptr<EwmhWindowSystem> m_windows;
    std::unique_ptr<NotchViewModel> m_island;
    std::unique_ptr<NotchPanel> m_panel;
    QColor m_backdrop;

    /// Opens the island on its first page and waits until it rests.
    void open()
    {
        m_island->setExpanded(true);
        play();
        ASSERT_EQ(racks().size(), 1U);
    }

    /// Rows of the panel where the rack's widgets, and its page dots, are drawn.
    std::pair<int, int> widgetRows()
    {
        RackView *rack = racks().at(0);
        const QRect rect = rack->rackRect().translated(rack->mapTo(m_panel.get(), QPoint()));
        const int top = rect.top() + (rect.height() - int(WidgetLayout::widgetHeight)) / 2;
        return {top, top + int(WidgetLayout::widgetHeight) - 1};
    }
    std::pair<int, int> dotRows()
    {
        RackView *rack = racks().at(0);
        const QRect dots =
            rack->pageDots()->geometry().translated(rack->mapTo(m_panel.get(), QPoint()));
        return {dots.top(), dots.bottom()};
    }

    /// Turns the pages forth and back, to pages wider and narrower, and checks that nothing
    /// stops short: once a page has slid, nothing of the page before it is drawn.
    void turnPages()
    {
        open();
        for (const int page : {1, 0, 1, 2, 1, 0}) {
            SCOPED_TRACE(testing::Message() << "to page " << page);
            m_rack.setPage(page);
            const std::vector<Frame> frames = play();
            EXPECT_GE(frames.size(), 6U);
            const Frame end = restingFrame();
            // A spring's last pixel may take a few frames; a page left behind stays far longer.
            EXPECT_LT(longestStillStretch(frames, end) * kFrame, Seconds(0.15));
        }
    }

    /// Widens and narrows the open island by changing the gaps between the widgets, and checks
    /// that the outermost widgets and the page dots keep their room to the island's sides in
    /// every frame: they follow the island's spring, neither cut by its outline nor left behind.
    void followTheSides()
    {
        m_settings.set(SettingsKeys::widgetSpacingAutomatic, false);
        m_settings.set(SettingsKeys::widgetSpacing, 20.0);
        open();
        const auto [widgetTop, widgetBottom] = widgetRows();
        const auto [dotTop, dotBottom] = dotRows();
        const struct {
            const char *name;
            int top;
            int bottom;
            int side;
        } places[] = {
            {"left widget", widgetTop, widgetBottom, -1},
            {"right widget", widgetTop, widgetBottom, 1},
            {"page dots", dotTop, dotBottom, 1},
        };
        const Frame rest = restingFrame();
        std::vector<int> restingRoom;
        for (const auto &place : places) {
            const auto room = roomBeside(rest, place.top, place.bottom, place.side);
            ASSERT_TRUE(room.has_value()) << place.name << " not seen";
            restingRoom.push_back(*room);
        }
        for (const double spacing : {60.0, 20.0}) {
            SCOPED_TRACE(testing::Message() << "gaps of " << spacing);
            const double width = view().targetLook().width;
            m_settings.set(SettingsKeys::widgetSpacing, spacing);
            ASSERT_NE(view().targetLook().width, width);
            const std::vector<Frame> frames = play();
            EXPECT_GE(frames.size(), 6U);
            for (std::size_t index = 0; index < std::size(places); ++index) {
                SCOPED_TRACE(places[index].name);
                int worst = 0;
                for (const Frame &frame : frames) {
                    const auto room = roomBeside(
                        frame, places[index].top, places[index].bottom, places[index].side);
                    worst = std::max(worst, room ? std::abs(*room - restingRoom[index]) : 1000);
                }
                EXPECT_LE(worst, 3);
            }
        }
    }
};

/// Pixels of the island's content in \p rows both in \p before and in \p after that \p frame
/// shows black.
int contentCoveredByBlack(
    const Frame &before, const Frame &after, const Frame &frame, std::pair<int, int> rows)
{
    const QRect band(0, rows.first, frame.picture.width(), rows.second - rows.first + 1);
    const QImage kept =
        maskOf(insideOf(before.island) & insideOf(after.island) & band, frame.picture.size());
    int covered = 0;
    for (int y = 0; y < frame.picture.height(); ++y) {
        const QRgb *first = rowOf(before.picture, y);
        const QRgb *last = rowOf(after.picture, y);
        const QRgb *shown = rowOf(frame.picture, y);
        const uchar *inside = kept.constScanLine(y);
        for (int x = 0; x < frame.picture.width(); ++x) {
            if (inside[x] != 0 && brightest(first[x]) >= kContentLevel
                && brightest(last[x]) >= kContentLevel && brightest(shown[x]) < kBlackLevel) {
                ++covered;
            }
        }
    }
    return covered;
}

TEST_F(IslandMotionTest, NothingIsDrawnOutsideTheIslandWhileItSprings)
{
    ASSERT_NO_FATAL_FAILURE(show(Compositor::Xcompmgr));
    if (IsSkipped()) {
        return;
    }
    enum class Content { Changes, Stays };
    const struct {
        const char *change;
        std::function<void()> make;
        /// Whether the widgets drawn both before and after must show all along. (The page
        /// dots move between the rack and the edit header as edit mode comes and goes.)
        Content content = Content::Changes;
    } rows[] = {
        {"opening", [this] { m_island->setExpanded(true); }},
        {"entering edit mode", [this] { m_rack.enterEditing(); }, Content::Stays},
        {"leaving edit mode at the default open height",
            [this] {
                EXPECT_EQ(m_island->openSize().height, m_island->expandedSize().height + 44);
                m_rack.exitEditing();
            },
            Content::Stays},
        {"turning to a wider page", [this] { m_rack.setPage(1); }},
        {"turning to a narrower page", [this] { m_rack.setPage(2); }},
        {"turning back two pages", [this] { m_rack.setPage(0); }},
        {"closing", [this] { m_island->setExpanded(false); }},
        {"the timer's done alert dropping down",
            [this] {
                m_models.timer.select(1);
                m_models.timer.start();
                m_scheduler.advance(61s);
                m_island->setClock(m_clock.now());
            }},
    };
    Frame before = restingFrame();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.change);
        row.make();
        const std::vector<Frame> frames = play();
        EXPECT_GE(frames.size(), 6U); // the island did move, and the screen showed it
        const Frame after = restingFrame();
        int worstOutside = 0;
        int worstCovered = 0;
        for (const Frame &frame : frames) {
            worstOutside = std::max(
                worstOutside, pixelsOutsideTheIsland(frame.picture, frame.island, frame.backdrop));
            if (row.content == Content::Stays) {
                worstCovered = std::max(
                    worstCovered, contentCoveredByBlack(before, after, frame, widgetRows()));
            }
        }
        EXPECT_EQ(worstOutside, 0);
        EXPECT_EQ(worstCovered, 0);
        before = after;
    }
}

TEST_F(IslandMotionTest, PageTurnsLeaveNothingBehindUnderXcompmgr)
{
    ASSERT_NO_FATAL_FAILURE(show(Compositor::Xcompmgr));
    if (!IsSkipped()) {
        turnPages();
    }
}

TEST_F(IslandMotionTest, PageTurnsLeaveNothingBehindUnderPicom)
{
    ASSERT_NO_FATAL_FAILURE(show(Compositor::Picom));
    if (!IsSkipped()) {
        turnPages();
    }
}

TEST_F(IslandMotionTest, ContentFollowsTheIslandsSidesUnderXcompmgr)
{
    ASSERT_NO_FATAL_FAILURE(show(Compositor::Xcompmgr));
    if (!IsSkipped()) {
        followTheSides();
    }
}

TEST_F(IslandMotionTest, ContentFollowsTheIslandsSidesUnderPicom)
{
    ASSERT_NO_FATAL_FAILURE(show(Compositor::Picom));
    if (!IsSkipped()) {
        followTheSides();
    }
}

} // namespace
} // namespace brimlet
