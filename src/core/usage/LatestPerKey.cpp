#include "core/usage/LatestPerKey.h"

namespace brimlet {

void LatestCountsPerKey::set(const std::string &key, const ClaudeTokenTotals &counts)
{
    auto [entry, isNew] = m_counts.try_emplace(key, ClaudeTokenTotals::zero());
    if (!isNew && entry->second == counts) {
        return;
    }
    m_sums.subtract(entry->second);
    m_sums.add(counts);
    entry->second = counts;
}

void LatestCountsPerKey::clear()
{
    m_sums = TokenSums();
    m_counts.clear();
}

} // namespace brimlet
