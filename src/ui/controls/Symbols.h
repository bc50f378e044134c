#pragma once

#include <QFont>
#include <QString>

#include <string_view>

namespace brimlet {

/// The design's symbol names drawn with glyphs of the Material Icons font.
namespace Symbols {

/// The glyph for a symbol name; empty for a name the table does not know.
QString glyph(std::string_view name);
/// The symbol font at \p size points.
QFont font(double size);
/// The monospaced font for text that holds marks the monospaced font may lack ("\u273B", "\u2014",
/// "\u00B7"): DejaVu, which Debian installs with its font configuration, draws those.
QFont textFont(double size, QFont::Weight weight);

} // namespace Symbols

} // namespace brimlet
