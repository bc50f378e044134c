#include "core/usage/ClaudeTokenTotals.h"

#include <limits>

namespace brimlet {
namespace {

template <typename Wide> std::int64_t clamp64(Wide value)
{
    constexpr auto lowest = std::numeric_limits<std::int64_t>::min();
    constexpr auto highest = std::numeric_limits<std::int64_t>::max();
    if (value < static_cast<Wide>(lowest)) {
        return lowest;
    }
    if (value > static_cast<Wide>(highest)) {
        return highest;
    }
    return static_cast<std::int64_t>(value);
}

} // namespace

std::int64_t ClaudeTokenTotals::total() const
{
    __extension__ typedef __int128 Wide;
    return clamp64(static_cast<Wide>(input) + output + cacheWrite + cacheRead);
}

void TokenSums::add(const ClaudeTokenTotals &counts)
{
    m_input += counts.input;
    m_output += counts.output;
    m_cacheWrite += counts.cacheWrite;
    m_cacheRead += counts.cacheRead;
}

void TokenSums::subtract(const ClaudeTokenTotals &counts)
{
    m_input -= counts.input;
    m_output -= counts.output;
    m_cacheWrite -= counts.cacheWrite;
    m_cacheRead -= counts.cacheRead;
}

ClaudeTokenTotals TokenSums::clamped() const
{
    return {clamp64(m_input), clamp64(m_output), clamp64(m_cacheWrite), clamp64(m_cacheRead)};
}

} // namespace brimlet
