#include "core/text/Utf8.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace brimlet {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

/// The index of the first byte at or after \p index that is not ASCII. Most of the text we check
/// is ASCII, so it is stepped over eight bytes at a time.
std::size_t skipAscii(std::string_view text, std::size_t index)
{
    while (index + 8 <= text.size()) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + index, sizeof word);
        if (word & 0x8080808080808080ULL) {
            break;
        }
        index += 8;
    }
    while (index < text.size() && static_cast<unsigned char>(text[index]) < 0x80) {
        ++index;
    }
    return index;
}

/// Decodes the sequence at \p offset, moving \p offset past it; negative when it is ill-formed.
UChar32 nextScalar(std::string_view text, std::size_t &offset)
{
    // ICU counts in 32 bits: decode within a window that fits, as a sequence is at most 4 bytes.
    const auto *bytes = reinterpret_cast<const std::uint8_t *>(text.data() + offset);
    const auto length = static_cast<std::int32_t>(std::min<std::size_t>(text.size() - offset, 4));
    std::int32_t consumed = 0;
    UChar32 scalar = 0;
    U8_NEXT(bytes, consumed, length, scalar);
    offset += static_cast<std::size_t>(consumed);
    return scalar;
}

} // namespace

bool isValidUtf8(std::string_view text)
{
    std::size_t offset = skipAscii(text, 0);
    while (offset < text.size()) {
        if (nextScalar(text, offset) < 0) {
            return false;
        }
        offset = skipAscii(text, offset);
    }
    return true;
}

std::string repairedUtf8(std::string_view text)
{
    std::string result;
    result.reserve(text.size() + 16);
    std::size_t offset = 0;
    while (offset < text.size()) {
        const std::size_t start = offset;
        if (nextScalar(text, offset) < 0) {
            result += kReplacement;
        } else {
            result.append(text.substr(start, offset - start));
        }
    }
    return result;
}

} // namespace brimlet
