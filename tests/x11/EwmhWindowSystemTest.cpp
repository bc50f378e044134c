/*
 * Exercises the X11 window-system layer against a live X server: the EWMH tracker finding this
 * process's windows, activating them, listing their frames and layers in y-up coordinates and
 * calling arrangement-change handlers; the screen list turning a dock's top strut into a menu bar
 * height; and the pointer device reporting moves and presses. Each test builds its own
 * EwmhWindowSystem, QtScreenList or X11PointerDevice. Each test drives the server through Qt
 * widgets, raw xcb connections or the xprop and xdotool programs, and polls results with waitFor,
 * since the server's answers arrive later.
 */
#include "platform/shell/EwmhWindowSystem.h"
#include "platform/shell/QtScreenList.h"
#include "platform/shell/X11PointerDevice.h"

#include "support/QtEventLoop.h"

#include "X11TestSupport.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <thread>

#include <unistd.h>
#include <xcb/xcb.h>

namespace brimlet {
namespace {

// The test display's size; frames are compared in y-up coordinates, so a y is this height less the
// X11 distance from the top.
constexpr double kScreenWidth = 1280;
constexpr double kScreenHeight = 800;

// Sets property name on window by running xprop with the given format (for example "32a" for
// atoms, "32c" for cardinals); true only when xprop exits with status 0.
bool setProperty(WId window, const char *name, const char *format, const QString &value)
{
    return QProcess::execute(QStringLiteral("xprop"),
               {QStringLiteral("-id"), QString::number(window), QStringLiteral("-f"),
                   QString::fromLatin1(name), QString::fromLatin1(format), QStringLiteral("-set"),
                   QString::fromLatin1(name), value})
        == 0;
}

TEST(EwmhWindowSystemTest, FindsOurWindowActivatesItAndSeesItGoFullScreen)
{
    EwmhWindowSystem windows;
    ASSERT_TRUE(windows.isConnected());
    int arrangementChanges = 0;
    // The handler only counts calls; later waits read the counter and the full-screen step resets
    // it first.
    const Connection connection = windows.onArrangementChange([&] { ++arrangementChanges; });

    QWidget window;
    window.setWindowTitle(QStringLiteral("host"));
    window.setGeometry(100, 100, 300, 200);
    window.show();
    // The window is listed only after the server maps it, so the lookup is polled, not read once.
    ASSERT_TRUE(waitFor([&] { return windows.windowOf(getpid()).has_value(); }));
    const WindowId id = *windows.windowOf(getpid());
    // Neither pid 1 nor the invalid pid -5 owns a window of this test, so both give no value.
    EXPECT_FALSE(windows.windowOf(1).has_value());
    EXPECT_FALSE(windows.windowOf(-5).has_value());

    windows.activate(id);
    EXPECT_TRUE(waitFor([&] { return windows.activeProcess() == getpid(); }));
    EXPECT_TRUE(waitFor([&] { return arrangementChanges > 0; }));

    auto list = windows.onScreenWindows();
    ASSERT_FALSE(list.empty());
    EXPECT_TRUE(list.front().ownerIsSelf);
    EXPECT_EQ(list.front().layer, WindowFrame::kNormalLayer);
    // y up: a window 100 below the top of an 800-high screen, 200 high, starts at y = 500.
    EXPECT_EQ(list.front().frame.minY(), kScreenHeight - 100 - 200);

    arrangementChanges = 0;
    window.showFullScreen();
    EXPECT_TRUE(waitFor([&] {
        list = windows.onScreenWindows();
        // Full screen covers the whole 1280 × 800 display, so in y-up terms the frame starts at
        // 0,0.
        return !list.empty() && list.front().frame == Rect{0, 0, kScreenWidth, kScreenHeight};
    }));
    EXPECT_TRUE(waitFor([&] { return arrangementChanges > 0; }));

    window.hide();
    // Hiding unmaps the window, after which the process owns no listed window.
    EXPECT_TRUE(waitFor([&] { return !windows.windowOf(getpid()).has_value(); }));
}

TEST(EwmhWindowSystemTest, TheHostWindowOfAProgramWithSeveralIsItsTopmost)
{
    EwmhWindowSystem windows;
    ASSERT_TRUE(windows.isConnected());
    QWidget older;
    older.setWindowTitle(QStringLiteral("older"));
    older.setGeometry(100, 100, 300, 200);
    older.show();
    ASSERT_TRUE(waitFor([&] { return windows.windowOf(getpid()).has_value(); }));
    QWidget newer;
    newer.setWindowTitle(QStringLiteral("newer"));
    newer.setGeometry(200, 150, 300, 200);
    newer.show();
    // Qt's native id is turned straight into the WindowId the system takes.
    const auto idOf = [](const QWidget &window) { return WindowId(window.winId()); };
    // Whichever was raised last is the one a jump brings forward.
    for (const QWidget *raised : {&newer, &older, &newer}) {
        SCOPED_TRACE(raised->windowTitle().toStdString());
        windows.activate(idOf(*raised));
        EXPECT_TRUE(waitFor([&] { return windows.windowOf(getpid()) == idOf(*raised); }));
    }
}

TEST(EwmhWindowSystemTest, WatchesAWindowThatReusesTheIdOfAClosedOne)
{
    EwmhWindowSystem windows;
    ASSERT_TRUE(windows.isConnected());
    int arrangementChanges = 0;
    const Connection connection = windows.onArrangementChange([&] { ++arrangementChanges; });

    // A program that connects after one has left gets that one's ids from the server. A client
    // names its windows' ids itself, so one connection of our own plays both programs: its
    // second window takes the id of its first, closed one, however slowly the server frees ids.
    const auto xcb = std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)>(
        xcb_connect(nullptr, nullptr), &xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(xcb.get()), 0);
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(xcb.get())).data;
    // One id, generated once, names the windows of both passes of the loop.
    const xcb_window_t id = xcb_generate_id(xcb.get());
    for (const QString &title : {QStringLiteral("first"), QStringLiteral("second")}) {
        xcb_create_window(xcb.get(), XCB_COPY_FROM_PARENT, id, screen->root, 100, 100, 300, 200, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const QByteArray name = title.toUtf8();
        xcb_change_property(xcb.get(), XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING,
            8, static_cast<std::uint32_t>(name.size()), name.constData());
        xcb_map_window(xcb.get(), id);
        xcb_flush(xcb.get());
        ASSERT_TRUE(waitFor([&] { return windowNamed(title) == QString::number(id); }));
        // A short pause lets the system see each window before the next step.
        settle(300);
        if (title == QStringLiteral("first")) {
            // Destroying the first window frees the id for the loop's second pass.
            xcb_destroy_window(xcb.get(), id);
            xcb_flush(xcb.get());
            continue;
        }
        // A state change of the window alone, with no restacking, must still be seen.
        arrangementChanges = 0;
        // Sets the above state on the reused id through xprop: a property change with no
        // restacking.
        ASSERT_TRUE(setProperty(id, "_NET_WM_STATE", "32a", QStringLiteral("_NET_WM_STATE_ABOVE")));
        EXPECT_TRUE(waitFor([&] { return arrangementChanges > 0; }));
    }
}

TEST(EwmhWindowSystemTest, AChangeThatArrivesWhileItLooksAtTheStackingIsNotLeftUnseen)
{
    EwmhWindowSystem windows;
    ASSERT_TRUE(windows.isConnected());
    QWidget kept;
    kept.setGeometry(10, 10, 50, 20);
    kept.show();
    ASSERT_TRUE(waitFor([&] { return windows.windowOf(getpid()).has_value(); }));
    windows.keepAbove(*windows.windowOf(getpid()));

    xcb_connection_t *other = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(other), 0);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
    const xcb_window_t loose = xcb_generate_id(other);
    // Override-redirect keeps the window manager from managing this window, so mapping it changes
    // the stacking alone.
    const std::uint32_t overrideRedirect = 1;
    xcb_create_window(other, XCB_COPY_FROM_PARENT, loose, root, 0, 300, 40, 40, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT,
        &overrideRedirect);
    // sizeof name - 1 leaves the terminating null out of the atom name's length.
    const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(other, xcb_intern_atom(other, 0, sizeof name - 1, name), nullptr);
    ASSERT_NE(atom, nullptr);
    const xcb_atom_t active = atom->atom;
    std::free(atom);
    xcb_get_property_reply_t *current = xcb_get_property_reply(
        other, xcb_get_property(other, 0, root, active, XCB_ATOM_WINDOW, 0, 1), nullptr);
    ASSERT_NE(current, nullptr);
    // The current active window is read so it can be written back unchanged; a 4-byte value is one
    // 32-bit window id, anything else counts as none.
    const std::uint32_t activeWindow = xcb_get_property_value_length(current) == 4
        ? *static_cast<const std::uint32_t *>(xcb_get_property_value(current))
        : XCB_NONE;
    std::free(current);
    xcb_flush(other);
    // The pause lets earlier traffic settle before the handler is connected, so it cannot count
    // old events.
    settle(500);

