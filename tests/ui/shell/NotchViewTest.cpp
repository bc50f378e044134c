#include "ui/shell/NotchView.h"

#include <QImage>
#include <QLabel>
#include <QPointer>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

constexpr Seconds kFrame{1.0 / 60};
constexpr IslandLook kClosed{212, 32, 6, 8, false};
constexpr IslandLook kAlert{520, 136, 10, 14, true};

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
    return view.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST(NotchViewTest, DrawsTheIslandAtTheTopCentreAndNothingElse)
{
    NotchView view;
    view.resize(1134, 300);
    view.setLook(kClosed, NotchView::Motion::Immediate);
    EXPECT_EQ(view.islandRect(), QRectF(461, 0, 212, 32));
    const QImage image = render(view);
    EXPECT_EQ(image.pixelColor(567, 16), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(567, 40).alpha(), 0); // below the island
    EXPECT_EQ(image.pixelColor(455, 10).alpha(), 0); // beside it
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

    view.setLook(kAlert);
    EXPECT_TRUE(view.isAnimating());
    for (int frame = 0; frame < 6; ++frame) {
        view.advanceForTesting(kFrame);
    }
    const IslandLook midway = view.shownLook();
    EXPECT_GT(midway.width, kClosed.width);
    EXPECT_LT(midway.width, kAlert.width);

    view.setLook(kClosed); // the alert ended before the island finished dropping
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

    QPointer<QLabel> leaving(first);
    auto *second = new QLabel(QStringLiteral("second"));
    view.setContent(second, NotchView::Transition::SlideAndFade, QRect(305, 32, 520, 100));
    view.advanceForTesting(kFrame);
    EXPECT_FALSE(leaving.isNull());
    EXPECT_LT(second->geometry().top(), 32); // slides down into place
    ASSERT_GT(settle(view), 0);
    EXPECT_TRUE(leaving.isNull());
    EXPECT_EQ(second->geometry(), QRect(305, 32, 520, 100));
    EXPECT_EQ(view.content(), second);

    view.setContent(nullptr, NotchView::Transition::None, {});
    ASSERT_GT(settle(view), 0);
    EXPECT_EQ(view.content(), nullptr);
}

} // namespace
} // namespace brimlet
