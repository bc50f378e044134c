#pragma once

#include "core/TextMeasure.h"

#include <QFont>

namespace brimlet {

/// Measures text with Qt's font metrics. Monospaced text is set in JetBrains Mono, falling back
/// to the system's fixed font; sizes are in points of the island (device-independent pixels).
class QtTextMeasure final : public TextMeasure
{
public:
    double width(std::string_view text, const FontSpec &font) const override;

    static QFont font(const FontSpec &spec);
};

} // namespace brimlet