    int arrangementChanges = 0;
    const Connection connection = windows.onArrangementChange([&] { ++arrangementChanges; });
    // With the server held, a window that appears makes the watcher look at the stacking and
    // wait for the answer; the active window is announced before that answer comes.
    std::thread held([&] {
        // While this connection holds the grab, the server serves no other client, so the
        // tracker's requests wait through the one-second sleep.
        xcb_grab_server(other);
        xcb_map_window(other, loose);
        xcb_flush(other);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        xcb_change_property(
            other, XCB_PROP_MODE_REPLACE, root, active, XCB_ATOM_WINDOW, 32, 1, &activeWindow);
        xcb_ungrab_server(other);
        xcb_flush(other);
    });
    // The wait runs on this thread while the other holds the grab; join follows so the event loop
    // keeps turning meanwhile.
    const bool seen = waitFor([&] { return arrangementChanges > 0; });
    held.join();
    EXPECT_TRUE(seen);
    // Closing the connection at the end also takes away the loose window.
    xcb_disconnect(other);
}

TEST(EwmhWindowSystemTest, TopPanelStrutBecomesTheScreensMenuBarHeight)
{
    EwmhWindowSystem windows;
    QtScreenList screens(windows);
    int changes = 0;
    const Connection connection = screens.onChange([&] { ++changes; });
    // The test display has one full-size screen and no panel yet, so the menu bar height starts at
    // 0.
    ASSERT_EQ(screens.screens().size(), 1u);
    EXPECT_EQ(screens.screens()[0].frame, (Rect{0, 0, kScreenWidth, kScreenHeight}));
    EXPECT_EQ(screens.screens()[0].menuBarHeight, 0);

    QWidget panel;
    panel.setGeometry(0, 0, int(kScreenWidth), 30);
    // winId creates the native window so its type can be set before show, when the window manager
    // first reads it.
    panel.winId();
    ASSERT_TRUE(setProperty(
        panel.winId(), "_NET_WM_WINDOW_TYPE", "32a", QStringLiteral("_NET_WM_WINDOW_TYPE_DOCK")));
    panel.show();
    ASSERT_TRUE(setProperty(panel.winId(), "_NET_WM_STRUT_PARTIAL", "32c",
        QStringLiteral("0,0,30,0,0,0,0,0,0,1279,0,0")));
    EXPECT_TRUE(waitFor([&] { return screens.screens()[0].menuBarHeight == 30; }));
    EXPECT_TRUE(waitFor([&] { return changes > 0; }));

    // The panel shows in the window list on the status layer.
    const auto list = windows.onScreenWindows();
    const bool panelListed = std::any_of(list.begin(), list.end(), [](const WindowFrame &frame) {
        // In y-up terms a frame whose top edge equals the screen height of 800 touches the top of
        // the screen.
        return frame.layer == WindowFrame::kStatusLayer && frame.frame.maxY() == kScreenHeight;
    });
    EXPECT_TRUE(panelListed);
}

