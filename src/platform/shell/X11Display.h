#pragma once

namespace brimlet {

/// Whether an X11 display can be reached ($DISPLAY set and accepting us).
bool canConnectToX11Display();

} // namespace brimlet
