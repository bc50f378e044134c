#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/agents/RequestDesk.h"
#include "core/agents/supportfolder/SupportDirectory.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"
#include "core/settings/AgentHooksStatus.h"
#include "core/text/Sha256.h"
#include "support/AgentMonitorHarness.h"
#include "support/AnotherUsersFiles.h"
#include "support/OwnCopies.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace brimlet {
namespace {

using nlohmann::json;
using Path = std::filesystem::path;

constexpr std::string_view kBuiltTool = "#!/bin/sh\n# stands in for the extractor\n";

const auto kOwnCopies = ownCopies(kBuiltTool);

/// What the installation saved of the user's own status line.
const struct {
    const char *name;
    const char *saved;
} kSavedStatusLines[] = {
    {"statusline-original.json", R"({"type": "command", "command": "printf mine"})"},
    {"statusline-wrapped", "printf mine"},
};

/// Whether Brimlet runs, and has looked at the folder, when another user takes hold of its files.
const struct {
    const char *name;
    bool running;
} kWhileRunningOrNot[] = {{"while Brimlet runs", true}, {"while Brimlet is not running", false}};

std::optional<std::string> contentsOf(const Path &file)
{
    std::ifstream stream(file, std::ios::binary);
    if (!stream) {
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(stream), {});
}

/// Both monitors over a home folder whose agents have Brimlet's hooks installed, the user's
/// own status line saved beside them.
class SupportFolderCheckTest : public ::testing::Test, protected AgentMonitorHarness
{
protected:
    void SetUp() override
    {
        if (::geteuid() != 0) {
            GTEST_SKIP() << "files of another user can only be made as root";
        }
        std::filesystem::create_directories(builtTool().parent_path());
        std::ofstream(builtTool(), std::ios::binary) << kBuiltTool;
        std::filesystem::permissions(builtTool(), std::filesystem::perms(0755));
        writeAt(home() / ".claude/settings.json",
            R"({"statusLine": {"type": "command", "command": "printf mine"}})", clock.now());
        claude->installHooks();
        codex->installHooks();
        for (const auto &saved : kSavedStatusLines) {
            ASSERT_EQ(contentsOf(support() / saved.name), saved.saved);
        }
    }

    Path builtTool() const { return home() / "build/brimlet-json-get"; }
    Path marker() const { return home() / "their-text-ran"; }
    /// A text that leaves a mark when it runs.
    std::string foreignText() const { return "#!/bin/sh\ntouch '" + marker().string() + "'\n"; }

    /// Brimlet as it starts again: a new memory reads its record from the file, and those
    /// \p earlierRecords an earlier Brimlet kept.
    void restart(std::vector<Path> earlierRecords = {})
    {
        claude.reset();
        codex.reset();
        restartedMemory = std::make_unique<SupportFolderMemory>(
            wallClock, recordFile(), std::move(earlierRecords));
        restartedServices = std::make_unique<AgentServices>(services);
        restartedServices->supportFolderMemory = restartedMemory.get();
        claude = std::make_unique<ClaudeMonitor>(
            ClaudeMonitor::Locations::standard(home(), support(), builtTool()), *restartedServices);
        codex = std::make_unique<CodexMonitor>(
            CodexMonitor::Locations::standard(home(), support(), builtTool()), *restartedServices);
    }

    /// Runs every script as its agent does, with an event on its input; the permission scripts
    /// step aside at once, as no heartbeat is there.
    void runEveryScript() const
    {
        const Path payload = home() / "payload.json";
        std::ofstream(payload) << R"({"session_id":"s1","model":{"display_name":"M"}})";
        for (const auto &copy : kOwnCopies) {
            if (copy.name == std::string_view("brimlet-json-get")) {
                continue;
            }
            const std::string command = SupportDirectory::commandForm(support() / copy.name) + " < "
                + SupportDirectory::commandForm(payload) + " > /dev/null 2>&1";
            EXPECT_EQ(std::system(command.c_str()), 0) << copy.name;
        }
    }

