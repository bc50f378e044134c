#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace brimlet {

/// Processes Qt events until \p condition holds or \p milliseconds pass; true when it held.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = 15000);
/// Lets Qt handle events for \p milliseconds (for "nothing happens" checks).
void pumpEvents(int milliseconds);
/// Runs xdotool with \p arguments and waits for it; true when it succeeded.
bool xdotool(const QStringList &arguments);
/// Moves the pointer to (\p x, \p y) (y down) as a mouse would: a plain warp makes no device
/// motion, so it ends with a nudge there and back.
bool movePointer(int x, int y);

} // namespace brimlet
