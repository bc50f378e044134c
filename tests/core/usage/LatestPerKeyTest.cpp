/*
 * Tests three things: LatestCountsPerKey, which sums the last counts set under each key and clamps
 * the reported totals to the int64 range; ClaudeTokenTotals::total; and LatestPerDay, which keeps
 * one record per key and calendar day. The clamping cases show that the running sum is kept
 * exactly even beyond the range. Setting a key again can therefore bring the reported total back
 * to an exact value after it was held at an end.
 */
#include "core/usage/LatestPerKey.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace brimlet {
namespace {

constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
constexpr auto kMin = std::numeric_limits<std::int64_t>::min();

TEST(LatestPerKeyTest, EachKeyCountsOnceWithItsLastCountsExactlyAndClamped)
{
    struct Set {
        std::string key;
        ClaudeTokenTotals counts;
    };
    struct Case {
        const char *name;
        std::vector<Set> sets;
        ClaudeTokenTotals expected;
    };
    // In "exact again once back in range", kMax + kMax - 3 is held at kMax, and setting b to 0
    // then leaves kMax + 0 - 3 = kMax - 3 exactly. In "far past the top and back", inputs end as
    // -5 + 0 + kMax and outputs as 0 - kMax + 0.
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"keys add up", {{"a", {1, 2, 3, 4}}, {"b", {10, 20, 30, 40}}}, {11, 22, 33, 44}},
        {"a key's last counts stand", {{"a", {1, 1, 1, 1}}, {"a", {5, 0, 2, 1}}}, {5, 0, 2, 1}},
        {"counts may fall back", {{"a", {9, 9, 9, 9}}, {"a", {1, 1, 1, 1}}, {"a", {1, 1, 1, 1}}},
            {1, 1, 1, 1}},
        {"held at the top", {{"a", {kMax, 0, 0, 0}}, {"b", {kMax, 0, 0, 0}}}, {kMax, 0, 0, 0}},
        {"exact again once back in range",
            {{"a", {kMax, 0, 0, 0}}, {"b", {kMax, 0, 0, 0}}, {"c", {-3, 0, 0, 0}},
                {"b", {0, 0, 0, 0}}},
            {kMax - 3, 0, 0, 0}},
        {"far past the top and back",
            {{"a", {kMax, kMax, 0, 0}}, {"b", {kMax, kMax, 0, 0}}, {"c", {kMax, 0, 0, 0}},
                {"a", {-5, 0, 0, 0}}, {"b", {0, -kMax, 0, 0}}},
            {kMax - 5, -kMax, 0, 0}},
        {"held at the bottom", {{"a", {kMin, 0, 0, 0}}, {"b", {-1, 0, 0, 0}}}, {kMin, 0, 0, 0}},
        {"the lowest value itself", {{"a", {kMin, 0, 0, 0}}}, {kMin, 0, 0, 0}},
        {"the lowest value taken back", {{"a", {kMin, 0, 0, 0}}, {"a", {7, 0, 0, 0}}},
            {7, 0, 0, 0}},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        LatestCountsPerKey sums;
        for (const auto &set : test.sets) {
            sums.set(set.key, set.counts);
        }
        EXPECT_EQ(sums.totals(), test.expected);
        // clear drops every key, so the totals go back to zero.
        sums.clear();
        EXPECT_EQ(sums.totals(), ClaudeTokenTotals::zero());
    }
}

TEST(LatestPerKeyTest, TotalOfTheFourIsHeldAtTheEnds)
{
    EXPECT_EQ((ClaudeTokenTotals{kMax, kMax, kMax, kMax}.total()), kMax);
    EXPECT_EQ((ClaudeTokenTotals{kMin, kMin, 0, 0}.total()), kMin);
    // kMax + kMax + kMin + kMin is 2 × (kMax + kMin) = -2, so the four are summed exactly before
    // the result is held in range. The next line likewise gives kMax, where clamping step by step
    // would give kMax - 1.
    EXPECT_EQ((ClaudeTokenTotals{kMax, kMax, kMin, kMin}.total()), -2);
    EXPECT_EQ((ClaudeTokenTotals{kMax, 1, -1, 0}.total()), kMax);
}

TEST(LatestPerKeyTest, KeepsTheLastRecordPerKeyAndDay)
{
    struct Record {
        std::string key;
        Date at;
        int value = 0;
    };
    const DayCalendar calendar;
    const Date day = calendar.startOfDay(Date(std::chrono::hours(24 * 20000)));
    LatestPerDay<Record> latest(calendar);
    // The first two records share key a and a day, so only the later one, value 2, is kept. The
    // hour-25 record falls on the next day and is kept separately.
    latest.add({"a", day + std::chrono::hours(1), 1});
    latest.add({"a", day + std::chrono::hours(2), 2});
    latest.add({"a", day + std::chrono::hours(25), 3});
    latest.add({"b", day, 4});
    int sum = 0;
    int count = 0;
    latest.forEach([&](const Record &record) {
        sum += record.value;
        ++count;
    });
    EXPECT_EQ(count, 3);
    EXPECT_EQ(sum, 2 + 3 + 4);
}

} // namespace
} // namespace brimlet
