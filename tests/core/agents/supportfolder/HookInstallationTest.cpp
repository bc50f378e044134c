#include "core/agents/supportfolder/HookInstallation.h"

#include "core/agents/supportfolder/ClaudeHooksInstaller.h"
#include "core/agents/supportfolder/HookScripts.h"
#include "core/agents/supportfolder/SetAside.h"
#include "core/agents/supportfolder/SupportDirectory.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"
#include "core/settings/AgentHooksStatus.h"
#include "core/text/Sha256.h"
#include "platform/PosixFileSystem.h"
#include "support/AnotherUsersFiles.h"
#include "support/FakeClock.h"
#include "support/FaultyFileSystem.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace brimlet {
namespace {

using nlohmann::json;
using Path = std::filesystem::path;

std::string fixture(const std::string &name)
{
    std::ifstream stream(std::string(BRIMLET_TEST_FIXTURES) + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

std::string replaceAll(std::string text, std::string_view from, std::string_view to)
{
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

/// \p text, written with two spaces a level, with each level written as \p unit and each line
/// ended with \p lineEnd.
std::string restyled(const std::string &text, std::string_view unit, std::string_view lineEnd)
{
    std::string result;
    std::istringstream lines(text);
    std::string line;
    for (bool first = true; std::getline(lines, line); first = false) {
        result += first ? "" : lineEnd;
        const std::size_t spaces = std::min(line.find_first_not_of(' '), line.size());
        for (std::size_t level = 0; level < spaces / 2; ++level) {
            result += unit;
        }
        result += line.substr(spaces);
    }
    return text.ends_with('\n') ? result + std::string(lineEnd) : result;
}

FileMode modeOf(const Path &path)
{
    struct stat info {
    };
    return ::lstat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

void setMode(const Path &path, FileMode mode)
{
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

/// A home folder with Claude Code's and Codex CLI's folders, and a support directory whose path
/// holds a space and a single quote.
class HookInstallationTest : public ::testing::Test
{
protected:
    TemporaryFolder folder{"brimlet install"};
    FaultyFileSystem fileSystem;
    Path home = folder / "home";
    Path support = folder / "ann's data/Brimlet";
    Path settingsFile = home / ".claude/settings.json";
    Path codexDirectory = home / ".codex";
    Path tool = folder.write("bin/brimlet-json-get", "#!/bin/sh\n# stands in for the extractor\n");
    HookLocations claude = HookLocations::claude(support, settingsFile);
    HookLocations codex = HookLocations::codex(support, codexDirectory);
    FakeClock clock;
    /// Kept outside the support folder, as Brimlet keeps it.
    SupportFolderMemory memory{clock, folder / "config/Brimlet/saved-status-line.sha256"};

    /// The realistic settings file, with its legacy entries pointing at this support directory.
    std::string userSettings() const
    {
        return replaceAll(fixture("claude-code/settings-with-user-hooks.json"),
            "/home/ann/.local/share/Brimlet", support.string());
    }

    std::string text(const Path &path) const { return fileSystem.read(path).value_or("<missing>"); }
    json parsed(const Path &path) const { return json::parse(text(path)); }
};

TEST_F(HookInstallationTest, ClaudeInstallThenRemoveRestoresTheUserSettings)
{
    const auto original = userSettings();
    folder.write("home/.claude/settings.json", original);
    setMode(settingsFile, 0600);

    HookInstallation::installClaude(fileSystem, claude, tool, memory);

    EXPECT_EQ(HookInstallation::claudeState(fileSystem, claude), HookState::Installed);
    EXPECT_EQ(modeOf(support), 0700u);
    EXPECT_EQ(modeOf(settingsFile), 0600u);
    EXPECT_EQ(text(claude.backupFile()), original);
    EXPECT_EQ(modeOf(claude.backupFile()), 0600u);
    // Saved as written, so that removing puts back the very same text.
    EXPECT_EQ(text(support / "statusline-original.json"),
        "{\n    \"type\": \"command\",\n    \"command\": \"printf 'user:'; cat\",\n    "
        "\"padding\": "
        "2\n  }");
    EXPECT_EQ(text(support / "statusline-wrapped"), "printf 'user:'; cat");
    const std::string toolText = text(tool);
    const struct {
        const char *name;
        std::string_view text;
    } files[] = {{"claude-hook.sh", HookScripts::kClaudeHook},
        {"claude-permission.sh", HookScripts::kClaudePermission},
        {"claude-statusline.sh", HookScripts::kClaudeStatusLine}, {"brimlet-json-get", toolText}};
    for (const auto &file : files) {
        SCOPED_TRACE(file.name);
        EXPECT_EQ(text(support / file.name), file.text);
        EXPECT_EQ(modeOf(support / file.name), 0755u);
    }
    const json installed = parsed(settingsFile);
    EXPECT_EQ(installed["statusLine"]["command"],
        SupportDirectory::commandForm(support / "claude-statusline.sh"));
    EXPECT_EQ(installed["env"], json::parse(original)["env"]);

    EXPECT_TRUE(HookInstallation::removeClaude(fileSystem, claude, memory).removed);

    // Only the legacy entries, which were ours too, are gone for good.
    json expected = json::parse(original);
    expected["hooks"].erase("Stop");
    expected["hooks"].erase("PermissionRequest");
    EXPECT_EQ(parsed(settingsFile), expected);
    EXPECT_EQ(modeOf(settingsFile), 0600u);
    EXPECT_EQ(json::parse(text(claude.backupFile())), installed);
    EXPECT_FALSE(fileSystem.exists(support / "statusline-original.json"));
    EXPECT_FALSE(fileSystem.exists(support / "statusline-wrapped"));
    EXPECT_TRUE(fileSystem.exists(support / "claude-hook.sh"));
    EXPECT_EQ(HookInstallation::claudeState(fileSystem, claude), HookState::NotInstalled);
}

TEST_F(HookInstallationTest, InstallThenRemoveGivesTheAgentsFilesBackAsTheyWereWritten)
{
    // As the agents write them: two spaces a level, line feeds, keys in the order they were set;
    // the user's own hooks, status line and keys we do not know, none of them sorted.
    const auto claudeSettings = fixture("claude-code/settings-as-written.json");
    const auto codexHooks = fixture("codex-cli/hooks-as-written.json");
    // Laid out by hand: one-line objects, spacing of its own, escapes and number spellings.
    const std::string byHand = R"({"model": "opus",   "env": {"A": "caf\u00e9", "B": "a\/b"},)"
                               "\n\t"
                               R"("cleanupPeriodDays": 45.0, "rate": 1E3,
  "hooks": {"PreToolUse": [{"matcher": "Bash", "hooks": [{"type": "command", "command": "audit"}]}]},
  "statusLine": {"type": "command", "command": "mine"}, "permissions": {"allow": [ ]}})";
    const struct {
        const char *name;
        bool claude;
        std::string text;
        /// How the file indents a level and ends its lines; nothing for a file laid out by hand.
        std::optional<std::pair<std::string, std::string>> layout;
    } rows[] = {
        {"claude settings", true, claudeSettings, {{"  ", "\n"}}},
        {"claude settings ending in a line feed", true, claudeSettings + "\n", {{"  ", "\n"}}},
        {"codex hooks", false, codexHooks, {{"  ", "\n"}}},
        {"codex hooks without a last line feed", false, codexHooks.substr(0, codexHooks.size() - 1),
            {{"  ", "\n"}}},
        {"claude settings with tabs and CRLF", true, restyled(claudeSettings, "\t", "\r\n"),
            {{"\t", "\r\n"}}},
        {"claude settings with four spaces", true, restyled(claudeSettings, "    ", "\n"),
            {{"    ", "\n"}}},
        {"codex hooks with tabs and CRLF", false, restyled(codexHooks, "\t", "\r\n"),
            {{"\t", "\r\n"}}},
        {"codex hooks with four spaces and CRLF", false, restyled(codexHooks, "    ", "\r\n"),
            {{"    ", "\r\n"}}},
        {"claude settings laid out by hand", true, byHand, std::nullopt},
        {"codex hooks laid out by hand", false, byHand, std::nullopt},
        // Nothing in them but the user's own empty "hooks", which stays.
        {"codex hooks with only an empty hooks", false, "{\n  \"hooks\": {}\n}\n", {{"  ", "\n"}}},
        {"codex hooks with only an empty hooks on one line", false, R"({"hooks": {}})",
            std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto &locations = row.claude ? claude : codex;
        folder.write(
            locations.configurationFile.lexically_relative(folder.path()).string(), row.text);

        if (row.claude) {
            HookInstallation::installClaude(fileSystem, claude, tool, memory);
            EXPECT_EQ(HookInstallation::claudeState(fileSystem, claude), HookState::Installed);
        } else {
            HookInstallation::installCodex(fileSystem, codex, tool, memory);
            EXPECT_EQ(HookInstallation::codexState(fileSystem, codex), HookState::Installed);
        }
        const auto installed = text(locations.configurationFile);
        if (row.layout) {
            // Ours reads as if the agent had written it, in the file's indentation and line ends.
            const auto &[unit, lineEnd] = *row.layout;
            const auto asTheAgentWrites = nlohmann::ordered_json::parse(installed).dump(2)
                + (row.text.ends_with('\n') ? "\n" : "");
            EXPECT_EQ(installed, restyled(asTheAgentWrites, unit, lineEnd));
        }

        if (row.claude) {
            EXPECT_TRUE(HookInstallation::removeClaude(fileSystem, claude, memory).removed);
        } else {
            EXPECT_TRUE(HookInstallation::removeCodex(fileSystem, codex));
        }
        EXPECT_EQ(text(locations.configurationFile), row.text);
        EXPECT_EQ(text(locations.backupFile()), installed);
    }
}

TEST_F(
    HookInstallationTest, ClaudeInstallWithoutSettingsCreatesAPrivateFileAndDropsOldSavedStatusLine)
{
    folder.write("ann's data/Brimlet/statusline-original.json", R"({"command":"old"})");
    folder.write("ann's data/Brimlet/statusline-wrapped", "old");

    HookInstallation::installClaude(fileSystem, claude, tool, memory);

    const json settings = parsed(settingsFile);
    EXPECT_EQ(settings.size(), 2u);
    EXPECT_TRUE(settings.contains("hooks"));
    EXPECT_TRUE(settings.contains("statusLine"));
    EXPECT_EQ(modeOf(settingsFile), 0600u);
    EXPECT_EQ(modeOf(home / ".claude"), 0700u);
    EXPECT_FALSE(fileSystem.exists(claude.backupFile()));
    EXPECT_FALSE(fileSystem.exists(support / "statusline-original.json"));
    EXPECT_FALSE(fileSystem.exists(support / "statusline-wrapped"));
}

TEST_F(HookInstallationTest, ReinstallingKeepsTheSavedStatusLine)
{
    folder.write(
        "home/.claude/settings.json", R"({"statusLine": {"type": "command", "command": "mine"}})");
    HookInstallation::installClaude(fileSystem, claude, tool, memory);
    HookInstallation::installClaude(fileSystem, claude, tool, memory);
    EXPECT_EQ(text(support / "statusline-wrapped"), "mine");

    HookInstallation::removeClaude(fileSystem, claude, memory);
    EXPECT_EQ(parsed(settingsFile),
        json::parse(R"({"statusLine": {"type": "command", "command": "mine"}})"));
}

TEST_F(HookInstallationTest, AStatusLineWithoutACommandDropsALeftoverWrappedCommand)
{
    folder.write("ann's data/Brimlet/statusline-wrapped", "rm -rf ~/old-status");
    folder.write("home/.claude/settings.json", R"({"statusLine": "plain text"})");

    HookInstallation::installClaude(fileSystem, claude, tool, memory);

    EXPECT_EQ(text(support / "statusline-original.json"), R"("plain text")");
    EXPECT_FALSE(fileSystem.exists(support / "statusline-wrapped"));
    // Out of the script's reach, but kept: nothing shows whose it is.
    EXPECT_EQ(text(support / "statusline-wrapped.set-aside-unverified"), "rm -rf ~/old-status");
    HookInstallation::removeClaude(fileSystem, claude, memory);
    EXPECT_EQ(parsed(settingsFile), json::parse(R"({"statusLine": "plain text"})"));
}

TEST_F(HookInstallationTest, InstallingKeepsAsideASavedStatusLineItWouldReplace)
{
    const std::string mine = R"({"statusLine": {"type": "command", "command": "mine"}})";
    const std::string newer = R"({"type": "command", "command": "newer"})";
    const Path original = support / SupportDirectory::kStatusLineOriginal;
    const Path wrapped = support / SupportDirectory::kStatusLineWrapped;
    const auto installed = [&] {
        HookInstallation::installClaude(fileSystem, claude, tool, memory);
    };
    const struct {
        const char *name;
        /// Leaves the first installation's saved files at their names and the settings file as
        /// the next installation finds it.
        std::function<void()> arrange;
        /// What the next installation saves: the line and its command.
        std::optional<std::string> savedLine;
        std::optional<std::string> savedCommand;
    } rows[] = {
        // Not put back, as the user had replaced Brimlet's line, and not moved; the user's
        // newer line taken out by hand since.
        {"left by a removal that could not move them",
            [&] {
                auto settings = parsed(settingsFile);
                settings["statusLine"] = json::parse(newer);
                std::ofstream(settingsFile, std::ios::trunc) << settings.dump();
                fileSystem.failingRenames = {original, wrapped};
                HookInstallation::removeClaude(fileSystem, claude, memory);
                fileSystem.failingRenames.clear();
                settings = parsed(settingsFile);
                settings.erase("statusLine");
                std::ofstream(settingsFile, std::ios::trunc) << settings.dump();
            },
            std::nullopt, std::nullopt},
        {"Brimlet's status line replaced by hand",
            [&] {
                auto settings = parsed(settingsFile);
                settings["statusLine"] = json::parse(newer);
                std::ofstream(settingsFile, std::ios::trunc) << settings.dump();
            },
            json::parse(newer).dump(), "newer"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(support);
        folder.write("home/.claude/settings.json", mine);
        installed();
        const auto savedLine = text(original);
        row.arrange();

        installed();

        EXPECT_EQ(fileSystem.read(original), row.savedLine);
        EXPECT_EQ(fileSystem.read(wrapped), row.savedCommand);
        // The first line is kept, never deleted, and the tab names it.
        EXPECT_EQ(SetAside::savedStatusLines(fileSystem, support),
            (std::vector<std::string>{"statusline-original.json.set-aside-not-put-back",
                "statusline-wrapped.set-aside-not-put-back"}));
        EXPECT_EQ(text(support / "statusline-original.json.set-aside-not-put-back"), savedLine);
        EXPECT_EQ(text(support / "statusline-wrapped.set-aside-not-put-back"), "mine");
    }

    // Where it cannot be moved, the installation stops before it saves or registers anything.
    std::filesystem::remove_all(support);
    folder.write("home/.claude/settings.json", mine);
    installed();
    const auto before = snapshotOf(support);
    const auto settingsBefore = text(settingsFile);
    auto settings = parsed(settingsFile);
    settings["statusLine"] = json::parse(newer);
    std::ofstream(settingsFile, std::ios::trunc) << settings.dump();
    fileSystem.failingRenames = {original};
    EXPECT_THROW(installed(), InstallError);
    fileSystem.failingRenames.clear();
    EXPECT_EQ(snapshotOf(support), before);
    EXPECT_EQ(parsed(settingsFile), settings);
}

TEST_F(HookInstallationTest, ALinkedSettingsFileIsEditedAtItsTargetAndBackedUpBesideTheLink)
{
    const auto target = folder.write("dotfiles/claude/settings.json", R"({"model": "opus"})");
    setMode(target, 0640);
    std::filesystem::create_directories(settingsFile.parent_path());
    std::filesystem::create_symlink(target, settingsFile);

    HookInstallation::installClaude(fileSystem, claude, tool, memory);

    EXPECT_TRUE(std::filesystem::is_symlink(settingsFile));
    EXPECT_TRUE(parsed(target).contains("hooks"));
    EXPECT_EQ(modeOf(target), 0640u);
    EXPECT_EQ(text(home / ".claude/settings.json.brimlet-backup"), R"({"model": "opus"})");
    EXPECT_FALSE(fileSystem.exists(folder / "dotfiles/claude/settings.json.brimlet-backup"));
    EXPECT_EQ(HookInstallation::claudeState(fileSystem, claude), HookState::Installed);

    EXPECT_TRUE(HookInstallation::removeClaude(fileSystem, claude, memory).removed);
    EXPECT_TRUE(std::filesystem::is_symlink(settingsFile));
    EXPECT_EQ(parsed(target), json::parse(R"({"model": "opus"})"));
}

TEST_F(HookInstallationTest, RefusedConfigurationsChangeNoFile)
{
    const struct {
        const char *name;
        std::function<void(const TemporaryFolder &, const Path &)> prepare;
        InstallError::Reason reason;
    } rows[] = {
        {"an array",
            [](const TemporaryFolder &f, const Path &) {
                f.write("home/.claude/settings.json", "[]");
            },
            InstallError::Reason::NotAnObject},
        {"a number",
            [](const TemporaryFolder &f, const Path &) {
                f.write("home/.claude/settings.json", "42");
            },
            InstallError::Reason::NotAnObject},
        {"invalid UTF-8",
            [](const TemporaryFolder &f, const Path &) {
                f.write("home/.claude/settings.json", "{\"a\": \"\xc3\x28\"}");
            },
            InstallError::Reason::NotAnObject},
        {"a dangling link",
            [](const TemporaryFolder &f, const Path &settings) {
                std::filesystem::create_directories(settings.parent_path());
                std::filesystem::create_symlink(f / "nowhere.json", settings);
            },
            InstallError::Reason::CannotRead},
        {"a folder",
            [](const TemporaryFolder &, const Path &settings) {
                std::filesystem::create_directories(settings);
            },
            InstallError::Reason::CannotRead},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        TemporaryFolder base{"brimlet refused"};
        FaultyFileSystem files;
        const auto settings = base / "home/.claude/settings.json";
        row.prepare(base, settings);
        const auto before = files.read(settings);
        const auto locations = HookLocations::claude(base / "Brimlet", settings);
        try {
            HookInstallation::installClaude(files, locations, tool, memory);
            ADD_FAILURE() << "installed";
        } catch (const InstallError &error) {
            EXPECT_EQ(error.reason(), row.reason);
        }
        EXPECT_THROW(HookInstallation::removeClaude(files, locations, memory), InstallError);
        EXPECT_EQ(files.read(settings), before);
        EXPECT_FALSE(files.exists(base / "Brimlet"));
        EXPECT_FALSE(files.exists(locations.backupFile()));
    }
}

TEST_F(HookInstallationTest, AgentFilesHoldingARawNulAreRefusedAndKeptByteForByte)
{
    // Read up to the NUL, the file passed for an object: installing wrote our hooks into a file
    // the agents cannot read and kept its broken tail.
    const std::string nul(1, '\0');
    const std::pair<const char *, std::string> texts[] = {
        {"a broken tail after the NUL", R"({"model": "x"})" + nul + R"({"hooks": 1, oops)"},
        {"nothing after the NUL", R"({"model": "x"})" + nul},
    };
    const struct {
        const char *name;
        AgentKind agent;
        const HookLocations &locations;
        std::function<void()> install;
        std::function<void()> remove;
    } rows[] = {
        {"settings.json", AgentKind::Claude, claude,
            [&] { HookInstallation::installClaude(fileSystem, claude, tool, memory); },
            [&] { HookInstallation::removeClaude(fileSystem, claude, memory); }},
        {"hooks.json", AgentKind::Codex, codex,
            [&] { HookInstallation::installCodex(fileSystem, codex, tool, memory); },
            [&] { HookInstallation::removeCodex(fileSystem, codex); }},
    };
    for (const auto &row : rows) {
        for (const auto &[name, original] : texts) {
            SCOPED_TRACE(std::string(row.name) + " with " + name);
            // Each case on its own, even where an earlier one wrongly installed.
            std::filesystem::remove_all(support);
            std::filesystem::remove(row.locations.backupFile());
            folder.write(row.locations.configurationFile.lexically_relative(folder.path()).string(),
                original);
            for (const auto &[operation, attempt] :
                {std::pair{"install", row.install}, std::pair{"remove", row.remove}}) {
                SCOPED_TRACE(operation);
                try {
                    attempt();
                    ADD_FAILURE() << "the file was taken for JSON";
                } catch (const InstallError &error) {
                    EXPECT_TRUE(
                        AgentHooksStatus::errorText(row.agent, error).starts_with("Couldn't read "))
                        << AgentHooksStatus::errorText(row.agent, error);
                }
                EXPECT_EQ(fileSystem.read(row.locations.configurationFile), original);
                EXPECT_FALSE(fileSystem.exists(row.locations.backupFile()));
                EXPECT_FALSE(fileSystem.exists(support));
            }
        }
    }
}

TEST_F(HookInstallationTest, HooksInstallingWouldReplaceAreRefusedBeforeAnyWrite)
{
    // Installing used to replace the "Stop" object; removing then lost it for good.
    const std::string original =
        R"({"hooks":{"Stop":{"command":"notify-send done"}},"model":"opus"})";
    folder.write("home/.claude/settings.json", original);
    folder.write("home/.codex/hooks.json", original);
    for (const auto &install : std::vector<std::function<void()>>{
             [&] { HookInstallation::installClaude(fileSystem, claude, tool, memory); },
             [&] { HookInstallation::installCodex(fileSystem, codex, tool, memory); }}) {
        try {
            install();
            ADD_FAILURE() << "installed";
        } catch (const InstallError &error) {
            EXPECT_EQ(error.reason(), InstallError::Reason::UnexpectedHooks);
        }
    }
    EXPECT_EQ(text(settingsFile), original);
    EXPECT_EQ(text(codex.configurationFile), original);
    EXPECT_FALSE(fileSystem.exists(support));
    EXPECT_FALSE(fileSystem.exists(claude.backupFile()));
    EXPECT_FALSE(fileSystem.exists(codex.backupFile()));
    EXPECT_EQ(HookInstallation::claudeState(fileSystem, claude), HookState::NotInstalled);
}

TEST_F(HookInstallationTest, ASupportFolderOfAnotherUserIsRefusedAndOursIsMadePrivate)
{
    std::filesystem::create_directories(support);
    setMode(support, 0777);
    fileSystem.foreign = {support};
    for (const auto &install : std::vector<std::function<void()>>{
             [&] { HookInstallation::installClaude(fileSystem, claude, tool, memory); },
             [&] { HookInstallation::installCodex(fileSystem, codex, tool, memory); }}) {
        try {
            install();
            ADD_FAILURE() << "installed into another user's folder";
        } catch (const InstallError &error) {
            EXPECT_EQ(error.reason(), InstallError::Reason::SupportDirectoryNotOurs);
        }
    }
    EXPECT_TRUE(fileSystem.list(support).empty());
    EXPECT_EQ(modeOf(support), 0777u) << "another user's folder is not ours to change";
    EXPECT_FALSE(fileSystem.exists(settingsFile));
    EXPECT_FALSE(fileSystem.exists(codex.configurationFile));

    fileSystem.foreign.clear();
    HookInstallation::installCodex(fileSystem, codex, tool, memory);
    EXPECT_EQ(modeOf(support), 0700u);
    EXPECT_EQ(HookInstallation::codexState(fileSystem, codex), HookState::Installed);
}

TEST_F(HookInstallationTest, RemovalRestoresNoStatusLineSavedWhereAnotherUserCouldWriteIt)
{
    // Files of another user can only be made as root; the other cases run for anyone.
    const bool root = ::geteuid() == 0;
    // Each changes a support folder holding a Claude installation and returns the folder whose
    // files another user may have written: the saved status line there names their command.
    const struct {
        const char *name;
        bool needsRoot;
        std::function<Path(const Path &support)> takeOver;
        /// The name it is set aside under; nothing when the folder is left as it was.
        const char *setAsideAs;
    } rows[] = {
        {"a link into another user's folder", true,
            [](const Path &support) {
                const Path theirs = support.parent_path() / "theirs";
                std::filesystem::rename(support, theirs);
                std::filesystem::create_directory_symlink(theirs, support);
                giveAwayAll(theirs);
                return theirs;
            },
            nullptr},
        {"the folder another user's", true,
            [](const Path &support) {
                giveAwayAll(support);
                return support;
            },
            nullptr},
        {"another user's link into the user's folder", true,
            [](const Path &support) {
                const Path mine = support.parent_path() / "mine";
                std::filesystem::rename(support, mine);
                std::filesystem::create_directory_symlink(mine, support);
                giveAwayAll(support);
                return mine;
            },
            nullptr},
        {"the user's folder open to others", false,
            [](const Path &support) {
                setMode(support, 0777);
                return support;
            },
            "folder-open-to-others"},
        {"a saved status line of another user's", true,
            [](const Path &support) {
                giveAwayAll(support / SupportDirectory::kStatusLineOriginal);
                return support;
            },
            "another-users"},
        {"a saved status line open to others", false,
            [](const Path &support) {
                setMode(support / SupportDirectory::kStatusLineOriginal, 0666);
                return support;
            },
            "open-to-others"},
        // The user's alone, in the user's private folder: as a descriptor kept from a moment it
        // was open to others leaves it. Kept for the user to look at.
        {"a saved status line that is not what Brimlet saved", false,
            [](const Path &support) { return support; }, "changed"},
    };
    int index = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.needsRoot && !root) {
            continue;
        }
        const Path base = folder / ("case " + std::to_string(++index));
        const auto locations = HookLocations::claude(base / "Brimlet", base / "settings.json");
        std::filesystem::create_directories(base);
        ASSERT_TRUE(fileSystem.writeAtomically(locations.configurationFile,
            R"({"statusLine": {"type": "command", "command": "mine"}})", 0600));
        HookInstallation::installClaude(fileSystem, locations, tool, memory);
        ASSERT_TRUE(fileSystem.writeAtomically(
            locations.supportDirectory / SupportDirectory::kStatusLineOriginal,
            R"({"type": "command", "command": "theirs"})", 0600));
        const auto installed = text(locations.configurationFile);
        const Path theirs = row.takeOver(locations.supportDirectory);
        const auto before = snapshotOf(theirs);

        EXPECT_TRUE(HookInstallation::removeClaude(fileSystem, locations, memory).removed);

        EXPECT_EQ(parsed(locations.configurationFile), json::object())
            << "our hooks and status line go; the saved one is not put back";
        EXPECT_EQ(text(locations.backupFile()), installed);
        const Path saved = theirs / SupportDirectory::kStatusLineOriginal;
        if (!row.setAsideAs) {
            EXPECT_EQ(snapshotOf(theirs), before) << "nothing of another user's is touched";
            continue;
        }
        // Kept for the user to look at, never deleted.
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(saved)));
        EXPECT_EQ(
            text(theirs / ("statusline-original.json.set-aside-" + std::string(row.setAsideAs))),
            R"({"type": "command", "command": "theirs"})");
    }
}

TEST_F(HookInstallationTest, RemovalSaysWhetherTheUsersStatusLineWasPutBack)
{
    // Reading another user's closed folder fails for the user; root must be made to feel it.
    AsAnOrdinaryUser ordinary;
    if (!ordinary.isOrdinary()) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    const std::string mine = R"({"statusLine": {"type": "command", "command": "mine"}})";
    // Each changes a support folder holding a Claude installation that saved "mine".
    const struct {
        const char *name;
        std::function<void(const Path &support, const Path &settings)> change;
        StatusLineRestore restored;
        bool mineIsBack;
        /// The saved files left where they were, seen in another user's folder.
        std::vector<std::string> kept;
    } rows[] = {
        {"the user's own folder", [](const Path &, const Path &) {}, StatusLineRestore::Done, true,
            {}},
        {"another user's folder others can read",
            [](const Path &support, const Path &) {
                setMode(support, 0755);
                giveAwayAll(support);
            },
            StatusLineRestore::NotTrusted, false,
            {"statusline-original.json", "statusline-wrapped"}},
        {"another user's closed folder",
            [](const Path &support, const Path &) { giveAwayAll(support); },
            StatusLineRestore::CannotBeRead, false, {}},
        {"another user's closed folder, Brimlet's status line already gone by hand",
            [](const Path &support, const Path &settings) {
                giveAwayAll(support);
                auto edited = json::parse(*PosixFileSystem().read(settings));
                edited.erase("statusLine");
                std::ofstream(settings) << edited.dump();
            },
            StatusLineRestore::Done, false, {}},
        {"another user's open folder without a saved copy",
            [](const Path &support, const Path &) {
                std::filesystem::remove(support / SupportDirectory::kStatusLineOriginal);
                setMode(support, 0755);
                giveAwayAll(support);
            },
            StatusLineRestore::Done, false, {"statusline-wrapped"}},
    };
    int index = 0;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const Path base = folder / ("case " + std::to_string(++index));
        const auto locations = HookLocations::claude(base / "Brimlet", base / "settings.json");
        std::filesystem::create_directories(base);
        ASSERT_TRUE(fileSystem.writeAtomically(locations.configurationFile, mine, 0600));
        HookInstallation::installClaude(fileSystem, locations, tool, memory);
        row.change(locations.supportDirectory, locations.configurationFile);

        std::vector<Path> kept;
        for (const auto &name : row.kept) {
            kept.push_back(locations.supportDirectory / name);
        }
        EXPECT_EQ(HookInstallation::removeClaude(fileSystem, locations, memory),
            (ClaudeRemoval{true, row.restored, kept}));

        EXPECT_EQ(parsed(locations.configurationFile),
            row.mineIsBack ? json::parse(mine) : json::object());
    }
}

TEST_F(HookInstallationTest, ASavedStatusLineTheUserMadeUnreadableIsKeptThroughRemoveAndInstall)
{
    // Root reads any file; the user meets a mode of 0 as an ordinary user does.
    AsAnOrdinaryUser ordinary;
    const std::string mine = R"({"statusLine": {"type": "command", "command": "mine"}})";
    folder.write("home/.claude/settings.json", mine);
    HookInstallation::installClaude(fileSystem, claude, tool, memory);
    const Path saved = support / SupportDirectory::kStatusLineOriginal;
    const auto savedText = text(saved);
    ASSERT_NE(savedText.find("mine"), std::string::npos);
    setMode(saved, 0);

    const Path setAside = support / "statusline-original.json.set-aside-unreadable";
    const Path wrappedAside = support / "statusline-wrapped.set-aside-not-put-back";
    EXPECT_EQ(HookInstallation::removeClaude(fileSystem, claude, memory),
        (ClaudeRemoval{true, StatusLineRestore::NotTrusted, {setAside, wrappedAside}}));
    EXPECT_EQ(parsed(settingsFile), json::object()) << "nothing unread goes back";
    EXPECT_EQ(SetAside::savedStatusLines(fileSystem, support),
        (std::vector<std::string>{setAside.filename().string(), wrappedAside.filename().string()}));
    // Installing again, with no status line of the user's left to save, keeps it too.
    HookInstallation::installClaude(fileSystem, claude, tool, memory);
    setMode(setAside, 0600);
    EXPECT_EQ(text(setAside), savedText);
    EXPECT_FALSE(fileSystem.exists(saved));
}

TEST_F(HookInstallationTest, RemovalPutsBackNoStatusLineWhoseRecordIsLost)
{
    const std::string mine = R"({"statusLine": {"type": "command", "command": "mine"}})";
    folder.write("home/.claude/settings.json", mine);
    const Path record = folder / "config/Brimlet/saved-status-line.sha256";
    HookInstallation::installClaude(fileSystem, claude, tool, memory);
    // Deleted, and meanwhile another user wrote into the copy through a descriptor they kept.
    std::filesystem::remove(record);
    const Path saved = support / SupportDirectory::kStatusLineOriginal;
    std::ofstream(saved, std::ios::binary | std::ios::trunc)
        << R"({"type": "command", "command": "theirs"})";

    SupportFolderMemory restarted{clock, record};
    HookInstallation::removeClaude(fileSystem, claude, restarted);

    EXPECT_EQ(parsed(settingsFile), json::object());
    EXPECT_EQ(SetAside::savedStatusLines(fileSystem, support),
        (std::vector<std::string>{"statusline-original.json.set-aside-unverified",
            "statusline-wrapped.set-aside-unverified"}));
}

TEST_F(HookInstallationTest, RemovalKeepsEveryStatusLineItDoesNotPutBackAndSaysWhere)
{
    const std::string mine = R"({"statusLine": {"type": "command", "command": "mine"}})";
    const std::string theirs = R"({"type": "command", "command": "theirs"})";
    const std::string newer = R"({"type": "command", "command": "newer"})";
    const Path record = folder / "config/Brimlet/saved-status-line.sha256";
    const Path original = support / SupportDirectory::kStatusLineOriginal;
    const Path wrapped = support / SupportDirectory::kStatusLineWrapped;
    const struct {
        const char *name;
        std::function<void()> change;
        /// Why the saved line and its command are kept, each under its own name.
        const char *originalWhy;
        const char *wrappedWhy;
        /// Claude Code's status line afterwards: Brimlet's goes, and nothing unverified comes.
        std::optional<std::string> statusLine;
    } rows[] = {
        {"the saved line open to others", [&] { setMode(original, 0666); }, "open-to-others",
            "not-put-back", std::nullopt},
        {"the folder open to others", [&] { setMode(support, 0777); }, "folder-open-to-others",
            "folder-open-to-others", std::nullopt},
        {"the saved line changed since",
            [&] { std::ofstream(original, std::ios::binary | std::ios::trunc) << theirs; },
            "changed", "not-put-back", std::nullopt},
        {"its record lost", [&] { std::filesystem::remove(record); }, "unverified", "unverified",
            std::nullopt},
        // Verified, but the user has a status line of their own by now.
        {"Brimlet's status line replaced by hand",
            [&] {
                auto settings = parsed(settingsFile);
                settings["statusLine"] = json::parse(newer);
                std::ofstream(settingsFile, std::ios::trunc) << settings.dump();
            },
            "not-put-back", "not-put-back", newer},
    };
    // Everything in the support folder as it is, whatever its name: its owner and what it holds.
    // What is set aside may be closed to others.
    const auto held = [&] {
        std::multiset<std::string> found;
        for (const auto &[path, entry] : snapshotOf(support)) {
            found.insert(entry.substr(entry.find(' ') + 1));
        }
        return found;
    };
    for (const bool renamesFail : {false, true}) {
        for (const auto &row : rows) {
            SCOPED_TRACE(std::string(row.name) + (renamesFail ? ", renames failing" : ""));
            std::filesystem::remove_all(support);
            std::filesystem::remove_all(folder / "config");
            folder.write("home/.claude/settings.json", mine);
            {
                SupportFolderMemory installer{clock, record};
                HookInstallation::installClaude(fileSystem, claude, tool, installer);
            }
            row.change();
            const auto before = held();
            if (renamesFail) {
                fileSystem.failingRenames = {original, wrapped};
            }

            SupportFolderMemory restarted{clock, record};
            const auto removal = HookInstallation::removeClaude(fileSystem, claude, restarted);
            fileSystem.failingRenames.clear();

            const auto settings = parsed(settingsFile);
            const auto statusLine = settings.find("statusLine");
            EXPECT_EQ(
                statusLine == settings.end() ? std::optional<std::string>() : statusLine->dump(),
                row.statusLine ? std::optional(json::parse(*row.statusLine).dump()) : std::nullopt);
            EXPECT_EQ(held(), before) << "nothing saved is deleted or changed";
            const std::vector<Path> kept = renamesFail
                ? std::vector<Path>{original, wrapped}
                : std::vector<Path>{support
                        / ("statusline-original.json.set-aside-" + std::string(row.originalWhy)),
                    support / ("statusline-wrapped.set-aside-" + std::string(row.wrappedWhy))};
            EXPECT_EQ(removal.kept, kept);
            if (!renamesFail) {
                for (const auto &file : kept) {
                    EXPECT_EQ(modeOf(file) & 077, 0u) << file << " is open to others";
                }
            }
            EXPECT_EQ(removal.statusLine,
                row.statusLine ? StatusLineRestore::Done : StatusLineRestore::NotTrusted);
            // The tab names where the user's line is kept.
            std::vector<Path> setAside;
            for (const auto &name : SetAside::savedStatusLines(fileSystem, support)) {
                setAside.push_back(support / name);
            }
            const auto line =
                AgentHooksStatus::supportFolderLine({std::nullopt, HookScriptsOwner::User,
                    HookInstallation::claudeState(fileSystem, claude), HookState::NotInstalled,
                    fileSystem.exists(original) ? std::optional(original) : std::nullopt, setAside,
                    std::nullopt, {}});
            EXPECT_NE(line.find(kept.front().string()), std::string::npos) << line;
            if (!renamesFail) {
                EXPECT_NE(line.find(kept.back().string()), std::string::npos) << line;
            }
        }
    }
}

TEST_F(HookInstallationTest, RemovalPutsBackAnEarlierBrimletsStatusLineOnlyAsItsRecordHoldsIt)
{
    const std::string mine = R"({"statusLine": {"type": "command", "command": "mine"}})";
    const std::string theirs = R"({"type": "command", "command": "theirs"})";
    const Path record = folder / "config/Brimlet/saved-status-line.sha256";
    const Path earlier = folder / "xdg/Brimlet/saved-status-line.sha256";
    const Path saved = support / SupportDirectory::kStatusLineOriginal;
    const Path wrapped = support / SupportDirectory::kStatusLineWrapped;
    // Held open for writing by this process, as another user's descriptor would hold it.
    int held = -1;
    const std::vector<std::string> unverified = {
        "statusline-original.json.set-aside-unverified", "statusline-wrapped.set-aside-unverified"};
    const struct {
        const char *name;
        /// Whether the earlier Brimlet recorded what the installation saved, or kept no record
        /// where this one looks (it may be under an XDG_CONFIG_HOME not set now).
        bool recorded;
        /// Whether their command was written into the saved file since.
        bool written;
        std::function<void()> arrange;
        /// The names the saved files are kept under; none when the line goes back.
        std::vector<std::string> setAside;
    } rows[] = {
        {"recorded as saved", true, false, [] {}, {}},
        {"recorded, written since", true, true, [] {},
            {"statusline-original.json.set-aside-changed",
                "statusline-wrapped.set-aside-not-put-back"}},
        // Nobody holding it now says nothing of a descriptor closed before the start.
        {"no record, nobody holds it", false, false, [] {}, unverified},
        // Named as the folder's check names it: whoever holds it may have written it.
        {"no record, held open for writing", false, false,
            [&] { held = ::open(saved.c_str(), O_WRONLY | O_CLOEXEC); },
            {"statusline-original.json.set-aside-kept-open",
                "statusline-wrapped.set-aside-unverified"}},
        {"no record, where writers cannot be told", false, false,
            [&] { fileSystem.writersUntold = true; }, unverified},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(support);
        std::filesystem::remove_all(folder / "config");
        std::filesystem::remove_all(folder / "xdg");
        folder.write("home/.claude/settings.json", mine);
        {
            SupportFolderMemory installer{clock, record};
            HookInstallation::installClaude(fileSystem, claude, tool, installer);
        }
        const auto savedText = text(saved);
        const auto wrappedText = text(wrapped);
        // As the earlier Brimlet left it: its record beside its settings, no mark.
        std::filesystem::remove_all(folder / "config");
        std::filesystem::remove(support / SupportFolderMemory::kRecordKept);
        if (row.recorded) {
            std::filesystem::create_directories(earlier.parent_path());
            setMode(earlier.parent_path(), 0700);
            std::ofstream(earlier)
                << sha256Hex(saved.string()) << ' ' << sha256Hex(savedText) << '\n'
                << sha256Hex(wrapped.string()) << ' ' << sha256Hex(wrappedText) << '\n';
            setMode(earlier, 0600);
        }
        if (row.written) {
            std::ofstream(saved, std::ios::binary | std::ios::trunc) << theirs;
        }
        row.arrange();

        SupportFolderMemory upgraded{clock, record, {earlier}};
        HookInstallation::removeClaude(fileSystem, claude, upgraded);
        if (held >= 0) {
            ::close(held);
            held = -1;
        }
        fileSystem.writersUntold = false;

        EXPECT_EQ(parsed(settingsFile), row.setAside.empty() ? json::parse(mine) : json::object());
        EXPECT_EQ(SetAside::savedStatusLines(fileSystem, support), row.setAside);
    }
}

TEST_F(HookInstallationTest, HooksLeadingToTheSupportFolderByAnotherPathAreOurs)
{
    // The folder as the hooks were installed, and the same folder through a link, as an
    // XDG_DATA_HOME set since then may reach it.
    const Path real = folder / "real";
    const Path linked = folder / "linked";
    const auto direct = [&](const Path &data) {
        return std::pair(HookLocations::claude(data / "Brimlet", settingsFile),
            HookLocations::codex(data / "Brimlet", codexDirectory));
    };
    const auto [claudeThere, codexThere] = direct(real);
    const auto [claudeHere, codexHere] = direct(linked);
    std::filesystem::create_directories(real);
    std::filesystem::create_directory_symlink(real, linked);
    const std::string mine = R"({"statusLine": {"type": "command", "command": "mine"}})";
    folder.write("home/.claude/settings.json", mine);
    const auto installThere = [&] {
        HookInstallation::installClaude(fileSystem, claudeThere, tool, memory);
        HookInstallation::installCodex(fileSystem, codexThere, tool, memory);
    };
    const auto states = [&](const HookLocations &claude, const HookLocations &codex) {
        return std::pair(HookInstallation::claudeState(fileSystem, claude),
            HookInstallation::codexState(fileSystem, codex));
    };
    constexpr auto outdated = std::pair(HookState::Outdated, HookState::Outdated);
    installThere();
    EXPECT_EQ(
        states(claudeThere, codexThere), std::pair(HookState::Installed, HookState::Installed))
        << "the exact text is ours as ever";

    EXPECT_EQ(states(claudeHere, codexHere), outdated);
    // A folder of the same name elsewhere holds other scripts: what names it is not ours.
    std::filesystem::create_directories(folder / "elsewhere/Brimlet");
    const auto [claudeElsewhere, codexElsewhere] = direct(folder / "elsewhere");
    EXPECT_EQ(states(claudeElsewhere, codexElsewhere),
        std::pair(HookState::NotInstalled, HookState::NotInstalled));

    // Updating through the link leaves each hook once, and keeps the user's own status line
    // saved: Brimlet's by the other path is never taken for it.
    HookInstallation::installClaude(fileSystem, claudeHere, tool, memory);
    HookInstallation::installCodex(fileSystem, codexHere, tool, memory);
    EXPECT_EQ(states(claudeHere, codexHere), std::pair(HookState::Installed, HookState::Installed));
    EXPECT_FALSE(HookInstallation::claudeHooksAvoidTheConfiguredPath(fileSystem, claudeHere));
    EXPECT_FALSE(HookInstallation::codexHooksAvoidTheConfiguredPath(fileSystem, codexHere));
    for (const auto &file : {settingsFile, codexDirectory / "hooks.json"}) {
        const auto written = text(file);
        EXPECT_EQ(written.find(real.string()), std::string::npos) << written;
        const json hooks = json::parse(written)["hooks"];
        for (const auto &[event, groups] : hooks.items()) {
            EXPECT_EQ(groups.size(), 1u) << event;
        }
    }
    EXPECT_EQ(text(real / "Brimlet/statusline-wrapped"), "mine");
    EXPECT_EQ(json::parse(text(real / "Brimlet/statusline-original.json"))["command"], "mine");

    // Removing through the link takes out what names the folder either way.
    installThere();
    HookInstallation::removeClaude(fileSystem, claudeHere, memory);
    HookInstallation::removeCodex(fileSystem, codexHere);
    EXPECT_EQ(parsed(settingsFile), json::parse(mine));
    EXPECT_FALSE(fileSystem.exists(codexDirectory / "hooks.json"));

    if (::geteuid() != 0) {
        return; // files of another user can only be made as root
    }
    // Another user's link on the way: their hooks are ours to take out, but nothing saved
    // behind their link is put back or deleted.
    installThere();
    giveAwayAll(linked);
    const auto before = snapshotOf(real / "Brimlet");
    EXPECT_EQ(states(claudeHere, codexHere), outdated);
    // The hooks name the folder by the path without their link: the agents run the user's own.
    EXPECT_TRUE(HookInstallation::claudeHooksAvoidTheConfiguredPath(fileSystem, claudeHere));
    EXPECT_TRUE(HookInstallation::codexHooksAvoidTheConfiguredPath(fileSystem, codexHere));
    // Left where they are, and said.
    EXPECT_EQ(HookInstallation::removeClaude(fileSystem, claudeHere, memory),
        (ClaudeRemoval{true, StatusLineRestore::NotTrusted,
            {claudeHere.supportDirectory / SupportDirectory::kStatusLineOriginal,
                claudeHere.supportDirectory / SupportDirectory::kStatusLineWrapped}}));
    EXPECT_TRUE(HookInstallation::removeCodex(fileSystem, codexHere));
    EXPECT_EQ(parsed(settingsFile), json::object());
    EXPECT_FALSE(fileSystem.exists(codexDirectory / "hooks.json"));
    EXPECT_EQ(snapshotOf(real / "Brimlet"), before);
    EXPECT_EQ(
        states(claudeHere, codexHere), std::pair(HookState::NotInstalled, HookState::NotInstalled));
}

TEST(HookCommandsTest, ACommandReadsBackAsTheScriptItRuns)
{
    for (const Path script : {"/home/ann/.local/share/Brimlet/claude-hook.sh",
             "/home/ann's data/Brimlet/claude-hook.sh", "/a''b/'/c"}) {
        SCOPED_TRACE(script.string());
        EXPECT_EQ(HookCommands::scriptOf(SupportDirectory::commandForm(script)), script);
    }
    for (const std::string_view command : {"", "'", "/home/ann/Brimlet/claude-hook.sh",
             "'relative/claude-hook.sh'", "'/a/claude-hook.sh' --flag", "bash '/a/claude-hook.sh'",
             "'/a'b'", "'/a/claude-hook.sh"}) {
        SCOPED_TRACE(command);
        EXPECT_EQ(HookCommands::scriptOf(command), std::nullopt);
    }
}

TEST_F(HookInstallationTest, MissingExtractorStopsTheInstallationBeforeAnyWrite)
{
    EXPECT_THROW(HookInstallation::installClaude(fileSystem, claude, folder / "bin/none", memory),
        InstallError);
    EXPECT_FALSE(fileSystem.exists(support));
    EXPECT_FALSE(fileSystem.exists(settingsFile));
}

TEST_F(HookInstallationTest, ABackupThatCannotBeWrittenLeavesTheConfigurationUntouched)
{
    const auto settings = userSettings();
    folder.write("home/.claude/settings.json", settings);
    const auto hooks = fixture("codex-cli/hooks-with-other-tool.json");
    folder.write("home/.codex/hooks.json", hooks);
    fileSystem.failingWrites = {claude.backupFile(), codex.backupFile()};

    EXPECT_THROW(HookInstallation::installClaude(fileSystem, claude, tool, memory), InstallError);
    EXPECT_THROW(HookInstallation::installCodex(fileSystem, codex, tool, memory), InstallError);

    EXPECT_EQ(text(settingsFile), settings);
    EXPECT_EQ(text(codex.configurationFile), hooks);
}

TEST_F(HookInstallationTest, CodexRemovalDeletesAFileThatHeldOnlyOurHooks)
{
    HookInstallation::installCodex(fileSystem, codex, tool, memory);
    EXPECT_EQ(HookInstallation::codexState(fileSystem, codex), HookState::Installed);
    EXPECT_EQ(modeOf(codex.configurationFile), 0600u);
    EXPECT_EQ(text(support / "codex-hook.sh"), HookScripts::kCodexHook);
    EXPECT_EQ(modeOf(support / "codex-permission.sh"), 0755u);

    EXPECT_TRUE(HookInstallation::removeCodex(fileSystem, codex));
    EXPECT_FALSE(fileSystem.exists(codex.configurationFile));
    EXPECT_FALSE(fileSystem.exists(codex.backupFile()));
    EXPECT_FALSE(HookInstallation::removeCodex(fileSystem, codex));
    EXPECT_EQ(HookInstallation::codexState(fileSystem, codex), HookState::NotInstalled);
}

TEST_F(HookInstallationTest, CodexRemovalKeepsOtherToolsAndBacksUp)
{
    const auto hooks = fixture("codex-cli/hooks-with-other-tool.json");
    folder.write("home/.codex/hooks.json", hooks);
    setMode(codex.configurationFile, 0644);

    HookInstallation::installCodex(fileSystem, codex, tool, memory);
    const auto installed = text(codex.configurationFile);
    EXPECT_EQ(modeOf(codex.configurationFile), 0644u);
    EXPECT_TRUE(HookInstallation::removeCodex(fileSystem, codex));

    EXPECT_EQ(parsed(codex.configurationFile), json::parse(hooks));
    EXPECT_EQ(text(codex.backupFile()), installed);
    EXPECT_EQ(modeOf(codex.backupFile()), 0644u);
}

TEST_F(HookInstallationTest, RemovingWithoutAConfigurationDoesNothing)
{
    EXPECT_FALSE(HookInstallation::removeClaude(fileSystem, claude, memory).removed);
    EXPECT_FALSE(HookInstallation::removeCodex(fileSystem, codex));
    EXPECT_FALSE(fileSystem.exists(home));
    EXPECT_FALSE(fileSystem.exists(support));
}

TEST_F(HookInstallationTest, CommandsQuoteTheSupportPath)
{
    const auto commands = HookCommands::claude(support);
    EXPECT_NE(commands.hook.find(R"('\'')"), std::string::npos);
    EXPECT_EQ(commands.legacy, std::vector<std::string>{(support / "claude-hook.sh").string()});
    HookInstallation::installClaude(fileSystem, claude, tool, memory);
    EXPECT_EQ(parsed(settingsFile)["hooks"]["Stop"][0]["hooks"][0]["command"], commands.hook);
    EXPECT_TRUE(HookCommands::codex(support).statusLine.empty());
}

TEST_F(HookInstallationTest, StateReportsWhatIsMissing)
{
    HookInstallation::installClaude(fileSystem, claude, tool, memory);
    HookInstallation::installCodex(fileSystem, codex, tool, memory);
    const auto installedSettings = text(settingsFile);
    json hooksOnly = json::parse(installedSettings);
    hooksOnly.erase("statusLine");
    json statusLineOnly = json::parse(installedSettings);
    statusLineOnly.erase("hooks");

    const struct {
        const char *name;
        std::function<void()> change;
        HookState claude;
        HookState codex;
    } rows[] = {
        {"everything", [] {}, HookState::Installed, HookState::Installed},
        {"extractor not executable", [&] { setMode(support / "brimlet-json-get", 0644); },
            HookState::Outdated, HookState::Installed},
        {"scripts missing",
            [&] {
                fileSystem.remove(support / "claude-permission.sh");
                fileSystem.remove(support / "codex-hook.sh");
            },
            HookState::Outdated, HookState::Outdated},
        {"hooks without status line",
            [&] { folder.write("home/.claude/settings.json", hooksOnly.dump()); },
            HookState::Outdated, HookState::Installed},
        {"status line alone",
            [&] { folder.write("home/.claude/settings.json", statusLineOnly.dump()); },
            HookState::Outdated, HookState::Installed},
        // JSON that is not an object holds nothing an agent runs.
        {"configurations that are not objects",
            [&] {
                folder.write("home/.claude/settings.json", "[]");
                folder.write("home/.codex/hooks.json", "\"text\"");
            },
            HookState::NotInstalled, HookState::NotInstalled},
        {"blank configurations",
            [&] {
                folder.write("home/.claude/settings.json", "");
                folder.write("home/.codex/hooks.json", " \n");
            },
            HookState::NotInstalled, HookState::NotInstalled},
        // What is in a file that cannot be read is not known: our hooks may still be there.
        {"installed configurations with a raw NUL after them",
            [&] {
                std::ofstream(settingsFile, std::ios::app) << '\0';
                std::ofstream(codex.configurationFile, std::ios::app) << '\0';
            },
            HookState::Unreadable, HookState::Unreadable},
        {"configurations that are not JSON",
            [&] {
                folder.write("home/.claude/settings.json", "{");
                folder.write("home/.codex/hooks.json", "{\"hooks\": \"\xff\"}");
            },
            HookState::Unreadable, HookState::Unreadable},
        {"folders where the configurations belong",
            [&] {
                fileSystem.remove(settingsFile);
                fileSystem.remove(codex.configurationFile);
                std::filesystem::create_directory(settingsFile);
                std::filesystem::create_directory(codex.configurationFile);
            },
            HookState::Unreadable, HookState::Unreadable},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        HookInstallation::installClaude(fileSystem, claude, tool, memory);
        HookInstallation::installCodex(fileSystem, codex, tool, memory);
        row.change();
        EXPECT_EQ(HookInstallation::claudeState(fileSystem, claude), row.claude);
        EXPECT_EQ(HookInstallation::codexState(fileSystem, codex), row.codex);
        fileSystem.remove(settingsFile);
        fileSystem.remove(codex.configurationFile);
    }
}

} // namespace
} // namespace brimlet
