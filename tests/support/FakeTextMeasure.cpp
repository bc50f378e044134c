#include "support/FakeTextMeasure.h"

namespace brimlet {

double FakeTextMeasure::width(std::string_view text, const FontSpec &font) const
{
    std::size_t codePoints = 0;
    for (const char byte : text) {
        if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) {
            ++codePoints;
        }
    }
    return static_cast<double>(codePoints) * font.pointSize * 0.6;
}

} // namespace brimlet
