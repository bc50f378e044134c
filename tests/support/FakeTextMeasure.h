#pragma once

#include "core/TextMeasure.h"

namespace brimlet {

/// Every character (code point) is 0.6 of the point size wide, as in a typical monospaced font.
class FakeTextMeasure final : public TextMeasure
{
public:
    double width(std::string_view text, const FontSpec &font) const override;
};

} // namespace brimlet
