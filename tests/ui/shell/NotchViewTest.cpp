/*
 * Tests NotchView, which draws the island as a black notch shape centred at the top of the view
 * from an IslandLook (width, height, top radius, bottom radius and a flag), springs between looks
 * and hosts one content widget with fade or slide transitions. Time moves only through
 * advanceForTesting, in 60 Hz frames. settle steps frames until the view stops animating, and
 * render grabs the view's pixels, so most checks compare drawn pixel colours with the look. Later
 * tests check that drawing the island in pieces and repainting a small region give the same pixels
 * as one whole drawing, and that the content is not repainted while only the shape moves.
 */
#include "ui/shell/NotchView.h"

#include "support/QtEventLoop.h"
#include "ui/controls/BrimletStyle.h"

#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QPointer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace brimlet {
namespace {

// One frame at 60 Hz, in seconds.
constexpr Seconds kFrame{1.0 / 60};
constexpr IslandLook kClosed{212, 32, 6, 8, false};
constexpr IslandLook kAlert{520, 136, 10, 14, true};

// Returns the 1-based frame on which animation stopped, or -1 after 300 frames (5 s at 60 Hz), so
// callers check the result is above 0.
int settle(NotchView &view)
{
    for (int frame = 1; frame <= 300; ++frame) {
        view.advanceForTesting(kFrame);
        if (!view.isAnimating()) {
            return frame;
        }
    }
    return -1;
}

QImage render(NotchView &view)
{
    // Converted to ARGB32 so pixelColor reads straight (not premultiplied) alpha and compares
    // exactly with plain QColors.
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(NotchViewTest, DrawsTheIslandAtTheTopCentreAndNothingElse)
{
    NotchView view;
    view.resize(1134, 300);
    view.setLook(kClosed, NotchView::Motion::Immediate);
    // Centred in the 1134-point width: (1134 - 212) / 2 = 461.
    EXPECT_EQ(view.islandRect(), QRectF(461, 0, 212, 32));
    const QImage image = render(view);
    EXPECT_EQ(image.pixelColor(567, 16), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(567, 40).alpha(), 0); // below the island
    EXPECT_EQ(image.pixelColor(455, 10).alpha(), 0); // beside it
    // x = 462 lies within the 6-point top radius from the island's left edge, and y = 20 lies
    // below the flare, so nothing is drawn there.
    EXPECT_EQ(image.pixelColor(462, 20).alpha(), 0); // under the flare, inside the rect
    EXPECT_EQ(image.pixelColor(567, 36).alpha(), 0); // no shadow while closed
}

TEST(NotchViewTest, DroppedDownIslandHasOutlineAndShadow)
{
    NotchView view;
    view.resize(1134, 300);
    view.setLook(kAlert, NotchView::Motion::Immediate);
    EXPECT_DOUBLE_EQ(view.droppedAmount(), 1);
    const QImage image = render(view);
    EXPECT_EQ(image.pixelColor(567, 100), QColor(Qt::black));
    // The shadow falls a few points below the bottom edge.
    EXPECT_GT(image.pixelColor(567, 140).alpha(), 0);
    EXPECT_EQ(image.pixelColor(567, 160).alpha(), 0);
    // The hairline brightens the island's own bottom edge.
    EXPECT_GT(image.pixelColor(567, 135).red(), 0);
}

TEST(NotchViewTest, SpringSettlesOnTheLookAndRetargetsMidFlight)
{
    NotchView view;
    view.resize(1134, 300);
    view.setLook(kClosed, NotchView::Motion::Immediate);
    EXPECT_FALSE(view.isAnimating());

    // Without a motion argument the look springs rather than jumping, so the view animates from
    // here.
    view.setLook(kAlert);
    EXPECT_TRUE(view.isAnimating());
    for (int frame = 0; frame < 6; ++frame) {
        view.advanceForTesting(kFrame);
    }
    const IslandLook midway = view.shownLook();
    EXPECT_GT(midway.width, kClosed.width);
    EXPECT_LT(midway.width, kAlert.width);

    view.setLook(kClosed); // the alert ended before the island finished dropping
    // A tenth of a frame is enough to see that the spring's velocity toward kAlert is still
    // carrying the width up after the retarget.
    view.advanceForTesting(kFrame / 10);
    EXPECT_GT(view.shownLook().width, midway.width); // momentum carries on for a moment
    EXPECT_GT(settle(view), 0);
    EXPECT_EQ(view.shownLook(), kClosed);
    EXPECT_DOUBLE_EQ(view.droppedAmount(), 0);
    EXPECT_FALSE(view.isAnimating());
}

TEST(NotchViewTest, ContentFadesInAndTheReplacedContentLeavesAndIsDeleted)
{
    NotchView view;
    view.resize(1134, 300);
    view.setLook(kClosed, NotchView::Motion::Immediate);
    auto *first = new QLabel(QStringLiteral("first"));
    view.setContent(first, NotchView::Transition::Fade, QRect(461, 0, 212, 32));
    EXPECT_EQ(first->parentWidget(), &view);
    EXPECT_TRUE(view.isAnimating());
    ASSERT_GT(settle(view), 0);
    EXPECT_EQ(first->graphicsEffect(), nullptr); // fully shown views draw without an effect

    // QPointer becomes null once the label is deleted, so the test can watch for deletion without
    // keeping a dangling pointer.
    QPointer<QLabel> leaving(first);
    auto *second = new QLabel(QStringLiteral("second"));
    view.setContent(second, NotchView::Transition::SlideAndFade, QRect(305, 32, 520, 100));
    view.advanceForTesting(kFrame);
    EXPECT_FALSE(leaving.isNull());
    // The top edge of the target rect is 32, so a smaller top one frame in means the widget is
    // still sliding down.
    EXPECT_LT(second->geometry().top(), 32); // slides down into place
    ASSERT_GT(settle(view), 0);
    EXPECT_TRUE(leaving.isNull());
    EXPECT_EQ(second->geometry(), QRect(305, 32, 520, 100));
    EXPECT_EQ(view.content(), second);

    // A null widget clears the content; the previous label leaves and is deleted in the same way
    // as the first one was.
    view.setContent(nullptr, NotchView::Transition::None, {});
    ASSERT_GT(settle(view), 0);
    EXPECT_EQ(view.content(), nullptr);
}

TEST(NotchViewTest, ContentComingInOverLeavingContentOnlyGrowsStronger)
{
    NotchView view;
    view.resize(1134, 300);
    view.holdFramesForTesting();
    view.setLook(kAlert, NotchView::Motion::Immediate);
    auto *leaving = new QLabel(QStringLiteral("open"));
    view.setContent(leaving, NotchView::Transition::SlideAndFade, QRect(307, 0, 520, 136));
    ASSERT_GT(settle(view), 0);

    // The island closes into an activity whose content lies over the leaving content.
    view.setLook(kClosed);
    auto *coming = new QWidget;
    coming->setAutoFillBackground(true);
    coming->setPalette(QPalette(Qt::white));
    view.setContent(coming, NotchView::Transition::Fade, QRect(461, 0, 212, 32));
    const QPoint inside(567, 16);
    // strongest holds the brightest value seen so far; each frame may fall at most 2 below it,
    // allowing rounding, so the white content never visibly dims while the old content leaves.
    int strongest = 0;
    int frames = 0;
    while (view.isAnimating() && frames < 300) {
        view.advanceForTesting(kFrame);
        ++frames;
        const int strength = render(view).pixelColor(inside).lightness();
        EXPECT_GE(strength, strongest - 2) << "frame " << frames;
        strongest = std::max(strongest, strength);
    }
    // More than 10 frames shows the change was animated rather than done in one step.
    EXPECT_GT(frames, 10);
    EXPECT_EQ(render(view).pixelColor(inside), QColor(Qt::white));
}

/// The island as one whole outline would draw it: filled black and, as far as it has dropped
/// down, stroked with the hairline.
QImage wholeOutline(NotchView &view)
{
    // Painted premultiplied and converted at the end to ARGB32, the format render uses, so the two
    // images can be compared pixel by pixel.
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(view.islandPath(), Qt::black);
    QColor hairline = BrimletStyle::hairline();
    // The hairline's alpha is scaled by droppedAmount: halfway down (0.5) it is half as strong,
    // and it is gone while closed.
    hairline.setAlphaF(float(hairline.alphaF() * view.droppedAmount()));
    painter.strokePath(view.islandPath(), QPen(hairline, 1));
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

TEST(NotchViewTest, TheIslandDrawnInPartsLooksAsItsWholeOutlineWould)
{
    const struct {
        const char *name;
        IslandLook from;
        IslandLook to;
        int frames;
    } rows[] = {
        {"closed", kClosed, kClosed, 0},
        {"an alert", kAlert, kAlert, 0},
        {"the open island", {760, 260, 12, 16, true}, {760, 260, 12, 16, true}, 0},
        {"dropping down, half shaded", kClosed, kAlert, 5},
        {"a narrow, shallow island", {40, 12, 12, 16, false}, {40, 12, 12, 16, false}, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        NotchView view;
        view.resize(1134, 300);
        view.setLook(row.from, NotchView::Motion::Immediate);
        view.setLook(row.to);
        for (int frame = 0; frame < row.frames; ++frame) {
            view.advanceForTesting(kFrame);
        }
        const QImage parts = render(view);
        const QImage whole = wholeOutline(view);
        // Below 0.01 of a drop no shadow is expected, so every pixel is compared, including those
        // beside the island.
        const bool shaded = view.droppedAmount() > 0.01;
        int differing = 0;
        for (int y = 0; y < parts.height(); ++y) {
            for (int x = 0; x < parts.width(); ++x) {
                const QColor expected = whole.pixelColor(x, y);
                // Beside a shaded island its shadow shows as well.
                if (shaded && expected.alpha() < 255) {
                    continue;
                }
                const QColor drawn = parts.pixelColor(x, y);
                // Only red and alpha are compared, with a tolerance of 2 for antialiasing; the
                // fill is black and the hairline shows in the red channel.
                if (std::abs(drawn.red() - expected.red()) > 2
                    || std::abs(drawn.alpha() - expected.alpha()) > 2) {
                    ++differing;
                }
            }
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST(NotchViewTest, APieceRepaintedInsideTheIslandLooksAsTheWholeDrawing)
{
    NotchView view;
    view.resize(1134, 300);
    for (const IslandLook look : {kClosed, kAlert}) {
        view.setLook(look, NotchView::Motion::Immediate);
        const QImage whole = render(view);
        const QRect island = view.islandRect().toAlignedRect();
        // Well inside; inside but on the outline's top and bottom rows; across each side; into
        // each bottom corner's curve (as a live activity's level bars reach), inside it and
        // across it.
        const int rounding = int(look.bottomRadius);
        const int inset = int(look.topRadius) + rounding;
        const QRect pieces[] = {QRect(island.center(), QSize(24, 16)),
            QRect(island.center().x(), 0, 30, 8),
            QRect(island.center().x(), island.bottom() - 7, 30, 8), QRect(island.left(), 4, 30, 12),
            QRect(island.right() - 29, 4, 30, 12),
            QRect(island.right() - inset - 19, island.bottom() - 11, 23, 9),
            QRect(island.left() + inset - 3, island.bottom() - 11, 23, 9),
            QRect(island.right() - inset - 20, island.bottom() - 9, 30, 10),
            QRect(island.left() + int(look.topRadius), island.bottom() - 9, 30, 10),
            QRect(
                island.right() + 1 - inset, island.bottom() + 1 - rounding, rounding, rounding - 1),
            QRect(island.left() + int(look.topRadius), island.bottom() + 1 - rounding, rounding,
                rounding - 1)};
        for (const QRect &piece : pieces) {
            SCOPED_TRACE(piece.x());
            QImage drawn(view.size(), QImage::Format_ARGB32);
            drawn.fill(Qt::transparent);
            // Rendering with the piece's top-left as the offset and the piece as the source region
            // puts the repainted pixels at the same coordinates as in the whole grab.
            view.render(&drawn, piece.topLeft(), QRegion(piece));
            for (int y = piece.top(); y <= piece.bottom(); ++y) {
                for (int x = piece.left(); x <= piece.right(); ++x) {
                    // Exact equality: a repaint clipped to a small region must produce the same
                    // pixels as the whole drawing, and the test stops at the first that differs.
                    ASSERT_EQ(drawn.pixelColor(x, y), whole.pixelColor(x, y)) << x << "," << y;
                }
            }
        }
    }
}

/// Content that counts how often it is drawn.
class CountedPaints final : public QWidget
{
public:
    using QWidget::QWidget;
    // Counts calls to paintEvent, which draws nothing, so the count can be reset and checked
    // later.
    int paints = 0;

protected:
    void paintEvent(QPaintEvent *) override { ++paints; }
};

TEST(NotchViewTest, ContentInsideTheIslandIsNotDrawnAgainWhileOnlyTheShapeMoves)
{
    // The view sits in a real window that is shown, so paint events for the content arrive through
    // the event loop and can be counted.
    QWidget window;
    window.resize(1134, 300);
    auto *view = new NotchView(&window);
    view->setGeometry(window.rect());
    view->holdFramesForTesting();
    view->setLook(kAlert, NotchView::Motion::Immediate);
    // Well inside the smaller island, so neither its outline nor its shadow ever reaches it.
    auto *content = new CountedPaints;
    view->setContent(content, NotchView::Transition::None, QRect(400, 40, 300, 60));
    window.show();
    // Waits for the content's first paint so that later counting starts after the initial drawing.
    ASSERT_TRUE(waitFor([&] { return content->paints > 0; }));
    // Qualified so that the support helper taking a count is found; unqualified lookup would stop
    // at the local settle(NotchView &).
    brimlet::settle(100);

    // Reset after the initial paints, so any paint counted from here was caused by the shape
    // moving.
    content->paints = 0;
    view->setLook({760, 260, 12, 16, true});
    int frames = 0;
    while (view->isAnimating() && frames < 300) {
        view->advanceForTesting(kFrame);
        // Delivers any repaints queued by the frame, so an update that reached the content would
        // show in its count.
        QCoreApplication::processEvents();
        ++frames;
    }
    EXPECT_GT(frames, 10);
    EXPECT_EQ(content->paints, 0);
}

} // namespace
} // namespace brimlet
