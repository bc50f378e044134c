#include "core/json/JsonFields.h"

#include "support/NestedJson.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using json_fields::kMaxDepth;

TEST(JsonFieldsTest, RefusesTextNestedDeeperThanTheBound)
{
    const std::string brackets(1000, '[');
    const struct {
        const char *name;
        std::string text;
        bool accepted;
    } rows[] = {
        {"flat object", R"({"a": 1})", true},
        {"at the bound", nestedArrays(kMaxDepth), true},
        {"objects at the bound", R"({"a":)" + nestedArrays(kMaxDepth - 1) + "}", true},
        {"one past the bound", nestedArrays(kMaxDepth + 1), false},
        {"far past the bound", nestedArrays(kStackBreakingDepth), false},
        {"brackets inside a text", "[\"" + brackets + "\"]", true},
        {"brackets after an escaped quote", R"(["\")" + brackets + "\"]", true},
        {"brackets after an escaped backslash", R"(["\\", )" + nestedArrays(kMaxDepth) + "]",
            false},
        {"not json", "{", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(!json_fields::parse(row.text).is_discarded(), row.accepted);
    }
}

TEST(JsonFieldsTest, ParseObjectWantsAnObjectWithinTheBound)
{
    EXPECT_TRUE(json_fields::parseObject(R"({"a": [1]})"));
    EXPECT_FALSE(json_fields::parseObject("[1]"));
    EXPECT_FALSE(json_fields::parseObject(R"({"a":)" + nestedArrays(kStackBreakingDepth) + "}"));
}

} // namespace
} // namespace brimlet
