// brimlet-json-get KEY.PATH < document.json
//
// Prints the value at a dotted key path of the JSON document on standard input, as plain text: a
// string's own text, a number in its shortest form, true or false; no line feed is added. A
// numeric component indexes an array. Prints nothing and exits with 1 when the path is missing,
// names an object, an array or null, or the input is not JSON as the program reads it (a raw NUL
// anywhere, or nesting past json_fields::kMaxDepth, makes it not JSON); 2 on a usage error.

#include "core/json/JsonFields.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace {

using nlohmann::json;

const json *child(const json &parent, std::string_view component)
{
    if (component.empty()) {
        return nullptr;
    }
    if (parent.is_object()) {
        const auto found = parent.find(component);
        return found == parent.end() ? nullptr : &*found;
    }
    if (parent.is_array()) {
        std::size_t index = 0;
        const auto [end, error] =
            std::from_chars(component.data(), component.data() + component.size(), index);
        if (error != std::errc() || end != component.data() + component.size()
            || index >= parent.size()) {
            return nullptr;
        }
        return &parent[index];
    }
    return nullptr;
}

std::optional<std::string> plainText(const json &value)
{
    switch (value.type()) {
    case json::value_t::string:
        return value.get<std::string>();
    case json::value_t::boolean:
        return value.get<bool>() ? "true" : "false";
    case json::value_t::number_integer:
        return std::to_string(value.get<std::int64_t>());
    case json::value_t::number_unsigned:
        return std::to_string(value.get<std::uint64_t>());
    case json::value_t::number_float: {
        char buffer[64];
        const auto [end, error] =
            std::to_chars(buffer, buffer + sizeof buffer, value.get<double>());
        if (error != std::errc()) {
            return std::nullopt;
        }
        return std::string(buffer, end);
    }
    case json::value_t::null:
    case json::value_t::object:
    case json::value_t::array:
    case json::value_t::binary:
    case json::value_t::discarded:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fputs("usage: brimlet-json-get KEY.PATH < document.json\n", stderr);
        return 2;
    }
    const std::string input{
        std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    const json document = brimlet::json_fields::parse(input);
    if (document.is_discarded()) {
        return 1;
    }

    const std::string_view path = argv[1];
    const json *value = &document;
    std::size_t start = 0;
    for (;;) {
        const auto dot = path.find('.', start);
        value = child(*value,
            path.substr(
                start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (!value) {
            return 1;
        }
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }

    const auto text = plainText(*value);
    if (!text) {
        return 1;
    }
    std::fwrite(text->data(), 1, text->size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}
