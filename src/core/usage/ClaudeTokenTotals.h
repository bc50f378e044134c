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

/// Exact running sums of many token counts. Counts come from files anyone can write, so the sums
/// are kept wider than 64 bits and only clamped when read back.
class TokenSums
{
public:
    void add(const ClaudeTokenTotals &counts);
    void subtract(const ClaudeTokenTotals &counts);
    ClaudeTokenTotals clamped() const;

private:
    __extension__ typedef __int128 Wide;

    Wide m_input = 0;
    Wide m_output = 0;
    Wide m_cacheWrite = 0;
    Wide m_cacheRead = 0;
};

} // namespace brimlet
