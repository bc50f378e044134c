#include "ui/settings/AgentsSettingsPage.h"

#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/agents/supportfolder/HookScripts.h"
#include "core/agents/supportfolder/SupportDirectory.h"
#include "core/settings/SettingsKeys.h"
#include "support/AgentMonitorHarness.h"
#include "support/AnotherUsersFiles.h"
#include "ui/settings/SettingLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

class AgentsSettingsPageTest : public ::testing::Test, public AgentMonitorHarness
{
public:
    AgentsSettingsPageTest()
    {
        writeAt(tool, "#!/bin/sh\n", clock.now());
        std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
    }

    /// The texts a row shows: its status, the buttons shown, and its failure line if any.
    std::string describe(AgentKind agent) const
    {
        const auto &row = page.row(agent);
        std::string shown = row.status->text().toStdString();
        if (row.update->isVisibleTo(&page)) {
            shown += " [" + row.update->text().toStdString() + "]";
        }
        if (row.toggle->isVisibleTo(&page)) {
            shown += " [" + row.toggle->text().toStdString() + "]";
        }
        if (row.error->isVisibleTo(&page)) {
            shown += " ! " + row.error->text().toStdString();
        }
        return shown;
    }
    bool primary(AgentKind agent) const
    {
        return page.row(agent).status->foregroundRole() == QPalette::WindowText;
    }

    std::filesystem::path tool = home() / "bin" / "brimlet-jsonget";
    ClaudeMonitor claude{ClaudeMonitor::Locations::standard(home(), support(), tool), services};
    CodexMonitor codex{CodexMonitor::Locations::standard(home(), support(), tool), services};
    AgentsModel model{claude, codex};
    AgentsSettingsPage page{model, settings};
};

/// A page over a home of its own, for tables whose rows must not share files.
struct FreshPage final : AgentsSettingsPageTest {
    void TestBody() override {}
};

TEST_F(AgentsSettingsPageTest, InstallsAndRemovesEachAgentsHooks)
{
    page.show();
    EXPECT_EQ(describe(AgentKind::Claude), "Not installed [Install]");
    EXPECT_EQ(describe(AgentKind::Codex), "Not installed [Install]");
    EXPECT_FALSE(primary(AgentKind::Claude));
    EXPECT_FALSE(page.row(AgentKind::Codex).footer->isVisibleTo(&page));

    page.row(AgentKind::Claude).toggle->click();
    EXPECT_EQ(describe(AgentKind::Claude), "Installed [Remove]");
    EXPECT_TRUE(primary(AgentKind::Claude));
    EXPECT_TRUE(std::filesystem::exists(home() / ".claude/settings.json"));

    page.row(AgentKind::Codex).toggle->click();
    EXPECT_EQ(describe(AgentKind::Codex), "Installed [Remove]");
    EXPECT_TRUE(page.row(AgentKind::Codex).footer->isVisibleTo(&page));

    page.row(AgentKind::Codex).toggle->click();
    EXPECT_EQ(describe(AgentKind::Codex), "Not installed [Install]");
    EXPECT_FALSE(page.row(AgentKind::Codex).footer->isVisibleTo(&page));
    EXPECT_FALSE(std::filesystem::exists(home() / ".codex/hooks.json"))
        << "a hooks file left empty goes";
}

TEST_F(AgentsSettingsPageTest, PartlyInstalledHooksOfferUpdateAndRemoveRemoves)
{
    page.show();
    page.row(AgentKind::Claude).toggle->click();
    // A script that is no longer executable leaves the installation incomplete.
    std::filesystem::permissions(
        support() / SupportDirectory::kJsonValueTool, std::filesystem::perms::owner_read);
    page.hide();
    page.show();
    EXPECT_EQ(describe(AgentKind::Claude), "Needs update [Update] [Remove]");

    page.row(AgentKind::Claude).update->click();
    EXPECT_EQ(describe(AgentKind::Claude), "Installed [Remove]");

    std::filesystem::permissions(
        support() / SupportDirectory::kJsonValueTool, std::filesystem::perms::owner_read);
    page.hide();
    page.show();
    page.row(AgentKind::Claude).toggle->click();
    EXPECT_EQ(describe(AgentKind::Claude), "Not installed [Install]");
}

