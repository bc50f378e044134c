#pragma once

#include "core/rack/MeterMath.h"
#include "core/rack/WidgetLayout.h"

#include <array>
#include <string>

namespace brimlet {

class SystemSampler;

/// One line of the meters widget.
struct MeterRow {
    std::string label; ///< "CPU", "MEM", "BAT" or "DSK"
    MeterReading reading;
    std::string detail; ///< the second line of the wide widget

    friend bool operator==(const MeterRow &, const MeterRow &) = default;
};

/// Processor, memory, then the battery or, without one, the disk.
std::array<MeterRow, 3> meterRows(const SystemSampler &sampler);
/// The number beside a bar: "--" without a value, a whole percentage, with "%" when wide.
std::string meterValueText(const MeterReading &reading, WidgetSize size);

} // namespace brimlet
