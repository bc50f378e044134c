#include "ui/controls/Symbols.h"

#include "ui/controls/BrimletStyle.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace brimlet::Symbols {
namespace {

// Design name, then the Material Icons code point that draws the same idea.
constexpr std::array<std::pair<std::string_view, char16_t>, 15> kGlyphs = {{
    {"rectangle.topthird.inset.filled", 0xe069}, // web_asset: a window with a filled top band
    {"music.note", 0xe405}, {"play.fill", 0xe037}, {"pause.fill", 0xe034}, {"forward.fill", 0xe01f},
    {"backward.fill", 0xe020}, {"infinity", 0xeb3d}, // all_inclusive
    {"cup.and.saucer", 0xefef}, {"cup.and.saucer.fill", 0xefef},
    {"line.3.horizontal", 0xe25d}, // drag_handle
    {"eject.fill", 0xe8fb}, {"gearshape", 0xe8b8}, // settings
    {"timer", 0xe425}, {"metronome", 0xe01b}, // av_timer: a dial with ticks
    {"sparkle", 0xe65f}, // auto_awesome
}};

} // namespace

QString glyph(std::string_view name)
{
    for (const auto &[symbol, codePoint] : kGlyphs) {
        if (symbol == name) {
            return QString(QChar(codePoint));
        }
    }
    return {};
}

QFont font(double size)
{
    QFont symbols(QStringLiteral("Material Icons"));
    symbols.setPixelSize(std::max(1, int(std::lround(size))));
    return symbols;
}

QFont textFont(double size, QFont::Weight weight)
{
    QFont text = BrimletStyle::monospacedFont(size, weight);
    text.setFamilies(
        {text.family(), QStringLiteral("DejaVu Sans Mono"), QStringLiteral("DejaVu Sans")});
    return text;
}

} // namespace brimlet::Symbols