TEST_F(AgentsSettingsPageTest, AFailureShowsItsRowsLineUntilThatRowSucceeds)
{
    writeAt(home() / ".claude/settings.json", "[1, 2]", clock.now());
    writeAt(home() / ".codex/hooks.json", "\"text\"", clock.now());
    page.show();
    page.row(AgentKind::Claude).toggle->click();
    EXPECT_EQ(describe(AgentKind::Claude),
        "Not installed [Install] ! Couldn't read ~/.claude/settings.json; nothing was changed.");
    page.row(AgentKind::Codex).toggle->click();
    const std::string codexFailure = "Not installed [Install] ! Couldn't read ~/.codex/hooks.json "
                                     "(it must be a JSON object); nothing was changed.";
    EXPECT_EQ(describe(AgentKind::Codex), codexFailure);

    writeAt(home() / ".claude/settings.json", "{}", clock.now());
    page.row(AgentKind::Claude).toggle->click();
    EXPECT_EQ(describe(AgentKind::Claude), "Installed [Remove]");
    EXPECT_EQ(describe(AgentKind::Codex), codexFailure) << "the other row keeps its failure";
    EXPECT_EQ(*files.read(home() / ".codex/hooks.json"), "\"text\"");
}

TEST_F(AgentsSettingsPageTest, AFailureLineSaysWhatFailedAndWhetherAnythingChanged)
{
    // A folder where a file belongs makes writing that file fail, also for root.
    const auto inTheWay = [](const std::filesystem::path &file) {
        std::filesystem::create_directories(file / "held");
    };
    const struct {
        const char *name;
        AgentKind agent;
        std::function<void(AgentsSettingsPageTest &)> prepare;
        std::string line;
    } rows[] = {
        {"the helper program missing", AgentKind::Claude,
            [](AgentsSettingsPageTest &t) { std::filesystem::remove(t.tool); },
            "Brimlet's helper program brimlet-json-get is missing; nothing was changed."},
        {"the scripts' folder not writable", AgentKind::Codex,
            [](AgentsSettingsPageTest &t) { t.writeAt(t.support(), "a file", t.clock.now()); },
            "Couldn't write Brimlet's hook scripts; nothing was changed."},
        {"the Claude backup not writable after the scripts", AgentKind::Claude,
            [&](AgentsSettingsPageTest &t) {
                t.writeAt(t.home() / ".claude/settings.json", "{}", t.clock.now());
                inTheWay(t.home() / ".claude/settings.json.brimlet-backup");
            },
            "Couldn't back up ~/.claude/settings.json; it was not changed, but Brimlet's scripts "
            "were updated."},
        {"the Codex file not writable after the scripts", AgentKind::Codex,
            [](AgentsSettingsPageTest &t) {
                t.writeAt(t.home() / ".codex", "a file", t.clock.now());
            },
            "Couldn't write ~/.codex/hooks.json; it was not changed, but Brimlet's scripts were "
            "updated."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        FreshPage fresh;
        row.prepare(fresh);
        fresh.page.show();
        fresh.page.row(row.agent).toggle->click();
        EXPECT_EQ(fresh.page.row(row.agent).error->text().toStdString(), row.line);
        EXPECT_TRUE(fresh.page.row(row.agent).error->isVisibleTo(&fresh.page));
    }
}

/// The lightness of the darkest pixel \p widget draws: its text, for a label.
int darkest(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    int lightness = 255;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            lightness = std::min(lightness, image.pixelColor(x, y).lightness());
        }
    }
    return lightness;
}

TEST_F(AgentsSettingsPageTest, ASupportFolderOfAnotherUserIsSaidWithWhatToDo)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    page.show();
    EXPECT_FALSE(page.supportFolderLine()->isVisibleTo(&page));

    std::filesystem::create_directories(support());
    std::filesystem::permissions(support(), std::filesystem::perms::all);
    ASSERT_EQ(::chown(support().c_str(), 65534, 65534), 0);
    page.hide();
    page.show();
    ASSERT_TRUE(page.supportFolderLine()->isVisibleTo(&page));
    // No hooks were installed, so there are none to remove.
    EXPECT_EQ(page.supportFolderLine()->text().toStdString(),
        support().string()
            + " belongs to another user or leads into their folder. None of Brimlet's hooks are "
              "in your agents' settings. Until the folder is removed (by an administrator, if "
              "you may not), Brimlet installs nothing and answers no approvals, and the agents "
              "ask in their terminals.");
    // Installing there is refused, so it is not offered; a press aimed before the folder
    // changed hands is refused, and said.
    EXPECT_EQ(describe(AgentKind::Claude), "Not installed");
    EXPECT_EQ(describe(AgentKind::Codex), "Not installed");
    page.row(AgentKind::Claude).update->click();
    EXPECT_EQ(describe(AgentKind::Claude),
        "Not installed ! Brimlet's scripts folder belongs to another user; nothing was changed.");

    // Gone as soon as the monitors find the folder the user's alone.
    ASSERT_EQ(::chown(support().c_str(), ::geteuid(), ::getegid()), 0);
    model.refresh();
    EXPECT_FALSE(page.supportFolderLine()->isVisibleTo(&page));
    EXPECT_EQ(files.mode(support()), 0700u);
}

