#include "core/agents/supportfolder/ClaudeHooksInstaller.h"

#include "core/json/EditableJson.h"
#include "core/json/JsonFields.h"

#include <algorithm>

namespace brimlet {
namespace {

using nlohmann::json;

bool isBlank(std::string_view text)
{
    return text.find_first_not_of(" \t\n\r\v\f") == std::string_view::npos;
}

using ordered_json = nlohmann::ordered_json;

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

EditableJson ClaudeHooksInstaller::edit(const std::optional<std::string> &text)
{
    parse(text);
    auto document = EditableJson::parse(text.value_or(std::string()));
    if (!document) {
        throw InstallError(InstallError::Reason::NotAnObject);
    }
    // A reader sees only the last of keys written twice; editing one of them could bring an
    // earlier one back to life, so such keys are left to the user.
    auto &root = document->root();
    const auto *hooks = root.member("hooks");
    if (root.count("hooks") > 1 || root.count("statusLine") > 1
        || (hooks && hooks->hasDuplicateKeys())) {
        throw InstallError(InstallError::Reason::UnexpectedHooks);
    }
    return std::move(*document);
}

std::string ClaudeHooksInstaller::written(const EditableJson &document)
{
    // A command built from a path that is not UTF-8 cannot be written as JSON.
    try {
        return document.text();
    } catch (const json::exception &) {
        throw InstallError(InstallError::Reason::CannotWrite);
    }
}

std::string ClaudeHooksInstaller::installing(const std::optional<std::string> &text,
    std::string_view command, const std::optional<std::string> &permissionCommand,
    const std::vector<std::string> &legacyCommands, const HookSet &set)
{
    EditableJson document = edit(text);
    auto &root = document.root();
    auto *hooks = root.member("hooks");
    if (hooks && !hooks->isObject()) {
        throw InstallError(InstallError::Reason::UnexpectedHooks);
    }
    const auto requireArray = [&hooks](std::string_view event) {
        if (auto *groups = hooks ? hooks->member(event) : nullptr; groups && !groups->isArray()) {
            throw InstallError(InstallError::Reason::UnexpectedHooks);
        }
    };
    for (const auto &event : set.events) {
        requireArray(event);
    }
    if (permissionCommand) {
        requireArray(permissionEvent);
    }
    if (!hooks) {
        hooks = &root.append("hooks", EditableJson::Value::object());
    }
    const auto groupsOfEvent = [&hooks](const std::string &event) -> EditableJson::Value & {
        auto *groups = hooks->member(event);
        return groups ? *groups : hooks->append(event, EditableJson::Value::array());
    };
    const auto holdsCommand = [](EditableJson::Value &groups, std::string_view wanted) {
        bool present = false;
        groups.forEach([&](const std::string &, EditableJson::Value &group) {
            present = present || groupHolds(group.json(), wanted);
        });
        return present;
    };
    // Ours are written as the agents write theirs: the matcher before the hooks, the type first.
    const auto ourGroup = [&set](std::string_view ourCommand, std::optional<int> timeout,
                              bool matched) {
        ordered_json entry = {{"type", "command"}, {"command", ourCommand}};
        if (timeout) {
            entry["timeout"] = *timeout;
        }
        ordered_json group = ordered_json::object();
        if (matched && set.toolMatcher) {
            group["matcher"] = *set.toolMatcher;
        }
        group["hooks"] = ordered_json::array({entry});
        return EditableJson::Value(std::move(group));
    };

    for (const auto &event : set.events) {
        auto &groups = groupsOfEvent(event);
        groups.removeElementsIf([&](const EditableJson::Value &group) {
            return holdsAny(group.json(), legacyCommands);
        });
        if (!holdsCommand(groups, command)) {
            groups.append(ourGroup(command, set.timeout, event.ends_with("ToolUse")));
        }
    }
    if (permissionCommand) {
        auto &groups = groupsOfEvent(std::string(permissionEvent));
        if (!holdsCommand(groups, *permissionCommand)) {
            groups.append(ourGroup(*permissionCommand, kPermissionTimeout, true));
        }
    }
    return written(document);
}

std::string ClaudeHooksInstaller::removing(const std::optional<std::string> &text,
    std::string_view command, const std::optional<std::string> &permissionCommand,
    const std::vector<std::string> &legacyCommands)
{
    EditableJson document = edit(text);
    auto &root = document.root();
    auto *hooks = root.member("hooks");
    if (!hooks || !hooks->isObject()) {
        return written(document);
    }

    std::vector<std::string> mine{std::string(command)};
    if (permissionCommand) {
        mine.push_back(*permissionCommand);
    }
    mine.insert(mine.end(), legacyCommands.begin(), legacyCommands.end());

    std::vector<std::string> emptied;
    hooks->forEach([&](const std::string &event, EditableJson::Value &groups) {
        if (!groups.isArray()) {
            return;
        }
        groups.removeElementsIf(
            [&](const EditableJson::Value &group) { return holdsAny(group.json(), mine); });
        if (groups.size() == 0) {
            emptied.push_back(event);
        }
    });
    for (const auto &event : emptied) {
        hooks->removeMember(event);
    }
    if (hooks->size() == 0) {
        root.removeMember("hooks");
    }
    return written(document);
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