TEST(X11PointerDeviceTest, ReportsMovesPressesAndHeldButtonsFromAnywhere)
{
    X11PointerDevice pointer;
    ASSERT_TRUE(pointer.isListening());
    int moves = 0;
    std::vector<Point> presses;
    const Connection moveConnection = pointer.onMove([&] { ++moves; });
    const Connection pressConnection =
        pointer.onButtonPress([&](Point at) { presses.push_back(at); });

    ASSERT_TRUE(movePointer(200, 150));
    EXPECT_TRUE(waitFor([&] { return moves > 0; }));
    // X11 y 150 becomes 800 - 150 = 650 in the device's y-up points.
    EXPECT_EQ(pointer.position(), (Point{200, kScreenHeight - 150}));

    ASSERT_TRUE(xdotool({QStringLiteral("mousedown"), QStringLiteral("1")}));
    EXPECT_TRUE(waitFor([&] { return !presses.empty(); }));
    EXPECT_TRUE(pointer.isAnyButtonDown());
    ASSERT_TRUE(xdotool({QStringLiteral("mouseup"), QStringLiteral("1")}));
    EXPECT_TRUE(waitFor([&] { return !pointer.isAnyButtonDown(); }));
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_EQ(presses[0], (Point{200, kScreenHeight - 150}));

    // Wheel clicks are no presses.
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("4")}));
    // Button 4 is a wheel step in X11; after the pause the count must still be 1.
    settle(200);
    EXPECT_EQ(presses.size(), 1u);
}

} // namespace
} // namespace brimlet
