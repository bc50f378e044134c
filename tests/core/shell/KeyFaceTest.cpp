/*
 * Checks two KeyFace helpers. keyAt looks a key up by index and gives null for any index outside
 * the list. keySize gives the size a key takes for a measured label width.
 */
#include "core/shell/KeyFace.h"

#include <gtest/gtest.h>

#include <limits>

namespace brimlet {
namespace {

enum class Press { First, Second };

TEST(KeyFaceTest, KeyAtFindsOnlyKeysThatAreThere)
{
    const std::vector<KeyFace<Press>> keys = {
        KeyFace<Press>::text(Press::First, "One"), KeyFace<Press>::text(Press::Second, "Two")};
    // A press can name a key a redraw has just taken away.
    const struct {
        int index;
        const KeyFace<Press> *expected;
    } rows[] = {{-1, nullptr}, {0, &keys[0]}, {1, &keys[1]}, {2, nullptr}, {1000, nullptr}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(keyAt(keys, row.index), row.expected);
    }
    // An empty list has no index 0, so even the first lookup gives null.
    EXPECT_EQ(keyAt(std::vector<KeyFace<Press>>{}, 0), nullptr);
}

TEST(KeyFaceTest, EveryKeyIsAtLeastTheSmallestKeyAndFitsItsLabel)
{
    const struct {
        const char *name;
        double labelWidth;
        KeySize size;
    } rows[] = {
        {"a sign", 6.6, {34, 26}},
        {"no label", 0, {34, 26}},
        {"just fits the smallest", 14, {34, 26}},
        {"Done", 30.2, {51, 26}},
        {"+ Add", 38.5, {59, 26}},
        {"unmeasurable", std::numeric_limits<double>::quiet_NaN(), {34, 26}},
        {"endless", std::numeric_limits<double>::infinity(), {34, 26}},
    };
    // The rows fit a width of the label rounded up plus 20, never below 34: 30.2 gives 31 + 20 =
    // 51, and 38.5 gives 59. NaN and infinity fall back to 34 x 26.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(keySize(row.labelWidth), row.size);
    }
}

} // namespace
} // namespace brimlet
