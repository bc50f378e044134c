#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

/// The accent colour the user picks for the island.
enum class Accent { Lime, Cyan, Amber, White };

namespace accent {
inline constexpr std::array<Accent, 4> allCases = {
    Accent::Lime, Accent::Cyan, Accent::Amber, Accent::White};
/// "lime", "cyan", "amber" or "white".
std::string_view rawValue(Accent accent);
/// Exact match only: "Lime" is no accent.
std::optional<Accent> fromRawValue(std::string_view text);
/// The raw value with a capital first letter.
std::string displayName(Accent accent);
} // namespace accent

} // namespace brimlet
