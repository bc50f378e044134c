#include "ui/shell/NotchPanel.h"

#include "X11TestSupport.h"
#include "platform/shell/EwmhWindowSystem.h"
#include "support/QtEventLoop.h"

#include <QToolTip>
#include <QWindow>

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(NotchPanelTest, HelpTextsShowThoughThePanelNeverTakesTheFocus)
{
    EwmhWindowSystem windows;
    NotchPanel panel(windows, IslandContents{});
    panel.setGeometry(440, 0, 400, 200);
    auto *key = new QWidget(&panel);
    key->setGeometry(100, 50, 200, 100);
    key->setToolTip(QStringLiteral("Answer in the terminal"));
    panel.show();
    // The whole panel takes the pointer (y up: the 800-point screen's top 200 points).
    panel.setInputRegion({Rect{440, 600, 400, 200}});
    ASSERT_TRUE(waitFor([&] { return panel.windowHandle() && panel.windowHandle()->isExposed(); }));
    ASSERT_FALSE(panel.isActiveWindow());

    ASSERT_TRUE(movePointer(640, 100));
    EXPECT_TRUE(waitFor([] {
        return QToolTip::isVisible()
            && QToolTip::text() == QStringLiteral("Answer in the terminal");
    }));
    EXPECT_FALSE(panel.isActiveWindow());
}

} // namespace
} // namespace brimlet