    /// Every script and the tool hold Brimlet's bytes, and each saved status-line file either
    /// holds what the installation saved or was set aside.
    void expectNothingOfTheirs() const
    {
        for (const auto &copy : kOwnCopies) {
            SCOPED_TRACE(copy.name);
            EXPECT_EQ(contentsOf(support() / copy.name), copy.ours);
        }
        for (const auto &saved : kSavedStatusLines) {
            SCOPED_TRACE(saved.name);
            const auto now = contentsOf(support() / saved.name);
            if (now) {
                EXPECT_EQ(now, saved.saved);
            } else {
                EXPECT_TRUE(std::filesystem::exists(
                    support() / (saved.name + std::string(".set-aside-changed"))));
            }
        }
        runEveryScript();
        EXPECT_FALSE(std::filesystem::exists(marker())) << "another user's text ran";
    }

    /// Every file the agents run, and with \p savedStatusLine the saved status line's files.
    std::vector<Path> filesTheAgentsRun(bool savedStatusLine) const
    {
        std::vector<Path> files;
        for (const auto &copy : kOwnCopies) {
            files.push_back(support() / copy.name);
        }
        if (savedStatusLine) {
            for (const auto &saved : kSavedStatusLines) {
                files.push_back(support() / saved.name);
            }
        }
        return files;
    }

    /// A careless recursive chmod opens the support folder and all in it to others while
    /// \p meanwhile lets another user take hold of its files; it is undone before Brimlet looks.
    void openToOthersWhile(const std::function<void()> &meanwhile) const
    {
        ASSERT_EQ(std::system(("chmod 711 " + SupportDirectory::commandForm(home())).c_str()), 0);
        const std::string folder = SupportDirectory::commandForm(support());
        ASSERT_EQ(std::system(("chmod -R 777 " + folder).c_str()), 0);
        meanwhile();
        ASSERT_EQ(std::system(("chmod -R go-w " + folder).c_str()), 0);
    }

    /// A fresh installation; with \p running Brimlet started again over it and has looked.
    void installAfresh(bool running)
    {
        claude->installHooks();
        codex->installHooks();
        if (running) {
            restart();
            claude->start();
            codex->start();
        }
    }

    /// Brimlet looks at the folder: at its next round while it runs, else as it starts again.
    void lookAgain(bool running)
    {
        if (running) {
            scheduler.advance(RequestDesk::kLoopInterval);
        } else {
            restart();
            claude->start();
            codex->start();
        }
    }