TEST_F(AgentsSettingsPageTest, ASetAsideStatusLineIsSaidUntilItIsDeleted)
{
    page.show();
    std::filesystem::create_directories(support());
    const auto saved = support() / "statusline-wrapped";
    std::ofstream(saved) << "my-line --short";
    std::filesystem::permissions(saved, std::filesystem::perms::all);
    model.refresh();

    const auto aside = support() / "statusline-wrapped.set-aside-open-to-others";
    ASSERT_TRUE(page.supportFolderLine()->isVisibleTo(&page));
    EXPECT_NE(
        page.supportFolderLine()->text().toStdString().find(aside.string()), std::string::npos)
        << page.supportFolderLine()->text().toStdString();

    std::filesystem::remove(aside);
    model.refresh();
    EXPECT_FALSE(page.supportFolderLine()->isVisibleTo(&page));
}

TEST_F(
    AgentsSettingsPageTest, ASupportFolderAnotherUserControlsOffersOnlyRemoveAndRemoveLeavesItAlone)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    const std::string line =
        " belongs to another user or leads into their folder. While Brimlet's hooks are in your "
        "agents' settings, the agents run scripts that user controls, as you, at every hook, and "
        "Brimlet cannot stop them: remove the hooks above. Until the folder is removed (by an "
        "administrator, if you may not), Brimlet installs nothing and answers no approvals, and "
        "the agents ask in their terminals.";
    // Each leaves, at the support folder's path, a folder another user controls, holding what
    // Brimlet installed and a saved status line that other user chose. Returns the folder.
    const struct {
        const char *name;
        std::function<std::filesystem::path(AgentsSettingsPageTest &)> takeOver;
    } rows[] = {
        {"a link into another user's folder",
            [](AgentsSettingsPageTest &t) {
                const auto theirs = t.home() / "theirs";
                std::filesystem::copy(
                    t.support(), theirs, std::filesystem::copy_options::recursive);
                std::filesystem::remove_all(t.support());
                std::filesystem::create_directory_symlink(theirs, t.support());
                giveAwayAll(theirs);
                return theirs;
            }},
        {"the folder itself another user's",
            [](AgentsSettingsPageTest &t) {
                giveAwayAll(t.support());
                return t.support();
            }},
        {"another user's link into the user's own folder",
            [](AgentsSettingsPageTest &t) {
                const auto mine = t.home() / "mine";
                std::filesystem::rename(t.support(), mine);
                std::filesystem::create_directory_symlink(mine, t.support());
                giveAwayAll(t.support());
                return mine;
            }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        FreshPage fresh;
        const auto settingsFile = fresh.home() / ".claude/settings.json";
        fresh.writeAt(settingsFile, R"({"statusLine": {"type": "command", "command": "mine"}})",
            fresh.clock.now());
        fresh.page.show();
        fresh.page.row(AgentKind::Claude).toggle->click();
        fresh.page.row(AgentKind::Codex).toggle->click();
        ASSERT_EQ(fresh.describe(AgentKind::Codex), "Installed [Remove]");
        fresh.writeAt(fresh.support() / SupportDirectory::kStatusLineOriginal,
            R"({"type": "command", "command": "theirs"})", fresh.clock.now());
        const auto folder = row.takeOver(fresh);
        const auto before = snapshotOf(folder);
        fresh.page.hide();
        fresh.page.show();

        EXPECT_EQ(
            fresh.page.supportFolderLine()->text().toStdString(), fresh.support().string() + line);
        EXPECT_EQ(fresh.describe(AgentKind::Claude), "Unsafe [Remove]");
        EXPECT_EQ(fresh.describe(AgentKind::Codex), "Unsafe [Remove]");
        EXPECT_FALSE(fresh.page.row(AgentKind::Codex).footer->isVisibleTo(&fresh.page))
            << "hooks that run another user's scripts are not to be trusted in Codex";

        const auto installed = *fresh.files.read(settingsFile);
        fresh.page.row(AgentKind::Claude).toggle->click();
        fresh.page.row(AgentKind::Codex).toggle->click();
        EXPECT_EQ(fresh.describe(AgentKind::Claude), "Not installed");
        EXPECT_EQ(fresh.describe(AgentKind::Codex), "Not installed");
        // Neither Brimlet's hooks nor the status line saved where another user could change
        // it: the agent's file names nothing in that folder.
        const auto removed = *fresh.files.read(settingsFile);
        EXPECT_EQ(removed.find(fresh.support().string()), std::string::npos) << removed;
        EXPECT_EQ(removed.find("statusLine"), std::string::npos) << removed;
        EXPECT_EQ(
            *fresh.files.read(fresh.home() / ".claude/settings.json.brimlet-backup"), installed);
        EXPECT_FALSE(std::filesystem::exists(fresh.home() / ".codex/hooks.json"));
        EXPECT_EQ(snapshotOf(folder), before) << "nothing in that folder was written or deleted";
        // No hooks are left to remove, and the status line saved there was not put back.
        EXPECT_EQ(fresh.page.supportFolderLine()->text().toStdString(),
            fresh.support().string()
                + " belongs to another user or leads into their folder. None of Brimlet's hooks "
                  "are in your agents' settings. Until the folder is removed (by an "
                  "administrator, if you may not), Brimlet installs nothing and answers no "
                  "approvals, and the agents ask in their terminals. Your own status line was "
                  "not put back into ~/.claude/settings.json: that user could have changed the "
                  "copy Brimlet saved at "
                + (fresh.support() / SupportDirectory::kStatusLineOriginal).string()
                + ", so look at it before you use it again.");
    }
}

