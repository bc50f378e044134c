#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace brimlet {

/// Small readers for the JSON we are handed (agent payloads, transcripts, settings), which is
/// outside input: nothing here throws.
namespace json_fields {

/// The deepest nesting of arrays and objects we read. Copying, comparing and printing a value
/// recurse once per level, so a deeper text could overflow the stack; no file we read comes close.
constexpr int kMaxDepth = 128;

/// True when arrays and objects in \p text nest more than \p depth levels deep. Brackets inside
/// strings do not count; for text that is not JSON the answer means nothing.
bool nestsDeeperThan(std::string_view text, int depth);

/// True when \p text holds a raw NUL byte, which no JSON text does. The parser takes one for the
/// end of its input and would read what comes before it as the whole text, so every reader here
/// refuses such text.
bool holdsNul(std::string_view text);

/// The JSON value of \p text; a discarded value when it is not JSON (see holdsNul()) or nests
/// deeper than kMaxDepth.
nlohmann::json parse(std::string_view text);

/// nlohmann::json::sax_parse over \p text for readers that build no value; false, with no call
/// on \p reader, for text holding a raw NUL.
template <typename Reader> bool saxParse(std::string_view text, Reader &reader)
{
    return !holdsNul(text) && nlohmann::json::sax_parse(text.begin(), text.end(), &reader);
}

/// The payload as a JSON object; nothing when parse() refuses it or its top level is no object.
inline std::optional<nlohmann::json> parseObject(std::string_view payload)
{
    auto value = parse(payload);
    if (value.is_discarded() || !value.is_object()) {
        return std::nullopt;
    }
    return value;
}

/// The text at \p key of \p object, or nothing when it is absent or not a text.
inline const std::string *text(const nlohmann::json &object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string()) {
        return nullptr;
    }
    return it->get_ptr<const std::string *>();
}

/// The text at \p key, or the empty text.
inline std::string textOrEmpty(const nlohmann::json &object, std::string_view key)
{
    const std::string *value = text(object, key);
    return value ? *value : std::string();
}

/// The object at \p key, or an empty object.
inline nlohmann::json objectOrEmpty(const nlohmann::json &object, std::string_view key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_object()) {
        return nlohmann::json::object();
    }
    return *it;
}

/// JSON text of any value; invalid UTF-8 is replaced rather than thrown about.
inline std::string dump(const nlohmann::json &value)
{
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace json_fields
} // namespace brimlet
