#pragma once

#include <cstdint>
#include <string_view>

struct xcb_connection_t;

namespace brimlet::QtX11Connection {

/// Qt's own connection to the X server; null when Qt runs on another platform.
xcb_connection_t *connection();

/// The atom of \p name, made when missing; 0 when the server does not answer.
std::uint32_t atom(xcb_connection_t *connection, std::string_view name);

} // namespace brimlet::QtX11Connection
