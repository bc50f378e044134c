#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace brimlet {

/// The smallest keycap, in points: however short its label, a key stays easy to hit. Its fill
/// covers the whole of it.
inline constexpr double kKeyMinimumWidth = 34;
inline constexpr double kKeyHeight = 26;
/// Room on either side of a key's label.
inline constexpr double kKeyLabelPadding = 10;

/// A keycap's size in points.
struct KeySize {
    double width = kKeyMinimumWidth;
    double height = kKeyHeight;

    friend bool operator==(const KeySize &, const KeySize &) = default;
};

/// The key around a label \p labelWidth points wide: the label is never cut, the key grows to
/// fit it, in whole points. A width that cannot be measured gives the smallest key.
inline KeySize keySize(double labelWidth)
{
    const double padded = std::ceil(labelWidth + 2 * kKeyLabelPadding);
    return {
        std::isfinite(padded) ? std::max(kKeyMinimumWidth, padded) : kKeyMinimumWidth, kKeyHeight};
}

/// One keycap of a widget as its view draws it: label, help text, look and what it does.
template <typename Action> struct KeyFace {
    Action action{};
    /// What the action takes, where it takes something (a preset's minutes or position).
    int value = 0;
    /// The label text; empty when the key shows a symbol instead.
    std::string label;
    /// A symbol name drawn in place of the label; empty for a text key.
    std::string symbol;
    /// The tooltip; empty for none.
    std::string help;
    bool isPrimary = false;
    bool isSelected = false;
    /// A flexible gap stands between this key and the one before it.
    bool afterGap = false;

    /// A plain key with a text label.
    static KeyFace text(Action action, std::string label, std::string help = {}, int value = 0)
    {
        KeyFace key;
        key.action = action;
        key.value = value;
        key.label = std::move(label);
        key.help = std::move(help);
        return key;
    }

    friend bool operator==(const KeyFace &, const KeyFace &) = default;
};

/// The key at \p index of \p keys; none when a press names a key that is no longer there.
template <typename Action>
const KeyFace<Action> *keyAt(const std::vector<KeyFace<Action>> &keys, int index)
{
    if (index < 0 || std::size_t(index) >= keys.size()) {
        return nullptr;
    }
    return &keys[std::size_t(index)];
}

} // namespace brimlet
