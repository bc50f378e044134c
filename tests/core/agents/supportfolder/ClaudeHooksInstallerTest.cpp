#include "core/agents/supportfolder/ClaudeHooksInstaller.h"

#include "support/NestedJson.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

namespace brimlet {
namespace {

using nlohmann::json;
using Set = ClaudeHooksInstaller::HookSet;

const std::string kHook = "'/home/ann/.local/share/Brimlet/claude-hook.sh'";
const std::string kPermission = "'/home/ann/.local/share/Brimlet/claude-permission.sh'";
const std::string kLegacy = "/home/ann/.local/share/Brimlet/claude-hook.sh";
const std::string kCodexHook = "'/home/ann/.local/share/Brimlet/codex-hook.sh'";
const std::string kCodexPermission = "'/home/ann/.local/share/Brimlet/codex-permission.sh'";

std::string fixture(const std::string &name)
{
    std::ifstream stream(std::string(BRIMLET_TEST_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

std::string installClaude(const std::optional<std::string> &text)
{
    return ClaudeHooksInstaller::installing(text, kHook, kPermission, {kLegacy}, Set::claude);
}

std::string installCodex(const std::optional<std::string> &text)
{
    return ClaudeHooksInstaller::installing(text, kCodexHook, kCodexPermission, {}, Set::codex);
}

json group(const std::string &command, std::optional<std::string> matcher = std::nullopt,
    std::optional<int> timeout = std::nullopt)
{
    json entry = {{"type", "command"}, {"command", command}};
    if (timeout) {
        entry["timeout"] = *timeout;
    }
    json result = {{"hooks", json::array({entry})}};
    if (matcher) {
        result["matcher"] = *matcher;
    }
    return result;
}

json ourClaudeHooks()
{
    return {
        {"UserPromptSubmit", {group(kHook)}},
        {"Stop", {group(kHook)}},
        {"Notification", {group(kHook)}},
        {"PreToolUse", {group(kHook, "*")}},
        {"PostToolUse", {group(kHook, "*")}},
        {"PermissionRequest", {group(kPermission, "*", 30)}},
    };
}

TEST(ClaudeHooksInstallerTest, InstallsTheWholeStructureIntoAnEmptyConfiguration)
{
    const struct {
        const char *name;
        std::optional<std::string> text;
        std::string_view ending;
    } rows[] = {{"no file", std::nullopt, "}\n"}, {"empty", "", "}\n"}, {"line feed", "\n", "}\n"},
        {"blank", " \t\r\n ", "}\r\n"}, {"{}", "{}", "}"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto claude = installClaude(row.text);
        EXPECT_EQ(json::parse(claude), json({{"hooks", ourClaudeHooks()}}));
        EXPECT_TRUE(claude.ends_with(row.ending));
        EXPECT_FALSE(claude.ends_with("\n\n"));

        json codexEvents = json::object();
        for (const auto &event : Set::codex.events) {
            codexEvents[event] = {group(kCodexHook, std::nullopt, 3)};
        }
        codexEvents["PermissionRequest"] = {group(kCodexPermission, std::nullopt, 30)};
        EXPECT_EQ(json::parse(installCodex(row.text)), json({{"hooks", codexEvents}}));
    }
    // As the agents write their files: two spaces a level, the events in the order of the set.
    const auto fresh = installClaude(std::nullopt);
    EXPECT_EQ(fresh, nlohmann::ordered_json::parse(fresh).dump(2) + "\n");
    EXPECT_LT(fresh.find("\"UserPromptSubmit\""), fresh.find("\"Notification\""));
    EXPECT_LT(fresh.find("\"Notification\""), fresh.find("\"PermissionRequest\""));
}

TEST(ClaudeHooksInstallerTest, KeepsTheTextOfTheUserAndAddsOursInItsLayout)
{
    const struct {
        const char *name;
        std::string text;
        /// What installing leaves the text starting with: the user's keys where they were.
        std::string installedStart;
        /// What removing gives back; the text itself when nothing.
        std::optional<std::string> removed;
    } rows[] = {
        {"one line", R"({"z": 1, "a": {"y": "é/x", "b": [3, 1.0]}})",
            R"({"z": 1, "a": {"y": "é/x", "b": [3, 1.0]}, "hooks": {"UserPromptSubmit": [{"hooks": [{"type": "command", "command": )",
            std::nullopt},
        {"compact", R"({"z":1,"hooks":{"Stop":[{"hooks":[]}]}})",
            R"({"z":1,"hooks":{"Stop":[{"hooks":[]},{"hooks":[{"type":"command","command":)",
            std::nullopt},
        {"byte order mark and CRLF", "\xEF\xBB\xBF{\r\n  \"z\": \"\\u00e9\"\r\n}\r\n",
            "\xEF\xBB\xBF{\r\n  \"z\": \"\\u00e9\",\r\n  \"hooks\": {\r\n    \"UserPromptSubmit\": "
            "[\r\n",
            std::nullopt},
        {"empty lists of other events",
            "{\n\t\"hooks\": {\n\t\t\"Custom\": [],\n\t\t\"Stop\": []\n\t}\n}",
            "{\n\t\"hooks\": {\n\t\t\"Custom\": [],\n\t\t\"Stop\": [\n\t\t\t{\n\t\t\t\t\"hooks\": "
            "[\n",
            "{}"}, // event lists left empty go, as ours do
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto installed = installClaude(row.text);
        EXPECT_TRUE(installed.starts_with(row.installedStart)) << installed;
        EXPECT_EQ(installClaude(installed), installed);
        EXPECT_EQ(ClaudeHooksInstaller::removing(installed, kHook, kPermission, {kLegacy}),
            row.removed.value_or(row.text));
    }
}

TEST(ClaudeHooksInstallerTest, KeysWrittenTwiceWhereWeEditAreLeftToTheUser)
{
    // A reader sees only the last of them; removing it would bring the first one back to life.
    const std::string texts[] = {
        R"({"hooks": {"Stop": [], "Stop": [{"hooks": [{"command": "mine"}]}]}})",
        R"({"hooks": {}, "hooks": {"Stop": []}})",
        R"({"statusLine": "a", "statusLine": "b"})",
    };
    for (const auto &text : texts) {
        SCOPED_TRACE(text);
        try {
            installClaude(text);
            ADD_FAILURE() << "installed";
        } catch (const InstallError &error) {
            EXPECT_EQ(error.reason(), InstallError::Reason::UnexpectedHooks);
        }
        EXPECT_THROW(ClaudeHooksInstaller::removing(text, kHook, kPermission, {}), InstallError);
    }
    // Keys we do not edit may be written twice.
    const std::string model = R"({"model": "a", "model": "b"})";
    EXPECT_EQ(ClaudeHooksInstaller::removing(installClaude(model), kHook, kPermission, {}), model);
}

TEST(ClaudeHooksInstallerTest, KeepsOtherToolsAndUserKeysAndReplacesLegacyGroups)
{
    const auto original = fixture("claude-code/settings-with-user-hooks.json");
    const auto installed = installClaude(original);
    const json before = json::parse(original);
    const json after = json::parse(installed);

    json userKeysBefore = before;
    json userKeysAfter = after;
    userKeysBefore.erase("hooks");
    userKeysAfter.erase("hooks");
    EXPECT_EQ(userKeysAfter, userKeysBefore);

    const json &hooks = after["hooks"];
    EXPECT_EQ(hooks["PreToolUse"], json({before["hooks"]["PreToolUse"][0], group(kHook, "*")}));
    EXPECT_EQ(hooks["PostToolUse"], json({before["hooks"]["PostToolUse"][0], group(kHook, "*")}));
    // The legacy group goes from the set's events but stays under the permission event.
    EXPECT_EQ(hooks["Stop"], json({group(kHook)}));
    EXPECT_EQ(hooks["PermissionRequest"],
        json({before["hooks"]["PermissionRequest"][0], group(kPermission, "*", 30)}));
    EXPECT_EQ(hooks["SessionStart"], before["hooks"]["SessionStart"]);

    EXPECT_EQ(installClaude(installed), installed);
    EXPECT_TRUE(ClaudeHooksInstaller::isInstalled(installed, kHook, kPermission, Set::claude));
}

TEST(ClaudeHooksInstallerTest, AddsNothingToAnEventThatAlreadyHoldsOurCommand)
{
    const json mixed = {{"hooks",
        json::array({{{"type", "command"}, {"command", "other"}},
            {{"type", "command"}, {"command", kHook}}})}};
    const json root = {{"hooks", {{"UserPromptSubmit", {mixed}}, {"PreToolUse", {group(kHook)}}}}};
    const json after = json::parse(installClaude(root.dump()));
    EXPECT_EQ(after["hooks"]["UserPromptSubmit"], json({mixed}));
    EXPECT_EQ(after["hooks"]["PreToolUse"], json({group(kHook)})); // no matcher added either
}

TEST(ClaudeHooksInstallerTest, ValuesOfTheWrongTypeAreRefusedByInstallingAndLeftByRemoving)
{
    const struct {
        const char *name;
        std::string text;
        bool installs;
    } rows[] = {
        {"hooks is an array", R"({"hooks": [1, 2], "model": "opus"})", false},
        {"hooks is a text", R"({"hooks": "none"})", false},
        {"hooks is null", R"({"hooks": null})", false},
        {"an event of ours is an object",
            R"({"hooks": {"Stop": {"command": "x"}, "Custom": [{"hooks": "x"}]}, "model": "opus"})",
            false},
        {"the permission event is a text", R"({"hooks": {"PermissionRequest": "ask"}})", false},
        {"an event outside the set is an object",
            R"({"hooks": {"Custom": {"command": "x"}}, "model": "opus"})", true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const json before = json::parse(row.text);
        if (row.installs) {
            const auto installed = installClaude(row.text);
            EXPECT_EQ(json::parse(installed)["hooks"]["Custom"], before["hooks"]["Custom"]);
            EXPECT_EQ(json::parse(
                          ClaudeHooksInstaller::removing(installed, kHook, kPermission, {kLegacy})),
                before);
        } else {
            try {
                installClaude(row.text);
                ADD_FAILURE() << "installing replaced the user's value";
            } catch (const InstallError &error) {
                EXPECT_EQ(error.reason(), InstallError::Reason::UnexpectedHooks);
            }
            EXPECT_THROW(installCodex(row.text), InstallError);
        }
        const json removed =
            json::parse(ClaudeHooksInstaller::removing(row.text, kHook, kPermission, {kLegacy}));
        EXPECT_EQ(removed, before);
    }
}

TEST(ClaudeHooksInstallerTest, RemovingDropsOurGroupsFromEveryEventAndEmptyKeys)
{
    json root = {{"model", "opus"},
        {"hooks",
            {{"PreToolUse", {group("audit"), group(kHook, "*")}},
                {"SessionStart", {group(kHook)}}, // outside the set
                {"Stop", {group(kLegacy)}}, // legacy
                {"Notification", json::array()}, // already empty
                {"PermissionRequest", {group(kPermission, "*", 30)}},
                {"PostToolUse", {{{"hooks", {{{"command", "fmt"}}, {{"command", kHook}}}}}}}}}};
    const json removed =
        json::parse(ClaudeHooksInstaller::removing(root.dump(), kHook, kPermission, {kLegacy}));
    EXPECT_EQ(removed, json({{"model", "opus"}, {"hooks", {{"PreToolUse", {group("audit")}}}}}));

    const auto onlyOurs = installClaude(std::nullopt);
    EXPECT_EQ(ClaudeHooksInstaller::removing(onlyOurs, kHook, kPermission, {kLegacy}), "{}\n");
    EXPECT_EQ(ClaudeHooksInstaller::removing(std::nullopt, kHook, kPermission, {kLegacy}), "{}\n");
}

TEST(ClaudeHooksInstallerTest, InstallThenRemoveGivesBackTheUserConfiguration)
{
    const struct {
        const char *name;
        std::string text;
        std::vector<std::string> legacy;
    } rows[] = {
        {"claude settings", fixture("claude-code/settings-with-user-hooks.json"), {}},
        {"codex hooks", fixture("codex-cli/hooks-with-other-tool.json"), {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto installed =
            ClaudeHooksInstaller::installing(row.text, kHook, kPermission, row.legacy, Set::claude);
        const auto removed =
            ClaudeHooksInstaller::removing(installed, kHook, kPermission, row.legacy);
        EXPECT_EQ(json::parse(removed), json::parse(row.text));
    }
}

TEST(ClaudeHooksInstallerTest, TextsThatAreNotObjectsAreRefusedEverywhere)
{
    const std::string texts[] = {"[]", "42", "null", "\"text\"", "{", "{\"a\": 1,}", "{} {}",
        "{\"a\": \"\xff\xfe\"}", "{\"a\": 1} // note", "\xef\xbb",
        R"({"hooks": )" + nestedArrays(kStackBreakingDepth) + "}"};
    for (const auto &text : texts) {
        SCOPED_TRACE(text);
        try {
            installClaude(text);
            ADD_FAILURE() << "installing accepted it";
        } catch (const InstallError &error) {
            EXPECT_EQ(error.reason(), InstallError::Reason::NotAnObject);
        }
        EXPECT_THROW(ClaudeHooksInstaller::removing(text, kHook, kPermission, {}), InstallError);
        EXPECT_FALSE(ClaudeHooksInstaller::isInstalled(text, kHook, kPermission, Set::claude));
        EXPECT_FALSE(
            ClaudeHooksInstaller::isPartlyInstalled(text, kHook, kPermission, Set::claude));
    }
}

TEST(ClaudeHooksInstallerTest, ACommandThatIsNotUtf8IsRefusedNotWritten)
{
    try {
        ClaudeHooksInstaller::installing(
            std::nullopt, "'/home/\xff/claude-hook.sh'", kPermission, {}, Set::claude);
        ADD_FAILURE() << "installed";
    } catch (const InstallError &error) {
        EXPECT_EQ(error.reason(), InstallError::Reason::CannotWrite);
    }
}

TEST(ClaudeHooksInstallerTest, InstalledAndPartlyInstalled)
{
    json full = json::parse(installClaude(std::nullopt));
    json missingStop = full;
    missingStop["hooks"].erase("Stop");
    json missingPermission = full;
    missingPermission["hooks"]["PermissionRequest"] = {group("someone else")};
    const json legacyOnly = {{"hooks", {{"Stop", {group(kLegacy)}}}}};
    const json elsewhere = {{"hooks", {{"SessionStart", {group(kPermission)}}}}};

    const struct {
        const char *name;
        std::optional<std::string> text;
        bool installed;
        bool partly;
    } rows[] = {
        {"all of ours", full.dump(), true, false},
        {"one event lacks it", missingStop.dump(), false, true},
        {"permission lacks it", missingPermission.dump(), false, true},
        {"legacy groups only", legacyOnly.dump(), false, false},
        {"ours under another event", elsewhere.dump(), false, true},
        {"no file", std::nullopt, false, false},
        {"hooks not an object", R"({"hooks": []})", false, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ClaudeHooksInstaller::isInstalled(row.text, kHook, kPermission, Set::claude),
            row.installed);
        EXPECT_EQ(
            ClaudeHooksInstaller::isPartlyInstalled(row.text, kHook, kPermission, Set::claude),
            row.partly);
    }
}

} // namespace
} // namespace brimlet
