#pragma once

#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>

#include <optional>

namespace brimlet {

/// Runs xdotool with \p arguments and waits for it; true when it succeeded.
bool xdotool(const QStringList &arguments);
/// Moves the pointer to (\p x, \p y) (y down) as a mouse would: a plain warp makes no device
/// motion, so it ends with a nudge there and back.
bool movePointer(int x, int y);

/// The id of the first window titled \p title, from any program; none when there is none.
std::optional<QString> windowNamed(const QString &title);

/// The whole virtual screen as it is shown now.
QImage screenImage();
bool isBlack(const QColor &color);
/// Rows of black from the top of the screen at column \p x.
int islandDepth(int x);
/// A column of the 1280-point screen that the open island keeps black from top to bottom with
/// the default rack: the gap between the first page's first two widgets. The widgets themselves
/// draw across the centre.
inline constexpr int kOpenIslandBlackColumn = 535;
/// Width of the black run through column \p x at row \p y; 0 when that pixel is not black.
int islandWidthAt(int x, int y);

} // namespace brimlet
