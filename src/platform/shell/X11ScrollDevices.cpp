#include "platform/shell/X11ScrollDevices.h"

#include "platform/shell/QtX11Connection.h"

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdint>
#include <cstdlib>

namespace brimlet::X11ScrollDevices {

bool hasNaturalScrolling(int deviceId)
{
    xcb_connection_t *connection = QtX11Connection::connection();
    if (!connection || deviceId <= 0 || deviceId > 0xffff) {
        return false;
    }
    static const xcb_atom_t property =
        QtX11Connection::atom(connection, "libinput Natural Scrolling Enabled");
    if (property == XCB_ATOM_NONE) {
        return false;
    }
    // Asked at every event, not kept: the user may switch it at any time, and one small
    // round trip per scroll event costs nothing anyone notices.
    auto *reply = xcb_input_xi_get_property_reply(connection,
        xcb_input_xi_get_property(
            connection, xcb_input_device_id_t(deviceId), 0, property, XCB_ATOM_ANY, 0, 1),
        nullptr);
    if (!reply) {
        return false;
    }
    const auto *values = static_cast<const std::uint8_t *>(xcb_input_xi_get_property_items(reply));
    const bool natural = reply->format == XCB_INPUT_PROPERTY_FORMAT_8_BITS && reply->num_items >= 1
        && values[0] == 1;
    std::free(reply);
    return natural;
}

} // namespace brimlet::X11ScrollDevices
