#include "platform/shell/X11PanelWindow.h"

#include "platform/shell/QtX11Connection.h"

#include <xcb/shape.h>
#include <xcb/xcb.h>

#include <algorithm>

namespace brimlet::X11PanelWindow {
namespace {

std::vector<xcb_rectangle_t> toX11(const std::vector<QRect> &rects)
{
    std::vector<xcb_rectangle_t> result;
    result.reserve(rects.size());
    for (const QRect &rect : rects) {
        if (rect.isEmpty()) {
            continue;
        }
        const auto clampCoordinate = [](int value) {
            return std::int16_t(std::clamp(value, -32768, 32767));
        };
        const auto clampLength = [](int value) {
            return std::uint16_t(std::clamp(value, 0, 65535));
        };
        result.push_back({clampCoordinate(rect.x()), clampCoordinate(rect.y()),
            clampLength(rect.width()), clampLength(rect.height())});
    }
    return result;
}

void setShape(xcb_shape_kind_t kind, std::uint32_t window, const std::vector<QRect> &rects)
{
    xcb_connection_t *connection = QtX11Connection::connection();
    if (!connection || window == 0) {
        return;
    }
    const auto x11Rects = toX11(rects);
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, kind, XCB_CLIP_ORDERING_UNSORTED, window, 0,
        0, std::uint32_t(x11Rects.size()), x11Rects.data());
    xcb_flush(connection);
}

} // namespace

bool isAvailable()
{
    return QtX11Connection::connection() != nullptr;
}

void setInputRegion(std::uint32_t window, const std::vector<QRect> &rects)
{
    setShape(XCB_SHAPE_SK_INPUT, window, rects);
}

void setBoundingRegion(std::uint32_t window, const std::vector<QRect> &rects)
{
    setShape(XCB_SHAPE_SK_BOUNDING, window, rects);
}

void clearBoundingRegion(std::uint32_t window)
{
    xcb_connection_t *connection = QtX11Connection::connection();
    if (!connection || window == 0) {
        return;
    }
    xcb_shape_mask(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, window, 0, 0, XCB_NONE);
    xcb_flush(connection);
}

void refuseCompositorShadow(std::uint32_t window)
{
    xcb_connection_t *connection = QtX11Connection::connection();
    if (!connection || window == 0) {
        return;
    }
    // Compositors shadow a window by its type. The desktop type is the one that every common
    // configuration leaves unshadowed (docks, for one, are shadowed by default), and it also
    // spares the window the dimming and blurring that some give to windows without focus. The
    // window is override-redirect, so no window manager places or stacks it by this type.
    const xcb_atom_t type = QtX11Connection::atom(connection, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t desktop = QtX11Connection::atom(connection, "_NET_WM_WINDOW_TYPE_DESKTOP");
    if (type == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE) {
        return;
    }
    xcb_change_property(
        connection, XCB_PROP_MODE_REPLACE, window, type, XCB_ATOM_ATOM, 32, 1, &desktop);
    xcb_flush(connection);
}

} // namespace brimlet::X11PanelWindow
