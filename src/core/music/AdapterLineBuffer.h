#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// Splits the adapter's output into lines as chunks arrive.
///
/// Only the unfinished tail is kept between chunks, and never more than kMaxLineBytes of it: a
/// longer line is dropped up to its line feed, so a runaway writer cannot grow our memory.
class AdapterLineBuffer
{
public:
    static constexpr std::size_t kMaxLineBytes = 8 * 1024 * 1024;

    /// Complete lines in order, without their line feeds, invalid UTF-8 replaced by U+FFFD.
    /// Nothing is trimmed: a carriage return stays, an empty line gives an empty text.
    std::vector<std::string> append(std::string_view bytes);

private:
    std::string m_data;
    bool m_discarding = false;
};

/// \p bytes with every invalid UTF-8 sequence replaced by U+FFFD.
std::string sanitizedUtf8(std::string_view bytes);

} // namespace brimlet