TEST_F(AgentsSettingsPageTest, AFolderOnTheWayThatOthersCanWriteToOffersOnlyRemove)
{
    page.show();
    page.row(AgentKind::Claude).toggle->click();
    page.row(AgentKind::Codex).toggle->click();
    ASSERT_EQ(describe(AgentKind::Claude), "Installed [Remove]");
    // Others could move Brimlet's folder away and put one of theirs in its place.
    std::filesystem::permissions(home(), std::filesystem::perms::all);
    page.hide();
    page.show();

    EXPECT_EQ(describe(AgentKind::Claude), "Unsafe [Remove]");
    EXPECT_EQ(describe(AgentKind::Codex), "Unsafe [Remove]");
    const auto line = page.supportFolderLine()->text().toStdString();
    EXPECT_TRUE(page.supportFolderLine()->isVisibleTo(&page));
    EXPECT_EQ(line.find(home().string() + " "), 0u) << line;
    EXPECT_NE(line.find("chmod go-w '" + home().string() + "'"), std::string::npos) << line;
    EXPECT_EQ(files.mode(home()), 0777u) << "not Brimlet's folder to change";

    std::filesystem::permissions(home(), std::filesystem::perms::owner_all);
    page.hide();
    page.show();
    EXPECT_EQ(describe(AgentKind::Claude), "Installed [Remove]");
    EXPECT_EQ(describe(AgentKind::Codex), "Installed [Remove]");
    EXPECT_FALSE(page.supportFolderLine()->isVisibleTo(&page));
}

TEST_F(AgentsSettingsPageTest, AScriptBrimletCannotMakeItsOwnAgainIsNeverInstalled)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    page.show();
    page.row(AgentKind::Claude).toggle->click();
    ASSERT_EQ(describe(AgentKind::Claude), "Installed [Remove]");
    // Another user's script that can be neither written again nor moved out of the way.
    const auto hook = support() / SupportDirectory::kClaudeHookScript;
    giveAwayAll(hook);
    files.failingWrites.insert(hook);
    files.failingRenames.insert(hook);
    page.hide();
    page.show();

    EXPECT_EQ(describe(AgentKind::Claude), "Unsafe [Remove]");
    const auto line = page.supportFolderLine()->text().toStdString();
    EXPECT_EQ(line.find(hook.string() + " "), 0u) << line;

    files.failingWrites.clear();
    files.failingRenames.clear();
    page.hide();
    page.show();
    EXPECT_EQ(describe(AgentKind::Claude), "Installed [Remove]");
    EXPECT_EQ(files.read(hook), HookScripts::kClaudeHook);
    EXPECT_FALSE(page.supportFolderLine()->isVisibleTo(&page));
}

TEST_F(AgentsSettingsPageTest, SwitchesWriteAtOnceAndGreyOutWithoutAlerts)
{
    page.show();
    SettingLabel *answerLabel = nullptr;
    for (auto *label : page.findChildren<SettingLabel *>()) {
        if (label->title() == QStringLiteral("Answer approvals from the island")) {
            answerLabel = label;
        }
    }
    ASSERT_NE(answerLabel, nullptr);
    const int enabledText = darkest(answerLabel);
    const auto &switches = page.switches();
    settings.set(SettingsKeys::claudeApprovalSound, true);
    EXPECT_TRUE(switches[2]->isChecked());

    switches[0]->click();
    EXPECT_FALSE(settings.boolValue(SettingsKeys::claudeApprovalAlerts));
    EXPECT_FALSE(switches[1]->isEnabled());
    EXPECT_FALSE(switches[2]->isEnabled());
    EXPECT_TRUE(switches[2]->isChecked()) << "a greyed switch keeps its value";
    EXPECT_TRUE(switches[3]->isEnabled());
    EXPECT_GT(darkest(answerLabel), enabledText + 60) << "its title greys out too";

    switches[0]->click();
    EXPECT_TRUE(switches[2]->isEnabled());
    EXPECT_TRUE(settings.boolValue(SettingsKeys::claudeApprovalSound));

    switches[4]->click();
    EXPECT_FALSE(settings.boolValue(SettingsKeys::claudeWorkingActivity));
}

} // namespace
} // namespace brimlet
