/*
 * Guards the nlohmann parser against text it would mishandle: parse() turns text holding a NUL
 * byte or nesting deeper than kMaxDepth into a discarded value before parsing. Anything else is
 * parsed with exceptions off, so malformed JSON is also a discarded value. nestsDeeperThan() is a
 * single pass that counts brackets and skips string contents, including escaped quotes.
 */
#include "core/json/JsonFields.h"

namespace brimlet::json_fields {

bool nestsDeeperThan(std::string_view text, int depth)
{
    int level = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // Stops at the first bracket past the limit: with depth 2, "[[[" returns true on its
            // third '['.
            if (++level > depth) {
                return true;
            }
            break;
        case ']':
        case '}':
            --level;
            break;
        default:
            break;
        }
    }
    return false;
}

bool holdsNul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

nlohmann::json parse(std::string_view text)
{
    if (holdsNul(text)) {
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    // The parser itself keeps its own stack, but every later copy or dump would not.
    if (nestsDeeperThan(text, kMaxDepth)) {
        return nlohmann::json(nlohmann::json::value_t::discarded);
    }
    return nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
}

} // namespace brimlet::json_fields
