// The agents' configuration editor: installing into any configuration it accepts is idempotent
// and leaves our hooks installed, and removing them again gives back what the user had (event
// lists that held only ours, and a "hooks" left empty, go with them), byte for byte where nothing
// of the user's had to go. The same for the status line. Refusing is always allowed; damaging the
// user's configuration never is.

#include "FuzzSupport.h"

#include "core/agents/supportfolder/ClaudeHooksInstaller.h"
#include "core/agents/supportfolder/ClaudeStatusLineInstaller.h"
#include "core/json/JsonFields.h"

using namespace brimlet;
using fuzz::require;
using nlohmann::json;

namespace {

const std::string kHook = "'/home/ann/.local/share/Brimlet/claude-hook.sh'";
const std::string kPermission = "'/home/ann/.local/share/Brimlet/claude-permission.sh'";
const std::string kLegacy = "/home/ann/.local/share/Brimlet/claude-hook.sh";
const std::string kStatusLine = "'/home/ann/.local/share/Brimlet/claude-statusline.sh'";

/// The configuration without the empty event lists and empty "hooks" removing drops.
json withoutEmptyHooks(json root)
{
    const auto hooks = root.find("hooks");
    if (hooks == root.end() || !hooks->is_object()) {
        return root;
    }
    for (auto event = hooks->begin(); event != hooks->end();) {
        if (event->is_array() && event->empty()) {
            event = hooks->erase(event);
        } else {
            ++event;
        }
    }
    if (hooks->empty()) {
        root.erase(hooks);
    }
    return root;
}

/// Whether some event of \p root holds a group running one of our commands.
bool holdsOurHooks(const json &root)
{
    const auto hooks = root.find("hooks");
    if (hooks == root.end() || !hooks->is_object()) {
        return false;
    }
    for (const auto &[event, groups] : hooks->items()) {
        if (!groups.is_array()) {
            continue;
        }
        for (const auto &group : groups) {
            for (const auto &command : {kHook, kPermission, kLegacy}) {
                if (ClaudeHooksInstaller::groupHolds(group, command)) {
                    return true;
                }
            }
        }
    }
    return false;
}

bool holdsOurStatusLine(const json &root)
{
    const auto statusLine = root.find("statusLine");
    return statusLine != root.end() && statusLine->is_object()
        && statusLine->value("command", json()) == kStatusLine;
}

std::optional<std::string> attempt(const std::function<std::string()> &edit)
{
    try {
        return edit();
    } catch (const InstallError &) {
        return std::nullopt;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view input = fuzz::textOf(data, size);
    const bool codex = !input.empty() && input[0] % 2 == 1;
    const std::string text(input.empty() ? input : input.substr(1));
    const auto &set =
        codex ? ClaudeHooksInstaller::HookSet::codex : ClaudeHooksInstaller::HookSet::claude;
    const std::vector<std::string> legacy =
        codex ? std::vector<std::string>{} : std::vector<std::string>{kLegacy};

    const auto removedOnly =
        attempt([&] { return ClaudeHooksInstaller::removing(text, kHook, kPermission, legacy); });
    const auto installed = attempt(
        [&] { return ClaudeHooksInstaller::installing(text, kHook, kPermission, legacy, set); });
    if (!removedOnly) {
        require(!installed, "what removing refuses, installing refuses");
        return 0;
    }
    // Removing accepted it, so it is blank or a JSON object, and no JSON text holds a raw NUL.
    require(text.find('\0') == std::string::npos, "a text holding a NUL is refused");
    const json original = text.find_first_not_of(" \t\n\r\v\f") == std::string::npos
        ? json::object()
        : json_fields::parse(text);
    require(original.is_object(), "an accepted configuration is an object");
    // A configuration already holding one of our groups loses it on removal, as it should.
    const bool holdsOurs = holdsOurHooks(original);
    if (!holdsOurs) {
        require(json_fields::parse(*removedOnly) == withoutEmptyHooks(original),
            "removing from a configuration without ours changes nothing else");
    }
    // Where removing has nothing to take, every byte stays. An empty object is the exception:
    // what is added to it is laid out afresh, and removing it leaves "{}".
    const bool keepsEveryByte =
        !holdsOurs && withoutEmptyHooks(original) == original && !original.empty();
    if (keepsEveryByte) {
        require(*removedOnly == text, "removing what is not there changes no byte");
    }
    if (!installed) {
        return 0;
    }
    require(ClaudeHooksInstaller::isInstalled(*installed, kHook, kPermission, set),
        "installing installs");
    require(!ClaudeHooksInstaller::isPartlyInstalled(*installed, kHook, kPermission, set),
        "an installation is whole");
    require(
        ClaudeHooksInstaller::installing(*installed, kHook, kPermission, legacy, set) == *installed,
        "installing twice is installing once");
    const auto removed = ClaudeHooksInstaller::removing(*installed, kHook, kPermission, legacy);
    if (!holdsOurs) {
        require(json_fields::parse(removed) == withoutEmptyHooks(original),
            "removing gives back the user's configuration");
    }
    if (keepsEveryByte) {
        require(removed == text, "installing and removing gives back every byte");
    }

    if (codex || holdsOurStatusLine(original)) {
        return 0;
    }
    const auto statusLine = ClaudeStatusLineInstaller::installing(text, kStatusLine);
    require(ClaudeStatusLineInstaller::isInstalled(statusLine.text, kStatusLine),
        "the status line is installed");
    const auto restored =
        ClaudeStatusLineInstaller::removing(statusLine.text, kStatusLine, statusLine.previous);
    require(json_fields::parse(restored) == original, "the user's status line comes back");
    if (!original.empty()) {
        require(restored == text, "the user's status line comes back as written");
    }
    return 0;
}
