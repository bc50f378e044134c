#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

class SettingsStore;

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
/// The accent stored in \p settings; lime when none is stored or the stored text is no accent.
Accent stored(const SettingsStore &settings);
} // namespace accent

} // namespace brimlet
