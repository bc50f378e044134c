#include "core/agents/ClaudeHooksInstaller.h"

#include "core/json/JsonFields.h"

#include <algorithm>

namespace brimlet {
namespace {

using nlohmann::json;

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\n\r\v\f") == std::string_view::npos;
}

bool holdsAny(const json &group, const std::vector<std::string> &commands)
{
    return std::any_of(commands.begin(), commands.end(), [&](const std::string &command) {
        return ClaudeHooksInstaller::groupHolds(group, command);
    });
}

json groupsOf(const json &hooks, std::string_view event)
{
    const auto found = hooks.find(event);
    if (found != hooks.end() && found->is_array()) {
        return *found;
    }
    return json::array();
}

/// The hooks object of a parsed configuration, or nothing when the text is unusable or has none.
std::optional<json> hooksOf(const std::optional<std::string> &text)
{
    json root;
    try {
        root = ClaudeHooksInstaller::parse(text);
    } catch (const InstallError &) {
        return std::nullopt;
    }
    const auto found = root.find("hooks");
    if (found == root.end() || !found->is_object()) {
        return std::nullopt;
    }
    return *found;
}

const char *describe(InstallError::Reason reason)
{
    switch (reason) {
    case InstallError::Reason::NotAnObject:
        return "the configuration is not a JSON object";
    case InstallError::Reason::UnexpectedHooks:
        return "the configuration's hooks are not in the expected form";
    case InstallError::Reason::CannotRead:
        return "the configuration could not be read";
    case InstallError::Reason::CannotWrite:
        return "the configuration could not be written as JSON";
    case InstallError::Reason::SupportDirectoryNotOurs:
        return "the support folder belongs to another user";
    case InstallError::Reason::HelperMissing:
        return "the value extractor is missing";
    case InstallError::Reason::CannotWriteScripts:
        return "a file in the support folder could not be written";
    case InstallError::Reason::CannotBackUp:
        return "the configuration could not be backed up";
    case InstallError::Reason::CannotWriteConfiguration:
        return "the configuration could not be written";
    }
    return "installation failed";
}

} // namespace

InstallError::InstallError(Reason reason, bool changedFiles)
    : std::runtime_error(describe(reason)), m_reason(reason), m_changedFiles(changedFiles)
{
}

const ClaudeHooksInstaller::HookSet ClaudeHooksInstaller::HookSet::claude{
    {"UserPromptSubmit", "Stop", "Notification", "PreToolUse", "PostToolUse"}, "*", std::nullopt};

const ClaudeHooksInstaller::HookSet ClaudeHooksInstaller::HookSet::codex{
    {"SessionStart", "UserPromptSubmit", "PreToolUse", "PostToolUse", "Stop", "SessionEnd",
        "Interrupt"},
    std::nullopt, 3};

const std::vector<std::string> &ClaudeHooksInstaller::events()
{
    return HookSet::claude.events;
}

json ClaudeHooksInstaller::parse(const std::optional<std::string> &text)
{
    if (!text || isBlank(*text)) {
        return json::object();
    }
    // The parser also rejects bytes that are not UTF-8, which must not reach the writer.
    json root = json_fields::parse(*text);
    if (root.is_discarded() || !root.is_object()) {
        throw InstallError(InstallError::Reason::NotAnObject);
    }
    return root;
}

std::string ClaudeHooksInstaller::render(const json &root)
{
    // nlohmann keeps object keys sorted and never escapes "/". A command built from a path that is
    // not UTF-8 cannot be written as JSON.
    try {
        return root.dump(2) + "\n";
    } catch (const json::exception &) {
        throw InstallError(InstallError::Reason::CannotWrite);
    }
}

bool ClaudeHooksInstaller::groupHolds(const json &group, std::string_view command)
{
    if (!group.is_object()) {
        return false;
    }
    const auto entries = group.find("hooks");
    if (entries == group.end() || !entries->is_array()) {
        return false;
    }
    return std::any_of(entries->begin(), entries->end(), [&](const json &entry) {
        if (!entry.is_object()) {
            return false;
        }
        const auto found = entry.find("command");
        return found != entry.end() && found->is_string()
            && found->get_ref<const std::string &>() == command;
    });
}

