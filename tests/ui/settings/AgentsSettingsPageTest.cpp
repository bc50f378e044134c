#include "ui/settings/AgentsSettingsPage.h"

#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/agents/SupportDirectory.h"
#include "core/settings/SettingsKeys.h"
#include "support/AgentMonitorHarness.h"
#include "ui/settings/SettingLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <unistd.h>

#include <gtest/gtest.h>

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

    /// The texts a row shows: its status, the buttons present, and its failure line if any.
    std::string describe(AgentKind agent) const
    {
        const auto &row = page.row(agent);
        std::string shown = row.status->text().toStdString();
        if (row.update->isVisibleTo(&page)) {
            shown += " [" + row.update->text().toStdString() + "]";
        }
        shown += " [" + row.toggle->text().toStdString() + "]";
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
    EXPECT_EQ(page.supportFolderLine()->text().toStdString(),
        support().string()
            + " belongs to another user, who could answer your agents' requests through it. "
              "Until it is removed (by an administrator, if you may not), Brimlet answers no "
              "approvals and the agents ask in their terminals.");
    page.row(AgentKind::Claude).toggle->click();
    EXPECT_EQ(describe(AgentKind::Claude),
        "Not installed [Install] ! Brimlet's scripts folder belongs to another user; nothing was "
        "changed.");

    // Gone as soon as the monitors find the folder the user's alone.
    ASSERT_EQ(::chown(support().c_str(), ::geteuid(), ::getegid()), 0);
    model.refresh();
    EXPECT_FALSE(page.supportFolderLine()->isVisibleTo(&page));
    EXPECT_EQ(files.mode(support()), 0700u);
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
