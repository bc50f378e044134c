#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// Counting and cutting UTF-8 text by user-perceived characters (extended grapheme clusters), so
/// that an emoji sequence or a letter with its accents counts once.
class Graphemes
{
public:
    Graphemes() = delete;

    /// Invalid UTF-8 counts one character per malformed sequence.
    static std::size_t count(std::string_view text);
    /// The first \p limit characters of \p text (all of it when it is shorter).
    static std::string prefix(std::string_view text, std::size_t limit);
    /// Every character of \p text, in order, as views into it.
    static std::vector<std::string_view> split(std::string_view text);
};

} // namespace brimlet
