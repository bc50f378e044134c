#include "X11TestSupport.h"
#include "support/QtEventLoop.h"
#include "ui/controls/ScrollWheelCatcher.h"

#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace brimlet {
namespace {

/// Sets libinput's natural-scrolling property on every pointer device of the server, as the
/// driver does when the user switches it on; the server's own devices take it like any other.
bool setNaturalScrolling(bool on)
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        return false;
    }
    constexpr std::string_view name = "libinput Natural Scrolling Enabled";
    auto *atom = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.data()), nullptr);
    auto *devices = xcb_input_xi_query_device_reply(
        connection, xcb_input_xi_query_device(connection, XCB_INPUT_DEVICE_ALL), nullptr);
    int changed = 0;
    if (atom && devices) {
        for (auto it = xcb_input_xi_query_device_infos_iterator(devices); it.rem;
             xcb_input_xi_device_info_next(&it)) {
            if (it.data->type != XCB_INPUT_DEVICE_TYPE_SLAVE_POINTER) {
                continue;
            }
            // The request carries its items padded to four bytes.
            const std::uint8_t value[4] = {std::uint8_t(on ? 1 : 0)};
            xcb_input_xi_change_property(connection, it.data->deviceid, XCB_PROP_MODE_REPLACE,
                XCB_INPUT_PROPERTY_FORMAT_8_BITS, atom->atom, XCB_ATOM_INTEGER, 1, value);
            ++changed;
        }
    }
    std::free(atom);
    std::free(devices);
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    xcb_disconnect(connection);
    return changed > 0;
}

TEST(ScrollingTest, NaturalScrollingGivesTheSameStepsForTheSameFingerMovement)
{
    ScrollWheelCatcher catcher;
    std::vector<int> steps;
    catcher.setOnSteps([&](int count) { steps.push_back(count); });
    catcher.setGeometry(300, 300, 200, 100);
    catcher.show();
    ASSERT_TRUE(
        waitFor([&] { return catcher.windowHandle() && catcher.windowHandle()->isExposed(); }));
    ASSERT_TRUE(movePointer(400, 350));

    // Fingers moving up: with natural scrolling off the device scrolls up; with it on, the
    // driver turns the same movement into scrolling down.
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("4")}));
    ASSERT_TRUE(waitFor([&] { return steps.size() == 1; }));
    ASSERT_TRUE(setNaturalScrolling(true));
    ASSERT_TRUE(xdotool({QStringLiteral("click"), QStringLiteral("5")}));
    ASSERT_TRUE(waitFor([&] { return steps.size() == 2; }));
    ASSERT_TRUE(setNaturalScrolling(false));
    EXPECT_EQ(steps, (std::vector<int>{1, 1}));
}

} // namespace
} // namespace brimlet
