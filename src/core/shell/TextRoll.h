#pragma once

#include "core/shell/Spring.h"

#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// Which way the changed characters of a rolling number travel: a value that counts down brings
/// its new digits in from above and sends the old ones down, one that counts up the other way.
enum class RollDirection { Down, Up };

/// How a number's text changes: its changed digits roll on a spring, in one direction.
struct TextRoll {
    RollDirection direction = RollDirection::Down;
    Spring spring;

    friend bool operator==(const TextRoll &, const TextRoll &) = default;
};

/// One character place of a rolling text. The old and new texts are lined up from their last
/// characters, as the digits of a number are, so a place may lack an old character (the text
/// grew, 99 to 100) or a new one (it shrank, 10:00 to 9:59).
struct RollColumn {
    std::string before;
    std::string after;
    /// Where the place stands in the old text and in the new one, in characters from the left;
    /// for a missing character, where it would stand (so it may be negative).
    int beforeIndex = 0;
    int afterIndex = 0;

    /// The place changes: its old character leaves while the new one enters.
    bool rolls() const { return before != after; }

    friend bool operator==(const RollColumn &, const RollColumn &) = default;
};

/// Where the two characters of a changing place stand at one moment of the roll: offsets in
/// heights of the text's line (positive is down) and opacities.
struct RollGlyphs {
    double leavingOffset = 0;
    double leavingOpacity = 0;
    double enteringOffset = 0;
    double enteringOpacity = 1;

    friend bool operator==(const RollGlyphs &, const RollGlyphs &) = default;
};

/// The character places of a roll from \p before to \p after, left to right.
std::vector<RollColumn> rollColumns(std::string_view before, std::string_view after);

/// The changing characters at \p progress of the roll, 0 at its start and 1 at rest. A spring
/// may carry the progress a little past 1; the offsets follow it, the opacities stay in 0...1.
/// Each character travels at most kRollTravel of the line, so both stay inside their own row.
RollGlyphs rollGlyphs(RollDirection direction, double progress);

/// A place or a width of the rolling text at \p progress, from its value in the old text
/// (\p before) to its value in the new one (\p after). A text whose length changed shifts and
/// resizes in step with its roll, so what stands beside it (a unit, a label) moves along rather
/// than jumping ahead of the characters.
double rollShift(double before, double after, double progress);

/// How far, in heights of the line, a character travels as it leaves or enters.
inline constexpr double kRollTravel = 0.6;

} // namespace brimlet