std::string ClaudeHooksInstaller::installing(const std::optional<std::string> &text,
    std::string_view command, const std::optional<std::string> &permissionCommand,
    const std::vector<std::string> &legacyCommands, const HookSet &set)
{
    json root = parse(text);
    json hooks = json::object();
    if (const auto found = root.find("hooks"); found != root.end()) {
        if (!found->is_object()) {
            throw InstallError(InstallError::Reason::UnexpectedHooks);
        }
        hooks = *found;
    }
    const auto requireArray = [&hooks](std::string_view event) {
        if (const auto found = hooks.find(event); found != hooks.end() && !found->is_array()) {
            throw InstallError(InstallError::Reason::UnexpectedHooks);
        }
    };
    for (const auto &event : set.events) {
        requireArray(event);
    }
    if (permissionCommand) {
        requireArray(permissionEvent);
    }

    for (const auto &event : set.events) {
        json groups = groupsOf(hooks, event);
        json kept = json::array();
        for (const auto &group : groups) {
            if (!holdsAny(group, legacyCommands)) {
                kept.push_back(group);
            }
        }
        const bool present = std::any_of(kept.begin(), kept.end(),
            [&](const json &group) { return groupHolds(group, command); });
        if (!present) {
            json entry = {{"type", "command"}, {"command", command}};
            if (set.timeout) {
                entry["timeout"] = *set.timeout;
            }
            json group = {{"hooks", json::array({entry})}};
            if (event.ends_with("ToolUse") && set.toolMatcher) {
                group["matcher"] = *set.toolMatcher;
            }
            kept.push_back(std::move(group));
        }
        hooks[event] = std::move(kept);
    }

    if (permissionCommand) {
        const std::string event(permissionEvent);
        json groups = groupsOf(hooks, event);
        const bool present = std::any_of(groups.begin(), groups.end(),
            [&](const json &group) { return groupHolds(group, *permissionCommand); });
        if (!present) {
            json entry = {{"type", "command"}, {"command", *permissionCommand},
                {"timeout", kPermissionTimeout}};
            json group = {{"hooks", json::array({entry})}};
            if (set.toolMatcher) {
                group["matcher"] = *set.toolMatcher;
            }
            groups.push_back(std::move(group));
        }
        hooks[event] = std::move(groups);
    }

    root["hooks"] = std::move(hooks);
    return render(root);
}

std::string ClaudeHooksInstaller::removing(const std::optional<std::string> &text,
    std::string_view command, const std::optional<std::string> &permissionCommand,
    const std::vector<std::string> &legacyCommands)
{
    json root = parse(text);
    const auto found = root.find("hooks");
    if (found == root.end() || !found->is_object()) {
        return render(root);
    }

    std::vector<std::string> mine{std::string(command)};
    if (permissionCommand) {
        mine.push_back(*permissionCommand);
    }
    mine.insert(mine.end(), legacyCommands.begin(), legacyCommands.end());

    json hooks = json::object();
    for (const auto &[event, value] : found->items()) {
        if (!value.is_array()) {
            hooks[event] = value;
            continue;
        }
        json kept = json::array();
        for (const auto &group : value) {
            if (!holdsAny(group, mine)) {
                kept.push_back(group);
            }
        }
        if (!kept.empty()) {
            hooks[event] = std::move(kept);
        }
    }

    if (hooks.empty()) {
        root.erase("hooks");
    } else {
        root["hooks"] = std::move(hooks);
    }
    return render(root);
}

bool ClaudeHooksInstaller::isInstalled(const std::optional<std::string> &text,
    std::string_view command, const std::optional<std::string> &permissionCommand,
    const HookSet &set)
{
    const auto hooks = hooksOf(text);
    if (!hooks) {
        return false;
    }
    const auto eventHolds = [&](std::string_view event, std::string_view wanted) {
        const json groups = groupsOf(*hooks, event);
        return std::any_of(groups.begin(), groups.end(),
            [&](const json &group) { return groupHolds(group, wanted); });
    };
    for (const auto &event : set.events) {
        if (!eventHolds(event, command)) {
            return false;
        }
    }
    return !permissionCommand || eventHolds(permissionEvent, *permissionCommand);
}

bool ClaudeHooksInstaller::isPartlyInstalled(const std::optional<std::string> &text,
    std::string_view command, const std::optional<std::string> &permissionCommand,
    const HookSet &set)
{
    if (isInstalled(text, command, permissionCommand, set)) {
        return false;
    }
    const auto hooks = hooksOf(text);
    if (!hooks) {
        return false;
    }
    std::vector<std::string> mine{std::string(command)};
    if (permissionCommand) {
        mine.push_back(*permissionCommand);
    }
    for (const auto &[event, value] : hooks->items()) {
        if (value.is_array() && std::any_of(value.begin(), value.end(), [&](const json &group) {
                return holdsAny(group, mine);
            })) {
            return true;
        }
    }
    return false;
}

} // namespace brimlet
