/*
 * Builds the text a person reads for a permission request and the form the alert shows. describe
 * picks a form for each tool: the bare command for Bash, the tool and a "~"-shortened path for
 * file tools, and the URL or query for the web tools. Any other tool gets its name followed by
 * every input field. display then rewrites that text one code point at a time, so breaks, tabs,
 * control and format characters and malformed bytes all become visible, and reports whether the
 * result fits within kDisplayLimit graphemes.
 */
#include "core/agents/ClaudeRequestText.h"

#include "core/agents/ClaudeActivity.h"
#include "core/json/JsonFields.h"
#include "core/text/Graphemes.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <cstdio>

namespace brimlet {
namespace {

using json_fields::textOrEmpty;

std::string pathFormOf(const nlohmann::json &input, std::string_view key, std::string_view home)
{
    const std::string *path = json_fields::text(input, key);
    // With no path text the result is empty, and describe then gives, for example, "Read " with
    // only a trailing space.
    return path ? ClaudeRequestText::pathForm(*path, home) : std::string();
}

std::string valueText(const nlohmann::json &value)
{
    if (value.is_string()) {
        return value.get<std::string>();
    }
    return json_fields::dump(value);
}

std::string genericForm(std::string_view tool, const nlohmann::json &input)
{
    // Uses the name ClaudeActivity::mcpName gives, else the raw tool name; a tool left as "T" with
    // input {"b":"y","a":"x"} reads "T · a: x · b: y".
    std::string description = ClaudeActivity::mcpName(tool).value_or(std::string(tool));
    // Object keys iterate in ascending byte order, which is code-point order for UTF-8.
    for (const auto &[key, value] : input.items()) {
        description += " \u00B7 ";
        description += key;
        description += ": ";
        description += valueText(value);
    }
    return description;
}

void appendMarker(std::string &out, std::string_view marker)
{
    // Puts one space between a marker and the text before it without doubling an existing space,
    // so "a\nb" becomes "a ⏎ b" and "a\n\nb" becomes "a ⏎ ⏎ b".
    if (!out.empty() && out.back() != ' ') {
        out += ' ';
    }
    out += marker;
    out += ' ';
}

void appendCodePoint(std::string &out, UChar32 scalar)
{
    char buffer[U8_MAX_LENGTH];
    int32_t length = 0;
    UBool error = false;
    // When U8_APPEND reports an error, nothing is appended.
    U8_APPEND(buffer, length, U8_MAX_LENGTH, scalar, error);
    if (!error) {
        out.append(buffer, static_cast<std::size_t>(length));
    }
}

} // namespace

std::string ClaudeRequestText::pathForm(std::string_view path, std::string_view home)
{
    // The boundary check means that with home "/home/u", "/home/u/x" becomes "~/x" and "/home/u"
    // becomes "~", while "/home/ux" stays as it is.
    if (!home.empty() && path.starts_with(home)
        && (path.size() == home.size() || path[home.size()] == '/')) {
        return "~" + std::string(path.substr(home.size()));
    }
    return std::string(path);
}

std::string ClaudeRequestText::describe(
    std::string_view tool, const nlohmann::json &input, std::string_view home)
{
    // The static empty object lets fields be a reference in both cases without copying input.
    static const nlohmann::json empty = nlohmann::json::object();
    const nlohmann::json &fields = input.is_object() ? input : empty;

    if (tool == "Bash") {
        if (const std::string *command = json_fields::text(fields, "command")) {
            return *command;
        }
        // A Bash request without a command text falls back to the generic form rather than showing
        // nothing.
        return genericForm(tool, fields);
    }
    if (tool == "Edit" || tool == "Write" || tool == "Read") {
        return std::string(tool) + " " + pathFormOf(fields, "file_path", home);
    }
    if (tool == "MultiEdit") {
        return "Edit " + pathFormOf(fields, "file_path", home);
    }
    if (tool == "NotebookEdit") {
        return "NotebookEdit " + pathFormOf(fields, "notebook_path", home);
    }
    if (tool == "WebFetch") {
        return "WebFetch " + textOrEmpty(fields, "url");
    }
    if (tool == "WebSearch") {
        return "WebSearch " + textOrEmpty(fields, "query");
    }
    return genericForm(tool, fields);
}

DisplayText ClaudeRequestText::display(std::string_view description)
{
    std::string out;
    out.reserve(description.size());
    const auto *bytes = reinterpret_cast<const uint8_t *>(description.data());
    const auto length = static_cast<int32_t>(description.size());
    int32_t offset = 0;
    while (offset < length) {
        const int32_t start = offset;
        UChar32 scalar = 0;
        // U8_NEXT moves offset past one sequence and gives a negative scalar for malformed bytes;
        // start keeps where that sequence began, so a well-formed character is copied byte for
        // byte below.
        U8_NEXT(bytes, offset, length, scalar);
        // A malformed sequence is shown as the replacement character, never passed through.
        const bool malformed = scalar < 0;
        if (malformed) {
            scalar = 0xFFFD;
        }
        switch (scalar) {
        case 0x09:
            appendMarker(out, "\u21E5");
            continue;
        case 0x0D:
            appendMarker(out, "\u240D");
            continue;
        case 0x0A:
            appendMarker(out, "\u23CE");
            continue;
        default:
            break;
        }
        const auto category = u_charType(scalar);
        // Separators, control and format characters appear as their code point in angle brackets,
        // so a NUL becomes "⟨U+0000⟩"; tab, CR and LF never reach here.
        if (category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR
            || category == U_CONTROL_CHAR || category == U_FORMAT_CHAR) {
            char hex[16];
            std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(scalar));
            out += "\u27E8U+";
            out += hex;
            out += "\u27E9";
            continue;
        }
        // Malformed bytes have become U+FFFD and pass the category test, so they are encoded
        // afresh; the original bytes are never copied.
        if (malformed) {
            appendCodePoint(out, scalar);
            continue;
        }
        out.append(description.substr(
            static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
    }
    // Counts the rewritten text, markers and ⟨U+…⟩ forms included, so escaping can make a short
    // description incomplete.
    const bool isComplete = Graphemes::count(out) <= kDisplayLimit;
    return {std::move(out), isComplete};
}

} // namespace brimlet
