#include "core/shell/KeyFace.h"

#include <gtest/gtest.h>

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
    EXPECT_EQ(keyAt(std::vector<KeyFace<Press>>{}, 0), nullptr);
}

} // namespace
} // namespace brimlet
