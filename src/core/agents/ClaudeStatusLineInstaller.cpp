#include "core/agents/ClaudeStatusLineInstaller.h"

#include "core/agents/ClaudeHooksInstaller.h"
#include "core/json/JsonFields.h"

#include <nlohmann/json.hpp>

namespace brimlet {
namespace {

using nlohmann::json;

constexpr std::string_view kStatusLineKey = "statusLine";

bool isBrimlets(const json &value, std::string_view command)
{
    if (!value.is_object()) {
        return false;
    }
    const auto found = value.find("command");
    return found != value.end() && found->is_string()
        && found->get_ref<const std::string &>() == command;
}

} // namespace

ClaudeStatusLineInstaller::Result ClaudeStatusLineInstaller::installing(
    const std::optional<std::string> &text, std::string_view command)
{
    json root = ClaudeHooksInstaller::parse(text);
    Result result;
    if (const auto found = root.find(kStatusLineKey);
        found != root.end() && !isBrimlets(*found, command)) {
        result.previous = found->dump();
    }
    root[std::string(kStatusLineKey)] = {{"type", "command"}, {"command", command}, {"padding", 0}};
    result.text = ClaudeHooksInstaller::render(root);
    return result;
}

std::string ClaudeStatusLineInstaller::removing(const std::optional<std::string> &text,
    std::string_view command, const std::optional<std::string> &previous)
{
    json root = ClaudeHooksInstaller::parse(text);
    const auto found = root.find(kStatusLineKey);
    if (found != root.end() && isBrimlets(*found, command)) {
        json restored = previous ? json_fields::parse(*previous) : json(json::value_t::discarded);
        if (restored.is_discarded()) {
            root.erase(std::string(kStatusLineKey));
        } else {
            *found = std::move(restored);
        }
    }
    return ClaudeHooksInstaller::render(root);
}

bool ClaudeStatusLineInstaller::isInstalled(
    const std::optional<std::string> &text, std::string_view command)
{
    try {
        const json root = ClaudeHooksInstaller::parse(text);
        const auto found = root.find(kStatusLineKey);
        return found != root.end() && isBrimlets(*found, command);
    } catch (const InstallError &) {
        return false;
    }
}

} // namespace brimlet
