/*
 * Builds the three rows of the meters widget from a sampler's current values, and the number shown
 * beside each bar. meterRows reads the processor, memory and then battery or disk values from the
 * sampler. It turns each into a fraction for the bar and a detail line formatted through
 * MeterMath. meterValueText later turns a row's fraction into text, and a fraction left empty for
 * lack of data shows as "--".
 */
#include "core/rack/MeterRows.h"

#include "core/rack/SystemSampler.h"

#include <cmath>

namespace brimlet {
namespace {

// Rounds to the nearest whole percentage: 0.734 gives "73" and 0.996 gives "100".
std::string percent(double fraction)
{
    return std::to_string(static_cast<long long>(std::round(fraction * 100)));
}

// A zero whole gives no fraction, so a missing total shows an empty bar rather than dividing by
// zero.
std::optional<double> share(std::uint64_t part, std::uint64_t whole)
{
    if (whole == 0) {
        return std::nullopt;
    }
    return double(part) / double(whole);
}

} // namespace

std::array<MeterRow, 3> meterRows(const SystemSampler &sampler)
{
    std::array<MeterRow, 3> rows;
    const auto &cpu = sampler.cpu();
    // Until the sampler has a processor sample, the bar has no fraction and the detail shows
    // dashes for both shares.
    rows[0] = {"CPU", {MeterKind::Cpu, cpu ? std::optional(cpu->total()) : std::nullopt, false},
        cpu ? "USER " + percent(cpu->user) + " \u00B7 SYS " + percent(cpu->system)
            : "USER -- \u00B7 SYS --"};
    rows[1] = {"MEM",
        {MeterKind::Memory, share(sampler.memoryUsed(), sampler.memoryTotal()), false},
        MeterMath::memoryGigabytes(sampler.memoryUsed()) + " / "
            + MeterMath::memoryGigabytes(sampler.memoryTotal()) + " GB"};
    const auto &battery = sampler.battery();
    switch (MeterMath::secondReading(battery)) {
    case MeterKind::Battery:
        // The battery is only dereferenced in this case, which secondReading picks when a battery
        // reading exists.
        rows[2] = {"BAT", {MeterKind::Battery, battery->percent, battery->isCharging},
            MeterMath::batteryDetail(*battery)};
        break;
    // Listing every enumerator keeps the switch exhaustive; anything but Battery shows the disk.
    case MeterKind::Cpu:
    case MeterKind::Memory:
    case MeterKind::Disk:
        rows[2] = {"DSK", {MeterKind::Disk, share(sampler.diskUsed(), sampler.diskTotal()), false},
            MeterMath::diskGigabytes(sampler.diskUsed()) + " / "
                + MeterMath::diskGigabytes(sampler.diskTotal()) + " GB"};
        break;
    }
    return rows;
}

std::string meterValueText(const MeterReading &reading, WidgetSize size)
{
    // A NaN or infinite fraction is shown the same way as a missing one.
    if (!reading.fraction || !std::isfinite(*reading.fraction)) {
        return "--";
    }
    return percent(*reading.fraction) + (size == WidgetSize::Wide ? "%" : "");
}

} // namespace brimlet
