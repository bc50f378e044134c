/*
 * Reaches Qt's own xcb connection when Qt runs on X11, and interns atoms on any given connection.
 */
#include "platform/shell/QtX11Connection.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

namespace brimlet::QtX11Connection {

xcb_connection_t *connection()
{
    // qGuiApp is null before the application object exists, which gives null as well.
    if (!qGuiApp || QGuiApplication::platformName() != QStringLiteral("xcb")) {
        return nullptr;
    }
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

std::uint32_t atom(xcb_connection_t *connection, std::string_view name)
{
    // only_if_exists is 0, so the server creates a missing atom; the call blocks for the round
    // trip.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection,
        xcb_intern_atom(connection, 0, std::uint16_t(name.size()), name.data()), nullptr);
    const xcb_atom_t result = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return result;
}

} // namespace brimlet::QtX11Connection
