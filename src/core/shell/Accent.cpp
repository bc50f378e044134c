/*
 * Converts accent colours between the enum, the stored text and the display name, and reads the
 * user's accent from the settings store.
 */
#include "core/shell/Accent.h"

#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"

namespace brimlet::accent {

std::string_view rawValue(Accent accent)
{
    switch (accent) {
    case Accent::Lime:
        return "lime";
    case Accent::Cyan:
        return "cyan";
    case Accent::Amber:
        return "amber";
    case Accent::White:
        return "white";
    }
    return "lime";
}

std::optional<Accent> fromRawValue(std::string_view text)
{
    for (const Accent candidate : allCases) {
        if (rawValue(candidate) == text) {
            return candidate;
        }
    }
    return std::nullopt;
}

std::string displayName(Accent accent)
{
    std::string name(rawValue(accent));
    // Capitalises by ASCII offset, which relies on every raw value starting with a lowercase
    // letter: "amber" becomes "Amber".
    name[0] = static_cast<char>(name[0] - 'a' + 'A');
    return name;
}

Accent stored(const SettingsStore &settings)
{
    // A missing setting and an unknown text, "Lime" included, both end in Lime.
    return fromRawValue(settings.textValue(SettingsKeys::accent).value_or(""))
        .value_or(Accent::Lime);
}

} // namespace brimlet::accent
