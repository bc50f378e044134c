#include "core/agents/supportfolder/ClaudeStatusLineInstaller.h"

#include "core/agents/supportfolder/ClaudeHooksInstaller.h"
#include "core/json/JsonFields.h"
#include "core/text/Trimmed.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace brimlet {
namespace {

using nlohmann::json;

constexpr std::string_view kStatusLineKey = "statusLine";

bool isBrimlets(
    const json &value, std::string_view command, const std::vector<std::string> &sameScript = {})
{
    if (!value.is_object()) {
        return false;
    }
    const auto found = value.find("command");
    if (found == value.end() || !found->is_string()) {
        return false;
    }
    const auto &written = found->get_ref<const std::string &>();
    return written == command
        || std::find(sameScript.begin(), sameScript.end(), written) != sameScript.end();
}

} // namespace

ClaudeStatusLineInstaller::Result ClaudeStatusLineInstaller::installing(
    const std::optional<std::string> &text, std::string_view command,
    const std::vector<std::string> &sameScript)
{
    EditableJson document = ClaudeHooksInstaller::edit(text);
    auto &root = document.root();
    const nlohmann::ordered_json ours = {{"type", "command"}, {"command", command}, {"padding", 0}};
    Result result;
    if (auto *statusLine = root.member(kStatusLineKey)) {
        if (!isBrimlets(statusLine->json(), command, sameScript)) {
            // Kept as written, so that removing ours puts back the very same text.
            result.previous = statusLine->text();
        }
        statusLine->replace(ours);
    } else {
        root.append(std::string(kStatusLineKey), EditableJson::Value(ours));
    }
    result.text = ClaudeHooksInstaller::written(document);
    return result;
}

std::string ClaudeStatusLineInstaller::removing(const std::optional<std::string> &text,
    std::string_view command, const std::optional<std::string> &previous,
    const std::vector<std::string> &sameScript)
{
    EditableJson document = ClaudeHooksInstaller::edit(text);
    auto &root = document.root();
    auto *statusLine = root.member(kStatusLineKey);
    if (statusLine && isBrimlets(statusLine->json(), command, sameScript)) {
        if (previous && !json_fields::parse(*previous).is_discarded()) {
            // White space around the saved value belongs to no value.
            statusLine->replaceWithText(std::string(trimmed(*previous)));
        } else {
            root.removeMember(kStatusLineKey);
        }
    }
    return ClaudeHooksInstaller::written(document);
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
