/*
 * Probes the display named by $DISPLAY by opening a throwaway connection and closing it at once.
 */
#include "platform/shell/X11Display.h"

#include <xcb/xcb.h>

namespace brimlet {

bool canConnectToX11Display()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    const bool connected = connection && xcb_connection_has_error(connection) == 0;
    // xcb_connect returns a connection in an error state rather than failing outright, and that
    // object still has to be disconnected.
    if (connection) {
        xcb_disconnect(connection);
    }
    return connected;
}

} // namespace brimlet
