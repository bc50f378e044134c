/*
 * Tests the menu bar item built over an UpdaterModel: the order, text and shortcuts of its menu
 * entries, the signals its actions emit, how its icon contrasts with light and dark trays, and how
 * the update entry follows the updater. Each test builds an updater, then a model over it, then
 * the item over the model; declaring them in that order destroys them in reverse, so the item goes
 * first. One test uses the platform AppUpdater and another uses SwitchableUpdater, whose flag and
 * change signal the test drives by hand.
 */
#include "ui/shell/MenuBarItem.h"

#include "core/updates/UpdaterModel.h"
#include "platform/updates/AppUpdater.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>

namespace brimlet {
namespace {

// Updater double: whether it can check is a flag the test flips, and checkForUpdates only counts
// calls so a trigger can be seen.
class SwitchableUpdater final : public Updating
{
public:
    bool canCheckForUpdates() const override { return canCheck; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override {}
    void checkForUpdates() override { ++checks; }

    // Changing canCheck alone notifies no one; the test also emits onCanCheckForUpdatesChange so
    // the model and the menu item pick up the new value.
    bool canCheck = true;
    int checks = 0;
};

TEST(MenuBarItemTest, OffersSettingsUpdatesAndQuitInThatOrder)
{
    AppUpdater updater;
    UpdaterModel model(updater);
    MenuBarItem item(model);
    QStringList texts;
    // Separators become "-" so the comparison checks both the order of the entries and where the
    // separator sits.
    for (const QAction *action : item.menu()->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(texts,
        (QStringList{QStringLiteral("Settings…"), QStringLiteral("Check for Updates…"),
            QStringLiteral("-"), QStringLiteral("Quit Brimlet")}));
    EXPECT_EQ(item.settingsAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_EQ(item.quitAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));

    // No updater can check on Linux: the item stays greyed out and says why.
    EXPECT_FALSE(item.checkForUpdatesAction()->isEnabled());
    EXPECT_FALSE(item.checkForUpdatesAction()->toolTip().isEmpty());

    int quits = 0;
    int settings = 0;
    // The lambdas use the item as their context object, so the connections end when the item is
    // destroyed and never touch the counters afterwards.
    QObject::connect(&item, &MenuBarItem::quitRequested, &item, [&] { ++quits; });
    QObject::connect(&item, &MenuBarItem::settingsRequested, &item, [&] { ++settings; });
    item.quitAction()->trigger();
    item.settingsAction()->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(settings, 1);
}

TEST(MenuBarItemTest, IconStandsOutOnLightAndDarkTrays)
{
    // Three icon sides, each over two light and two dark tray colours, for twelve cases.
    for (const int side : {16, 22, 32}) {
        for (const QColor tray :
            {QColor(Qt::white), QColor(235, 235, 235), QColor(Qt::black), QColor(40, 40, 40)}) {
            SCOPED_TRACE(testing::Message() << side << " on " << tray.name().toStdString());
            // An opaque RGB32 image filled with the tray colour, so the icon's transparent parts
            // blend with the tray as they would in the menu bar.
            QImage image(side, side, QImage::Format_RGB32);
            image.fill(tray);
            QPainter painter(&image);
            painter.drawPixmap(0, 0, MenuBarItem::iconPicture(side));
            painter.end();
            // At least a fifth of the icon differs clearly from the tray behind it.
            int standingOut = 0;
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x) {
                    // QColor lightness runs from 0 to 255, so over a white tray (255) a pixel
                    // counts only if its lightness is below 155.
                    if (std::abs(image.pixelColor(x, y).lightness() - tray.lightness()) > 100) {
                        ++standingOut;
                    }
                }
            }
            // For side 16 this is 256 / 5 = 51 in integer division, so at least 52 of the 256
            // pixels must stand out.
            EXPECT_GT(standingOut, side * side / 5);
        }
    }
}

TEST(MenuBarItemTest, CheckForUpdatesFollowsTheUpdaterWithoutReopening)
{
    SwitchableUpdater updater;
    UpdaterModel model(updater);
    MenuBarItem item(model);
    EXPECT_TRUE(item.checkForUpdatesAction()->isEnabled());
    item.checkForUpdatesAction()->trigger();
    EXPECT_EQ(updater.checks, 1);

    // The flag is set before the signal, so anything that asks the updater again while handling
    // the signal gets the new value.
    updater.canCheck = false;
    updater.onCanCheckForUpdatesChange.emit(false);
    EXPECT_FALSE(item.checkForUpdatesAction()->isEnabled());
    updater.canCheck = true;
    updater.onCanCheckForUpdatesChange.emit(true);
    EXPECT_TRUE(item.checkForUpdatesAction()->isEnabled());
}

} // namespace
} // namespace brimlet