    std::unique_ptr<ClaudeMonitor> claude = std::make_unique<ClaudeMonitor>(
        ClaudeMonitor::Locations::standard(home(), support(), builtTool()), services);
    std::unique_ptr<CodexMonitor> codex = std::make_unique<CodexMonitor>(
        CodexMonitor::Locations::standard(home(), support(), builtTool()), services);
    std::unique_ptr<SupportFolderMemory> restartedMemory;
    std::unique_ptr<AgentServices> restartedServices;
};

TEST_F(SupportFolderCheckTest, WhatAnotherUserWritesThroughKeptDescriptorsNeverRuns)
{
    const struct {
        const char *name;
        /// Whether Brimlet runs, and has looked at the folder, when they write.
        bool running;
    } rows[] = {{"while Brimlet runs", true}, {"while Brimlet is not running", false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh installation for each row.
        claude->installHooks();
        codex->installHooks();
        // Meanwhile another user opened every file the agents run for writing.
        const auto files = filesTheAgentsRun(true);
        std::optional<KeptDescriptors> kept;
        ASSERT_NO_FATAL_FAILURE(openToOthersWhile([&] { kept.emplace(files); }));
        const KeptDescriptors &theirs = *kept;
        ASSERT_EQ(theirs.count(), files.size());

        if (row.running) {
            claude->start();
            codex->start();
            ASSERT_FALSE(claude->desk().supportFolderFault());
            theirs.writeThrough(foreignText());
            scheduler.advance(RequestDesk::kLoopInterval);
        } else {
            theirs.writeThrough(foreignText());
            restart();
            claude->start();
            codex->start();
        }

        EXPECT_FALSE(claude->desk().supportFolderFault());
        EXPECT_FALSE(codex->desk().supportFolderFault());
        claude->stop();
        codex->stop();
        expectNothingOfTheirs();
        // What they kept open is no longer what the agents run.
        theirs.writeThrough(foreignText());
        expectNothingOfTheirs();
        // Nor does their text go back into Claude Code's settings as the user's status line.
        claude->removeHooks();
        const auto settings = contentsOf(home() / ".claude/settings.json");
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->find(marker().string()), std::string::npos) << *settings;
        std::filesystem::remove(home() / ".claude/settings.json");
        writeAt(home() / ".claude/settings.json",
            R"({"statusLine": {"type": "command", "command": "printf mine"}})", clock.now());
    }
}

TEST_F(
    SupportFolderCheckTest, AnUpgradeAdoptsNothingAnotherUserWroteAndRemovePutsNothingOfTheirsBack)
{
    // The earlier Brimlet kept its record beside its settings, under XDG_CONFIG_HOME, naming each
    // file by its path as given, and left no mark in the support folder.
    const Path earlierRecord = home() / "xdg-config/Brimlet/saved-status-line.sha256";
    const std::string theirLine = "touch '" + marker().string() + "'";
    const std::string theirOriginal = json{{"type", "command"}, {"command", theirLine}}.dump();
    enum class Record {
        /// Where the upgrade looks for it.
        InSight,
        /// Under an XDG_CONFIG_HOME the upgrade is started without.
        OutOfSight,
        /// Saved before any Brimlet kept a record.
        None,
    };
    const struct {
        const char *name;
        Record record;
        /// Whether they still hold the files open for writing at the upgrade.
        bool stillHeld;
        /// Whether they write their command through what they hold.
        bool write;
        /// The name each saved file is set aside under; nothing when it stays.
        const char *setAsideAs;
    } rows[] = {
        {"written, then closed", Record::InSight, false, true, ".set-aside-changed"},
        {"written, still held", Record::InSight, true, true, ".set-aside-changed"},
        // The bytes are still those the earlier Brimlet recorded: what they hold writes into
        // nothing once the files are written again.
        {"held without writing", Record::InSight, true, false, nullptr},
        // Without a record that holds them, nothing tells what they wrote through descriptors
        // closed since from the user's own bytes: nothing is adopted, whatever is held now.
        {"written, then closed, record out of sight", Record::OutOfSight, false, true,
            ".set-aside-unverified"},
        {"closed without writing, record out of sight", Record::OutOfSight, false, false,
            ".set-aside-unverified"},
        {"written and held, no record kept", Record::None, true, true, ".set-aside-kept-open"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove(marker());
        installAfresh(false);
        // The installation as the earlier Brimlet left it.
        std::filesystem::remove(recordFile());
        std::filesystem::remove(support() / SupportFolderMemory::kRecordKept);
        std::filesystem::remove_all(earlierRecord.parent_path());
        if (row.record != Record::None) {
            std::filesystem::create_directories(earlierRecord.parent_path());
            std::filesystem::permissions(earlierRecord.parent_path(), std::filesystem::perms(0700));
            std::ofstream record(earlierRecord, std::ios::binary);
            for (const auto &saved : kSavedStatusLines) {
                record << sha256Hex((support() / saved.name).string()) << ' '
                       << sha256Hex(saved.saved) << '\n';
            }
        }
        // The user's folder open for a moment, in which another user opens the saved files.
        std::optional<KeptDescriptors> original;
        std::optional<KeptDescriptors> wrapped;
        ASSERT_NO_FATAL_FAILURE(openToOthersWhile([&] {
            original.emplace(std::vector<Path>{support() / "statusline-original.json"});
            wrapped.emplace(std::vector<Path>{support() / "statusline-wrapped"});
        }));
        ASSERT_EQ(original->count() + wrapped->count(), 2u);
        if (row.write) {
            original->writeThrough(theirOriginal);
            wrapped->writeThrough(theirLine);
        }
        if (!row.stillHeld) {
            original.reset();
            wrapped.reset();
        }

        // The upgrade.
        restart(
            row.record == Record::InSight ? std::vector<Path>{earlierRecord} : std::vector<Path>{});
        AgentsModel model{*claude, *codex};
        claude->start();
        codex->start();

        EXPECT_FALSE(model.supportFolderFault());
        std::vector<std::string> setAside;
        std::vector<std::string> keptText;
        for (const auto &saved : kSavedStatusLines) {
            SCOPED_TRACE(saved.name);
            if (!row.setAsideAs) {
                EXPECT_EQ(contentsOf(support() / saved.name), saved.saved);
                continue;
            }
            // Kept for the user to look at, and said.
            EXPECT_FALSE(exists(support() / saved.name));
            setAside.push_back(saved.name + std::string(row.setAsideAs));
            keptText.push_back(contentsOf(support() / setAside.back()).value_or("<missing>"));
        }
        EXPECT_EQ(claude->desk().setAsideFiles(), setAside);
        claude->stop();
        codex->stop();
        runEveryScript();
        if (wrapped) {
            // What they still hold writes into nothing the status line runs.
            wrapped->writeThrough(theirLine);
            original->writeThrough(theirOriginal);
            runEveryScript();
        }
        EXPECT_FALSE(exists(marker())) << "their command ran as the user";

        claude->removeHooks();
        const auto settings = contentsOf(home() / ".claude/settings.json");
        ASSERT_TRUE(settings);
        EXPECT_EQ(settings->find(marker().string()), std::string::npos) << *settings;
        // Only a status line verified by the record goes back.
        EXPECT_EQ(json::parse(*settings).contains("statusLine"), !row.setAsideAs) << *settings;
        // What did not go back is still kept as it was, and the tab names it with what to do.
        std::vector<std::string> keptAfter;
        for (const auto &name : setAside) {
            keptAfter.push_back(contentsOf(support() / name).value_or("<missing>"));
        }
        EXPECT_EQ(keptAfter, keptText);
        const auto line = AgentHooksStatus::supportFolderLine({model.supportFolderFault(),
            model.hookScriptsOwner(), model.hookState(AgentKind::Claude),
            model.hookState(AgentKind::Codex), model.savedStatusLine(), model.setAsideFiles(),
            model.unreadSavedStatusLine(), model.setAsideOfOthers()});
        for (const auto &name : setAside) {
            EXPECT_NE(line.find((support() / name).string()), std::string::npos) << line;
        }
        EXPECT_EQ(
            line.find("Look at it before you use it again") == std::string::npos, setAside.empty())
            << line;
        for (const auto &name : setAside) {
            std::filesystem::remove(support() / name);
        }
        std::filesystem::remove(home() / ".claude/settings.json");
        writeAt(home() / ".claude/settings.json",
            R"({"statusLine": {"type": "command", "command": "printf mine"}})", clock.now());
    }
}

TEST_F(SupportFolderCheckTest, WhatAnotherUserWritesThroughASharedMappingNeverRuns)
{
    for (const auto &row : kWhileRunningOrNot) {
        SCOPED_TRACE(row.name);
        installAfresh(row.running);
        ASSERT_FALSE(row.running && claude->desk().supportFolderFault());
        // Meanwhile another user mapped every file the agents run, and wrote the first byte of
        // each back as it was: the pages are dirty, and the files' times moved this once.
        const auto files = filesTheAgentsRun(true);
        std::optional<KeptMappings> kept;
        ASSERT_NO_FATAL_FAILURE(openToOthersWhile([&] {
            kept.emplace(files);
            kept->dirty();
        }));
        const KeptMappings &theirs = *kept;
        ASSERT_EQ(theirs.count(), files.size());

        // Brimlet looks and finds its own bytes everywhere.
        lookAgain(row.running);
        // Then they write their own text through the dirty pages, which moves no time.
        theirs.writeThrough(foreignText());
        scheduler.advance(RequestDesk::kLoopInterval);

        EXPECT_FALSE(claude->desk().supportFolderFault());
        EXPECT_FALSE(codex->desk().supportFolderFault());
        claude->stop();
        codex->stop();
        expectNothingOfTheirs();
    }
}

TEST_F(SupportFolderCheckTest, DescriptorsAnotherUserKeepsWithoutWritingStopNoHook)
{
    for (const auto &row : kWhileRunningOrNot) {
        SCOPED_TRACE(row.name);
        installAfresh(row.running);
        // While they hold a file open for writing, the kernel refuses to run it.
        const auto files = filesTheAgentsRun(false);
        std::optional<KeptDescriptors> kept;
        ASSERT_NO_FATAL_FAILURE(openToOthersWhile([&] { kept.emplace(files); }));
        ASSERT_EQ(kept->count(), files.size());

        lookAgain(row.running);

        EXPECT_FALSE(claude->desk().supportFolderFault());
        claude->stop();
        codex->stop();
        // Each script as the agents run it, by its path: not "Text file busy".
        runEveryScript();
        EXPECT_EQ(claude->desk().hookState(), HookState::Installed);
    }
}

TEST_F(SupportFolderCheckTest, AFolderThatKeepsAClosedModeIsSaid)
{
    for (const FileMode kept : {0555u, 0000u}) {
        SCOPED_TRACE(kept);
        // A file system that takes any mode and keeps its own, closed to others and to the
        // scripts' requests too.
        files.modesKept = {{support(), kept}};
        std::filesystem::permissions(support(), std::filesystem::perms(kept));
        AgentsModel model{*claude, *codex};
        claude->start();
        codex->start();

        const auto fault = model.supportFolderFault();
        ASSERT_EQ(fault, (SupportFolderFault{SupportFolderProblem::ModeNotKept, support()}));
        // Nobody else can write to it.
        EXPECT_EQ(model.hookScriptsOwner(), HookScriptsOwner::User);
        const auto line = AgentHooksStatus::supportFolderLine(
            {fault, model.hookScriptsOwner(), model.hookState(AgentKind::Claude),
                model.hookState(AgentKind::Codex), model.savedStatusLine(), model.setAsideFiles(),
                model.unreadSavedStatusLine(), model.setAsideOfOthers()});
        const std::string said = support().string()
            + " keeps permissions of its own whatever mode Brimlet gives it (its file system keeps "
              "none), so your agents' requests may not get through it. Until it takes the mode "
              "Brimlet gives it, Brimlet answers no approvals and the agents ask in their "
              "terminals.";
        EXPECT_EQ(line.substr(0, said.size()), said);
        EXPECT_FALSE(std::filesystem::exists(support() / "heartbeat"));
        claude->stop();
        codex->stop();
    }
}

TEST_F(SupportFolderCheckTest, AnotherBrimletsScriptsAreWrittenAgainAtStart)
{
    // Left by another version of Brimlet: the user's alone, in the user's private folder.
    for (const auto &copy : kOwnCopies) {
        std::ofstream(support() / copy.name, std::ios::binary | std::ios::trunc)
            << copy.ours << "# 1.0\n";
    }
    restart();
    claude->start();
    codex->start();

    for (const auto &copy : kOwnCopies) {
        SCOPED_TRACE(copy.name);
        EXPECT_EQ(contentsOf(support() / copy.name), copy.ours);
        EXPECT_EQ(std::filesystem::status(support() / copy.name).permissions(),
            std::filesystem::perms(0755));
    }
    EXPECT_EQ(claude->desk().hookState(), HookState::Installed);
    EXPECT_EQ(codex->desk().hookState(), HookState::Installed);
    EXPECT_TRUE(claude->desk().setAsideFiles().empty());
}

TEST_F(SupportFolderCheckTest, AFolderThatStaysOpenIsUnsafeAndOffersOnlyRemove)
{
    // A file system that keeps no permissions, under a umask of 000.
    std::filesystem::permissions(support(), std::filesystem::perms(0777));
    files.modesIgnored = {support()};
    AgentsModel model{*claude, *codex};
    claude->start();
    codex->start();

    const auto fault = model.supportFolderFault();
    ASSERT_EQ(fault, (SupportFolderFault{SupportFolderProblem::StaysOpenToOthers, support()}));
    EXPECT_EQ(model.hookScriptsOwner(), HookScriptsOwner::AnotherUser);
    for (const auto agent : {AgentKind::Claude, AgentKind::Codex}) {
        const auto status =
            AgentHooksStatus::from(agent, model.hookState(agent), model.hookScriptsOwner());
        EXPECT_EQ(status.text, "Unsafe");
        EXPECT_EQ(status.toggle, AgentHooksStatus::Toggle::Remove);
        EXPECT_FALSE(status.showsUpdate);
    }
    const auto line = AgentHooksStatus::supportFolderLine(
        {fault, model.hookScriptsOwner(), model.hookState(AgentKind::Claude),
            model.hookState(AgentKind::Codex), model.savedStatusLine(), model.setAsideFiles(),
            model.unreadSavedStatusLine(), model.setAsideOfOthers()});
    // Then what the open folder let others change: the saved status line, set aside.
    const std::string said = support().string()
        + " stays open to others whatever mode Brimlet gives it (its file system keeps no "
          "permissions), so they could change the scripts your agents run as you: remove the "
          "hooks above. Until only you can write to it, Brimlet answers no approvals and the "
          "agents ask in their terminals.";
    EXPECT_EQ(line.substr(0, said.size()), said);
    EXPECT_FALSE(std::filesystem::exists(support() / "heartbeat"));
}

TEST_F(SupportFolderCheckTest, ASavedStatusLineLeftOpenToOthersIsSaidUnsafeWhateverElseIsFound)
{
    // Written again where nobody can tell who holds it, on a file system that keeps no
    // permissions for it: until it is set aside, the status-line script runs what others can
    // write.
    files.writersUntold = true;
    const Path wrapped = support() / "statusline-wrapped";
    files.modesIgnored = {wrapped};
    // And something that matters less: an event others could have written, which cannot go.
    const Path event = support() / "claude-spool/ev-4242-aB3xQz.json";
    std::filesystem::create_directories(event.parent_path());
    std::ofstream(event) << "{}";
    std::filesystem::permissions(event, std::filesystem::perms(0666));
    files.failingRemoves = {event};
    AgentsModel model{*claude, *codex};
    // What the tab shows at each change, while the saved command is open to others.
    std::vector<std::pair<HookScriptsOwner, std::string>> shownWhileOpen;
    const auto shown = model.onHooksChange.connect([&] {
        struct stat info {
        };
        if (::lstat(wrapped.c_str(), &info) != 0 || (info.st_mode & 022) == 0) {
            return;
        }
        shownWhileOpen.emplace_back(model.hookScriptsOwner(),
            AgentHooksStatus::supportFolderLine({model.supportFolderFault(),
                model.hookScriptsOwner(), model.hookState(AgentKind::Claude),
                model.hookState(AgentKind::Codex), model.savedStatusLine(), model.setAsideFiles(),
                model.unreadSavedStatusLine(), model.setAsideOfOthers()}));
    });
    claude->start();
    codex->start();

    ASSERT_FALSE(shownWhileOpen.empty()) << "the saved command was never found open";
    const std::string said = wrapped.string()
        + " stays open to others whatever mode Brimlet gives it (its file system keeps no "
          "permissions), so they could change the scripts your agents run as you: remove the "
          "hooks above.";
    for (const auto &[owner, line] : shownWhileOpen) {
        EXPECT_EQ(owner, HookScriptsOwner::AnotherUser);
        EXPECT_EQ(line.substr(0, said.size()), said);
    }
    // Then it is set aside, out of the script's reach, and what is left is said.
    EXPECT_FALSE(exists(wrapped));
    EXPECT_EQ(model.hookScriptsOwner(), HookScriptsOwner::User);
    EXPECT_EQ(model.supportFolderFault(),
        (SupportFolderFault{SupportFolderProblem::CannotRemove, event}));
    claude->stop();
    codex->stop();
    files.writersUntold = false;
    files.modesIgnored.clear();
    files.failingRemoves.clear();
}

TEST_F(SupportFolderCheckTest, WhatIsSetAsideIsLookedForAgainOnlyOnceTheFolderChanged)
{
    // Another user's, dropped in while the folder was open and set aside: there may be
    // thousands.
    const auto theirs = [&](const std::string &name) {
        const Path file = support() / name;
        std::ofstream(file) << "theirs";
        giveAwayAll(file);
        return file;
    };
    for (int index = 0; index < 20; ++index) {
        theirs("claude-hook.sh.set-aside-another-users-" + std::to_string(index));
    }
    const Path changing = theirs("statusline-wrapped.set-aside-changed");
    restart();
    claude->start();
    codex->start();
    ASSERT_EQ(claude->desk().setAsideOfOthers().paths.size(), 21u);
    ASSERT_TRUE(claude->desk().setAsideFiles().empty());
    // A turn of the loops two seconds on: the heartbeat is written again at each.
    const auto turn = [&] {
        wallClock.advance(RequestDesk::kLoopInterval);
        scheduler.advance(RequestDesk::kLoopInterval);
    };
    const auto heartbeat = [&] { return contentsOf(support() / "heartbeat"); };

    // While nothing but the heartbeat changes the folder, its names are not listed again.
    files.listCounts.clear();
    for (int round = 0; round < 3; ++round) {
        const auto before = heartbeat();
        turn();
        EXPECT_NE(heartbeat(), before);
    }
    EXPECT_EQ(files.listCounts[support()], 0);

    // Anything else is found at the next turn: a new entry of another user's,
    theirs("codex-hook.sh.set-aside-another-users");
    turn();
    EXPECT_EQ(claude->desk().setAsideOfOthers().paths.size(), 22u);
    EXPECT_EQ(codex->desk().setAsideOfOthers().paths.size(), 22u);
    // and one of theirs that became the user's under the same name.
    const Path mine = support() / "mine";
    std::ofstream(mine) << "printf mine";
    std::filesystem::rename(mine, changing);
    turn();
    EXPECT_EQ(claude->desk().setAsideOfOthers().paths.size(), 21u);
    EXPECT_EQ(claude->desk().setAsideFiles(),
        std::vector<std::string>{"statusline-wrapped.set-aside-changed"});

    // A change within the same tick of the file system's clock as the one before leaves the
    // folder's version as it was: it is found once the look is old enough.
    files.timeStepSeconds = 1'000'000'000;
    turn();
    std::ofstream(mine) << "mine";
    std::filesystem::rename(mine, support() / "claude-hook.sh.set-aside-another-users-0");
    wallClock.advance(SupportFolderMemory::kLookStandsFor);
    turn();
    EXPECT_EQ(claude->desk().setAsideOfOthers().paths.size(), 20u);
    files.timeStepSeconds = 0;
    claude->stop();
    codex->stop();
}

TEST_F(SupportFolderCheckTest, AFolderAtTheHeartbeatsNameGivesWayToTheHeartbeat)
{
    std::filesystem::create_directories(support() / "heartbeat");
    restart();
    claude->start();

    EXPECT_FALSE(claude->desk().supportFolderFault());
    EXPECT_EQ(contentsOf(support() / "heartbeat"),
        std::to_string(
            std::chrono::duration_cast<std::chrono::seconds>(wallClock.now().time_since_epoch())
                .count()));
}

} // namespace
} // namespace brimlet
