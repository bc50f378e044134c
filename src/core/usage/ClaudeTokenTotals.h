#pragma once

#include <cstdint>

namespace brimlet {

/// The four token counters both agents report.
struct ClaudeTokenTotals {
    std::int64_t input = 0;
    std::int64_t output = 0;
    std::int64_t cacheWrite = 0;
    std::int64_t cacheRead = 0;

    static constexpr ClaudeTokenTotals zero() { return {}; }
    /// The sum of the four, held at the ends of the 64-bit range instead of overflowing.
    std::int64_t total() const;

    friend bool operator==(const ClaudeTokenTotals &, const ClaudeTokenTotals &) = default;
};

/// An exact signed sum of 64-bit values, 128 bits wide (two's complement over two words), so no
/// run of additions and subtractions a program could make overflows it.
class WideSum
{
public:
    void add(std::int64_t value);
    void subtract(std::int64_t value);
    /// The sum, held at the ends of the 64-bit range.
    std::int64_t clamped() const;

private:
    std::int64_t m_high = 0;
    std::uint64_t m_low = 0;
};

/// Exact running sums of many token counts. Counts come from files anyone can write, so the sums
/// are kept wider than 64 bits and only clamped when read back.
class TokenSums
{
public:
    void add(const ClaudeTokenTotals &counts);
    void subtract(const ClaudeTokenTotals &counts);
    ClaudeTokenTotals clamped() const;

private:
    WideSum m_input;
    WideSum m_output;
    WideSum m_cacheWrite;
    WideSum m_cacheRead;
};

} // namespace brimlet
