/*
 * Tests that a NotchPanel's help texts (tooltips) appear on hover without the panel ever becoming
 * the active window, and that they are drawn in the island's style. showWithHelpText places the
 * panel, gives it a child key carrying the help text, sets its input region and waits for it to be
 * exposed. Each test then moves the real pointer over that key and polls until the tooltip shows.
 */
#include "ui/shell/NotchPanel.h"

#include "X11TestSupport.h"
#include "platform/shell/EwmhWindowSystem.h"
#include "support/QtEventLoop.h"
#include "ui/controls/BrimletStyle.h"

#include <QApplication>
#include <QScreen>

#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

#include <algorithm>

namespace brimlet {
namespace {

/// Shows \p panel over the middle of the screen's top 200 points, taking the pointer there, with
/// a key whose help text is \p helpText.
::testing::AssertionResult showWithHelpText(NotchPanel &panel, const QString &helpText)
{
    // The key sits at panel x 100–300 and y 50–150, so its centre falls on screen point (640,
    // 100).
    panel.setGeometry(440, 0, 400, 200);
    auto *key = new QWidget(&panel);
    key->setGeometry(100, 50, 200, 100);
    key->setToolTip(helpText);
    panel.show();
    // The whole panel takes the pointer (y up: the 800-point screen's top 200 points).
    panel.setInputRegion({Rect{440, 600, 400, 200}});
    // Without waiting for exposure, the pointer could be moved before the window exists, and no
    // hover would reach the key.
    if (!waitFor([&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); })) {
        return ::testing::AssertionFailure() << "the panel never showed";
    }
    return ::testing::AssertionSuccess();
}

TEST(NotchPanelTest, HelpTextsShowThoughThePanelNeverTakesTheFocus)
{
    EwmhWindowSystem windows;
    NotchPanel panel(windows, IslandContents{});
    ASSERT_TRUE(showWithHelpText(panel, QStringLiteral("Answer in the terminal")));
    // This must hold before hovering, or the final focus check would prove nothing about the
    // tooltip.
    ASSERT_FALSE(panel.isActiveWindow());

    ASSERT_TRUE(movePointer(640, 100));
    EXPECT_TRUE(waitFor([] {
        return QToolTip::isVisible()
            && QToolTip::text() == QStringLiteral("Answer in the terminal");
    }));
    EXPECT_FALSE(panel.isActiveWindow());
}

/// The help text showing on the screen, if one does.
QWidget *shownHelpText()
{
    // Tooltips are their own top-level windows of type Qt::ToolTip, so this returns the first
    // visible one, or null if none is shown.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->windowType() == Qt::ToolTip && window->isVisible()) {
            return window;
        }
    }
    return nullptr;
}

TEST(NotchPanelTest, HelpTextsAreDrawnLikeTheIsland)
{
    EwmhWindowSystem windows;
    NotchPanel panel(windows, IslandContents{});
    ASSERT_TRUE(showWithHelpText(panel, QStringLiteral("Scroll to change the tempo")));
    // (600, 90) lies inside the key, which spans x 540–740 and y 50–150 on screen.
    ASSERT_TRUE(movePointer(600, 90));
    ASSERT_TRUE(
        waitFor([] { return shownHelpText() && shownHelpText()->windowHandle()->isExposed(); }));
    QWidget *tip = shownHelpText();
    EXPECT_EQ(tip->font().family(), BrimletStyle::monospacedFont(11, QFont::DemiBold).family());

    // As the screen shows it: a black box edged with the island's hairline, the text in the
    // island's white.
    const auto lightness = [](const QColor &colour) { return colour.lightness(); };
    QImage picture;
    // Polls for up to 5000 ms, because the tooltip can be exposed before it is painted.
    const bool drawn = waitFor(
        [&] {
            picture = QGuiApplication::primaryScreen()
                          ->grabWindow(0, tip->x(), tip->y(), tip->width(), tip->height())
                          .toImage();
            return !picture.isNull() && lightness(picture.pixelColor(2, 2)) < 8;
        },
        5000);
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(drawn) << "inside the edge: " << picture.pixelColor(2, 2).name().toStdString();
    // Samples the middle pixel of each outer edge, which must be a dim, near-grey hairline with
    // lightness between 12 and 32.
    const int middle = picture.height() / 2;
    for (const QPoint edge : {QPoint(0, middle), QPoint(picture.width() - 1, middle),
             QPoint(picture.width() / 2, 0), QPoint(picture.width() / 2, picture.height() - 1)}) {
        const QColor colour = picture.pixelColor(edge);
        EXPECT_GE(lightness(colour), 12) << edge.x() << "," << edge.y();
        EXPECT_LE(lightness(colour), 32) << edge.x() << "," << edge.y();
        EXPECT_LT(colour.hslSaturation(), 20) << colour.name().toStdString();
    }
    int dark = 0;
    int bright = 0;
    for (int y = 1; y < picture.height() - 1; ++y) {
        for (int x = 1; x < picture.width() - 1; ++x) {
            const QColor colour = picture.pixelColor(x, y);
            dark += lightness(colour) < 8 ? 1 : 0;
            bright += lightness(colour) > 200 && colour.hslSaturation() < 20 ? 1 : 0;
        }
    }
    // More than half of the interior must be near black, and more than 10 pixels must be
    // near-white, which shows that text was drawn.
    EXPECT_GT(dark, (picture.width() - 2) * (picture.height() - 2) / 2);
    EXPECT_GT(bright, 10);
}

} // namespace
} // namespace brimlet
