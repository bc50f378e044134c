#pragma once

#include <string>
#include <string_view>

namespace brimlet {

enum class FontWeight { Regular, Medium, Semibold, Bold };

/// A font by family and size in points; an empty family is the system's default font.
struct FontSpec {
    std::string family;
    double pointSize = 12;
    FontWeight weight = FontWeight::Regular;
    bool monospaced = false;

    friend bool operator==(const FontSpec &, const FontSpec &) = default;
};

/// Width of a line of text as it would be drawn.
class TextMeasure
{
public:
    TextMeasure() = default;
    TextMeasure(const TextMeasure &) = delete;
    TextMeasure &operator=(const TextMeasure &) = delete;
    virtual ~TextMeasure() = default;

    /// Width in points of \p text (UTF-8) drawn on one line in \p font.
    virtual double width(std::string_view text, const FontSpec &font) const = 0;
};

} // namespace brimlet
