#include "core/agents/ClaudeActivity.h"

#include "core/json/JsonFields.h"
#include "core/text/Graphemes.h"
#include "core/text/PathText.h"

#include <vector>

namespace brimlet {
namespace {

using json_fields::textOrEmpty;

std::vector<std::string_view> splitAt(std::string_view text, std::string_view separator)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        if (at == std::string_view::npos) {
            parts.push_back(text);
            return parts;
        }
        parts.push_back(text.substr(0, at));
        text.remove_prefix(at + separator.size());
    }
}

std::string_view firstNonEmptyLine(std::string_view text)
{
    for (const auto line : splitAt(text, "\n")) {
        if (!line.empty()) {
            return line;
        }
    }
    return {};
}

bool isSchemeCharacter(char c, bool first)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (first) {
        return letter;
    }
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

std::string labelFor(std::string_view tool, const nlohmann::json &input)
{
    const std::string filePath = textOrEmpty(input, "file_path");
    const std::string fileName(lastPathComponent(filePath));

    if (tool == "Bash") {
        const std::string description = textOrEmpty(input, "description");
        if (!description.empty()) {
            return description;
        }
        return "Bash: " + std::string(firstNonEmptyLine(textOrEmpty(input, "command")));
    }
    if (tool == "Edit" || tool == "MultiEdit") {
        return "Edit: " + fileName;
    }
    if (tool == "Write") {
        return "Write: " + fileName;
    }
    if (tool == "Read") {
        return "Read: " + fileName;
    }
    if (tool == "Grep" || tool == "Glob") {
        return "Search: " + textOrEmpty(input, "pattern");
    }
    if (tool == "WebFetch") {
        const std::string *url = json_fields::text(input, "url");
        const auto host = url ? ClaudeActivity::urlHost(*url) : std::nullopt;
        return "Web: " + host.value_or("");
    }
    if (tool == "WebSearch") {
        return "Web: " + textOrEmpty(input, "query");
    }
    if (tool == "Agent" || tool == "Task") {
        return "Agent: " + textOrEmpty(input, "description");
    }
    return ClaudeActivity::mcpName(tool).value_or(std::string(tool));
}

} // namespace

std::string ClaudeActivity::describe(std::string_view tool, const nlohmann::json &input)
{
    static const nlohmann::json empty = nlohmann::json::object();
    std::string label = labelFor(tool, input.is_object() ? input : empty);
    if (Graphemes::count(label) > kLabelLimit) {
        label = Graphemes::prefix(label, kLabelLimit - 1) + "\u2026";
    }
    return label;
}

std::optional<std::string> ClaudeActivity::mcpName(std::string_view tool)
{
    const auto parts = splitAt(tool, "__");
    if (parts.size() < 3 || parts[0] != "mcp") {
        return std::nullopt;
    }
    std::string rest;
    for (std::size_t index = 2; index < parts.size(); ++index) {
        if (index > 2) {
            rest += ' ';
        }
        rest += parts[index];
    }
    for (char &c : rest) {
        if (c == '_') {
            c = ' ';
        }
    }
    return std::string(parts[1]) + ": " + rest;
}

std::optional<std::string> ClaudeActivity::urlHost(std::string_view url)
{
    // Characters no URL may hold unescaped: such a text is not a URL at all.
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F || c == '"' || c == '<' || c == '>' || c == '\\'
            || c == '^' || c == '`' || c == '{' || c == '|' || c == '}') {
            return std::nullopt;
        }
    }
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < colon; ++index) {
        if (!isSchemeCharacter(url[index], index == 0)) {
            return std::nullopt;
        }
    }
    std::string_view rest = url.substr(colon + 1);
    if (!rest.starts_with("//")) {
        return std::nullopt;
    }
    rest.remove_prefix(2);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (const auto at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host;
    if (authority.starts_with('[')) {
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = authority.substr(1, close - 1);
    } else {
        host = authority.substr(0, authority.find(':'));
    }
    if (host.empty()) {
        return std::nullopt;
    }
    return std::string(host);
}

} // namespace brimlet
