#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

/// Beats per bar over a note value. The unit is shown and stored but never changes timing: one
/// beat is always one tempo beat.
struct TimeSignature {
    int beats = 4;
    int unit = 4;

    /// The signatures offered, in order: 2/4, 3/4, 4/4, 5/4, 6/8, 7/8.
    static const std::array<TimeSignature, 6> &all();
    static constexpr TimeSignature common() { return {4, 4}; }

    /// "beats/unit", which is also the stored form.
    std::string display() const;
    std::string storedValue() const { return display(); }
    /// The offered signature whose text is exactly \p text; anything else is common time.
    static TimeSignature fromStoredValue(std::optional<std::string_view> text);
    /// The next offered signature, wrapping around; one not offered counts as the first.
    TimeSignature next() const;

    friend bool operator==(const TimeSignature &, const TimeSignature &) = default;
};

} // namespace brimlet
