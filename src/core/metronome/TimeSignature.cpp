/*
 * Offers a fixed list of six signatures, reads one back from its stored text, and steps through
 * the list in order.
 */
#include "core/metronome/TimeSignature.h"

#include <algorithm>

namespace brimlet {

const std::array<TimeSignature, 6> &TimeSignature::all()
{
    // Built on the first call and returned by reference after that.
    static const std::array<TimeSignature, 6> signatures = {
        {{2, 4}, {3, 4}, {4, 4}, {5, 4}, {6, 8}, {7, 8}}};
    return signatures;
}

std::string TimeSignature::display() const
{
    return std::to_string(beats) + "/" + std::to_string(unit);
}

TimeSignature TimeSignature::fromStoredValue(std::optional<std::string_view> text)
{
    if (text) {
        for (const auto &signature : all()) {
            if (signature.display() == *text) {
                return signature;
            }
        }
    }
    return common();
}

TimeSignature TimeSignature::next() const
{
    const auto &signatures = all();
    const auto found = std::find(signatures.begin(), signatures.end(), *this);
    // A signature not in the list counts as position 0, so its next is 3/4. After the last entry,
    // 7/8, the modulo wraps back to 2/4.
    const auto position = found == signatures.end() ? 0 : found - signatures.begin();
    return signatures[static_cast<std::size_t>(position + 1) % signatures.size()];
}

} // namespace brimlet
