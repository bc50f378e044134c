/*
 * Checks that EditableJson edits keep the rest of the text byte for byte. Removing array elements
 * also takes out their separator without disturbing the spacing of their neighbours. Appended
 * members copy the indent, line ending and separator spacing already in the text. Text that is not
 * exactly one JSON value is refused.
 */
#include "core/json/EditableJson.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

using nlohmann::ordered_json;

/// \p text with the elements of the array at "list" that equal \p unwanted removed.
std::string withoutElement(const std::string &text, int unwanted)
{
    auto document = EditableJson::parse(text);
    document->root().member("list")->removeElementsIf(
        [&](const EditableJson::Value &element) { return element.json() == unwanted; });
    return document->text();
}

TEST(EditableJsonTest, RemovingKeepsTheSpacingAroundWhatStays)
{
    // On separate lines the remaining elements keep their indent, and on one line the odd spacing
    // around kept elements stays. Removing the only element collapses the brackets, whitespace
    // included. A text with no match comes back unchanged, trailing newlines and all.
    const struct {
        const char *name;
        std::string text;
        int unwanted;
        std::string expected;
    } rows[] = {
        {"first of lines", "{\"list\": [\n  1,\n  2,\n  3\n]}", 1, "{\"list\": [\n  2,\n  3\n]}"},
        {"middle of lines", "{\"list\": [\n  1,\n  2,\n  3\n]}", 2, "{\"list\": [\n  1,\n  3\n]}"},
        {"last of lines", "{\"list\": [\n  1,\n  2,\n  3\n]}", 3, "{\"list\": [\n  1,\n  2\n]}"},
        {"on one line", "{\"list\": [ 1 ,2,  3 ]}", 2, "{\"list\": [ 1,  3 ]}"},
        {"the only one", "{\"list\": [\r\n\t1\r\n]}", 1, "{\"list\": []}"},
        {"none", "{\"list\" :[1,\n 2]}\n\n", 4, "{\"list\" :[1,\n 2]}\n\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(withoutElement(row.text, row.unwanted), row.expected);
    }
}

TEST(EditableJsonTest, AddedValuesFollowTheLayoutOfTheText)
{
    // The nested order, b before a, must survive because ordered_json keeps insertion order. é
    // stays raw, / is not escaped, and the tab is escaped.
    const ordered_json added = {{"b", {1, "é/\t"}}, {"a", ordered_json::object()}};
    // With no layout to copy, as in {} or a blank text, a two-space indent is used. The line
    // ending is taken from the text when it has one.
    const struct {
        const char *name;
        std::string text;
        std::string expected;
    } rows[] = {
        {"two spaces", "{\n  \"x\": [],\n  \"y\": 1\n}",
            "{\n  \"x\": [],\n  \"y\": 1,\n  \"new\": {\n    \"b\": [\n      1,\n      "
            "\"é/\\t\"\n    ],\n    \"a\": {}\n  }\n}"},
        {"tabs and CRLF", "{\r\n\t\"y\": 1\r\n}\r\n",
            "{\r\n\t\"y\": 1,\r\n\t\"new\": {\r\n\t\t\"b\": "
            "[\r\n\t\t\t1,\r\n\t\t\t\"é/\\t\"\r\n\t\t],"
            "\r\n\t\t\"a\": {}\r\n\t}\r\n}\r\n"},
        {"one line", R"({"y" : 1,  "z": 2})",
            R"({"y" : 1,  "z": 2,  "new" : {"b" : [1,  "é/\t"],  "a" : {}}})"},
        {"empty", "{}",
            "{\n  \"new\": {\n    \"b\": [\n      1,\n      \"é/\\t\"\n    ],\n    "
            "\"a\": {}\n  }\n}"},
        {"blank", " \r\n",
            "{\r\n  \"new\": {\r\n    \"b\": [\r\n      1,\r\n      "
            "\"é/\\t\"\r\n    ],\r\n    \"a\": {}\r\n  }\r\n}\r\n"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        auto document = EditableJson::parse(row.text);
        document->root().append("new", EditableJson::Value(added));
        EXPECT_EQ(document->text(), row.expected);
    }
}

TEST(EditableJsonTest, TextThatIsNotJsonIsRefused)
{
    // The rows cover an unclosed object, a trailing comma, two documents, and byte sequences that
    // are not valid UTF-8, both outside and inside a string.
    for (const std::string text : {"{", "{\"a\": 1,}", "{} {}", "\xef\xbb", "{\"a\": \"\xff\"}"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(EditableJson::parse(text));
    }
}

} // namespace
} // namespace brimlet
