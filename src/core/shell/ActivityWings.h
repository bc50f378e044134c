#pragma once

namespace brimlet {

/// Where a live activity's two wings put their content: each wing keeps 12 points clear on its
/// outer side and 4 beside the notch, and the notch itself stays empty between them.
struct ActivityWings {
    static constexpr double kOuterInset = 12;
    static constexpr double kInnerInset = 4;

    /// A horizontal stretch: where it starts and how wide it is.
    struct Span {
        double left = 0;
        double width = 0;

        double centre() const { return left + width / 2; }
        friend bool operator==(const Span &, const Span &) = default;
    };

    Span leading;
    Span trailing;

    /// The wings of width \p wing on either side of a notch \p notchWidth wide, the whole row
    /// centred in a view \p viewWidth wide.
    static ActivityWings place(double viewWidth, double notchWidth, double wing);

    friend bool operator==(const ActivityWings &, const ActivityWings &) = default;
};

} // namespace brimlet
