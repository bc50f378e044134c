/*
 * Keeps exact 128-bit sums of 64-bit token counts as a signed high word over an unsigned low word,
 * and reads them back clamped into 64 bits; TokenSums holds one WideSum per counter.
 */
#include "core/usage/ClaudeTokenTotals.h"

#include <limits>

namespace brimlet {

void WideSum::add(std::int64_t value)
{
    const std::uint64_t low = m_low + static_cast<std::uint64_t>(value);
    // Unsigned wraparound shows the carry: the new low word is smaller than the old one.
    const std::int64_t carry = low < m_low ? 1 : 0;
    // A negative value is the 128-bit word of ones above its own bits.
    m_high += (value < 0 ? -1 : 0) + carry;
    m_low = low;
}

void WideSum::subtract(std::int64_t value)
{
    const std::uint64_t low = m_low - static_cast<std::uint64_t>(value);
    const std::int64_t borrow = low > m_low ? 1 : 0;
    // Mirrors add: the all-ones high word of a negative value is taken away, and a wrapped low
    // word borrows one. Subtracting 1 from zero leaves the low word all ones and the high word -1,
    // which is -1.
    m_high -= (value < 0 ? -1 : 0) + borrow;
    m_low = low;
}

std::int64_t WideSum::clamped() const
{
    constexpr auto highest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    // Above the 64-bit range means any positive high word, or a zero high word with the low word's
    // top bit set; adding INT64_MAX twice lands here.
    if (m_high > 0 || (m_high == 0 && m_low > highest)) {
        return std::numeric_limits<std::int64_t>::max();
    }
    // Below it means a high word under -1, or -1 with the low word's top bit clear.
    if (m_high < -1 || (m_high == -1 && m_low <= highest)) {
        return std::numeric_limits<std::int64_t>::min();
    }
    // The value fits: its low word read as signed.
    return static_cast<std::int64_t>(m_low);
}

std::int64_t ClaudeTokenTotals::total() const
{
    WideSum sum;
    sum.add(input);
    sum.add(output);
    sum.add(cacheWrite);
    sum.add(cacheRead);
    return sum.clamped();
}

void TokenSums::add(const ClaudeTokenTotals &counts)
{
    m_input.add(counts.input);
    m_output.add(counts.output);
    m_cacheWrite.add(counts.cacheWrite);
    m_cacheRead.add(counts.cacheRead);
}

void TokenSums::subtract(const ClaudeTokenTotals &counts)
{
    m_input.subtract(counts.input);
    m_output.subtract(counts.output);
    m_cacheWrite.subtract(counts.cacheWrite);
    m_cacheRead.subtract(counts.cacheRead);
}

ClaudeTokenTotals TokenSums::clamped() const
{
    return {m_input.clamped(), m_output.clamped(), m_cacheWrite.clamped(), m_cacheRead.clamped()};
}

} // namespace brimlet
