#pragma once

#include <string>
#include <string_view>

namespace brimlet {

/// True when \p text is well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool isValidUtf8(std::string_view text);

/// \p text with each ill-formed sequence replaced by U+FFFD; well-formed text comes back as it is.
std::string repairedUtf8(std::string_view text);

} // namespace brimlet
