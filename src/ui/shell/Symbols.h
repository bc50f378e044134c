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

} // namespace Symbols

} // namespace brimlet
