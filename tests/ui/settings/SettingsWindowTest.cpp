#include "ui/settings/SettingsWindow.h"

#include "core/agents/AgentsModel.h"
#include "core/agents/ClaudeMonitor.h"
#include "core/agents/CodexMonitor.h"
#include "core/agents/RequestDesk.h"
#include "core/agents/supportfolder/SupportDirectory.h"
#include "core/settings/AgentHooksStatus.h"
#include "core/settings/JsonSettingsStore.h"
#include "core/settings/LoginItemService.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SpotifyPresence.h"
#include "core/shell/NotchGeometry.h"
#include "core/updates/UpdaterModel.h"
#include "core/updates/Updating.h"
#include "support/AgentMonitorHarness.h"
#include "support/AnotherUsersFiles.h"
#include "support/FakeClock.h"
#include "support/FakeMetronomePlayer.h"
#include "support/FakeSleepNotifier.h"
#include "support/FakeSoundPlayer.h"
#include "support/FakeTextMeasure.h"
#include "support/FaultyFileSystem.h"
#include "support/ManualScheduler.h"
#include "support/QtEventLoop.h"
#include "support/TemporaryFolder.h"
#include "ui/controls/AccentSwatches.h"
#include "ui/controls/BrimletStyle.h"
#include "ui/controls/TextRoom.h"
#include "ui/settings/AccentPreview.h"
#include "ui/settings/AgentsSettingsPage.h"
#include "ui/settings/SettingLabel.h"
#include "ui/settings/SettingsPage.h"
#include "ui/settings/SettingsServices.h"
#include "ui/shell/NotchView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSlider>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

class FakeLoginItems final : public LoginItemService
{
public:
    bool isEnabled() const override { return enabled; }
    void setEnabled(bool on) override
    {
        if (failure) {
            throw LoginItemError(*failure);
        }
        enabled = on;
    }
    bool enabled = false;
    std::optional<std::string> failure;
};

class FakeSpotify final : public SpotifyPresence
{
public:
    bool isRunning() const override
    {
        ++asked;
        return running;
    }
    bool running = false;
    mutable int asked = 0;
};

class FakeUpdater final : public Updating
{
public:
    bool canCheckForUpdates() const override { return canCheck; }
    bool automaticallyChecksForUpdates() const override { return false; }
    void setAutomaticallyChecksForUpdates(bool) override {}
    void checkForUpdates() override { ++checks; }
    void report(bool value)
    {
        canCheck = value;
        onCanCheckForUpdatesChange.emit(value);
    }
    bool canCheck = false;
    int checks = 0;
};

/// A settings window over a fresh store and fakes, counting every write and every sound.
class SettingsHarness
{
public:
    SettingsHarness()
    {
        SettingsKeys::registerDefaults(settings);
        m_writeCounter = settings.onChange([this](const std::string &) { ++writes; });
    }

    SettingsWindow &window()
    {
        if (!m_window) {
            m_window = std::make_unique<SettingsWindow>(services);
            m_window->show();
            QCoreApplication::processEvents();
        }
        return *m_window;
    }

    template <typename T> T *control(SettingsTab tab, std::string_view key)
    {
        window().showTab(tab);
        auto *found = window().page(tab)->findChild<T *>(
            QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
        EXPECT_NE(found, nullptr) << key;
        return found;
    }

    std::string valueText(SettingsTab tab, std::string_view key)
    {
        return control<QLabel>(tab, std::string(key) + "Text")->text().toStdString();
    }

    static void press(QWidget *widget, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    /// What a pick from the combo box's menu does.
    static void pick(QComboBox *picker, int index)
    {
        picker->setCurrentIndex(index);
        Q_EMIT picker->activated(index);
    }

    FakeClock clock;
    ManualScheduler scheduler{clock};
    FakeTextMeasure measure;
    MemorySettingsStore settings;
    FakeSoundPlayer sound;
    FakeSleepNotifier sleep;
    FakeUpdater updater;
    UpdaterModel updaterModel{updater};
    FakeLoginItems loginItems;
    FakeSpotify spotify;
    int outputsOpened = 0;
    FakeMetronomePlayer *output = nullptr;
    int writes = 0;
    SettingsServices services{settings, clock, scheduler, measure, sound, sleep,
        [this]() -> std::unique_ptr<MetronomePlaying> {
            ++outputsOpened;
            auto player = std::make_unique<FakeMetronomePlayer>(clock);
            player->setCurrentSample(0);
            output = player.get();
            return player;
        },
        updaterModel, loginItems, spotify, std::nullopt, {}, {}};

private:
    Connection m_writeCounter;
    std::unique_ptr<SettingsWindow> m_window;
};

class SettingsWindowTest : public ::testing::Test, protected SettingsHarness
{
protected:
    /// The Agents tab over \p agents, shown.
    AgentsSettingsPage *showAgentsTab(AgentsModel &agents)
    {
        services.agentsPage = [this, &agents](QWidget *parent) -> QWidget * {
            return new AgentsSettingsPage(agents, settings, parent);
        };
        window().showTab(SettingsTab::Agents);
        return qobject_cast<AgentsSettingsPage *>(window().content(SettingsTab::Agents));
    }
};

TEST_F(SettingsWindowTest, AFreshStoreShowsTheDefaultsAndOpeningEveryTabWritesAndPlaysNothing)
{
    for (const auto &item : kSettingsTabs) {
        window().showTab(item.tab);
        QCoreApplication::processEvents();
        SettingsPage *page = window().page(item.tab);
        if (!page) {
            continue;
        }
        for (const auto &section : settingsSections(item.tab)) {
            for (const auto &row : section.rows) {
                if (row.key.empty()) {
                    continue;
                }
                SCOPED_TRACE(std::string(row.key));
                switch (row.control) {
                case RowControl::Switch:
                    EXPECT_EQ(control<QCheckBox>(item.tab, row.key)->isChecked(),
                        settings.boolValue(row.key));
                    break;
                case RowControl::MenuPicker:
                    EXPECT_EQ(control<QComboBox>(item.tab, row.key)->currentIndex(),
                        int(shownChoice(row, settings).value()));
                    break;
                case RowControl::SegmentedPicker: {
                    const auto buttons =
                        control<QWidget>(item.tab, row.key)->findChildren<QAbstractButton *>();
                    EXPECT_TRUE(buttons.at(int(shownChoice(row, settings).value()))->isChecked());
                    break;
                }
                case RowControl::Slider:
                    EXPECT_EQ(control<QSlider>(item.tab, row.key)->value(),
                        row.slider.position(settings.doubleValue(row.key)));
                    break;
                case RowControl::AccentSwatches:
                case RowControl::LaunchAtLogin:
                case RowControl::Updates:
                case RowControl::VersionAndCheck:
                case RowControl::AccentPreview:
                case RowControl::SpotifyControl:
                    break;
                }
            }
        }
    }
    // As a new user sees them.
    EXPECT_EQ(valueText(SettingsTab::Island, SettingsKeys::hoverDelay), "0.10 s");
    EXPECT_EQ(valueText(SettingsTab::Island, SettingsKeys::widgetSpacing), "60 pt");
    EXPECT_EQ(control<QComboBox>(SettingsTab::Island, SettingsKeys::displayChoice)
                  ->currentText()
                  .toStdString(),
        "Built-in display");
    EXPECT_EQ(control<QComboBox>(SettingsTab::Timer, SettingsKeys::timerSound)
                  ->currentText()
                  .toStdString(),
        "Glass");
    EXPECT_EQ(control<QComboBox>(SettingsTab::Metronome, SettingsKeys::metronomeSound)
                  ->currentText()
                  .toStdString(),
        "Click");
    const auto swatches =
        control<AccentSwatches>(SettingsTab::Island, SettingsKeys::accent)->swatches();
    EXPECT_TRUE(swatches.front()->isChecked());
    EXPECT_EQ(swatches.front()->accent(), Accent::Lime);
    EXPECT_FALSE(control<QCheckBox>(SettingsTab::General, "launchAtLogin")->isChecked());
    EXPECT_EQ(
        control<QLabel>(SettingsTab::General, "version")->text().toStdString(), "Version dev");
    EXPECT_FALSE(control<QPushButton>(SettingsTab::General, "checkNow")->isEnabled());

    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(settings.stored().empty());
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(outputsOpened, 0);
    // The preview's timer runs to its end, silently and without a write.
    scheduler.advance(26min);
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(sound.played.empty());
}

TEST(SettingsWindowControlsTest, EachControlWritesItsOwnKeyAndNoOther)
{
    for (const auto &item : kSettingsTabs) {
        for (const auto &section : settingsSections(item.tab)) {
            for (const auto &row : section.rows) {
                if (row.key.empty()) {
                    continue;
                }
                SCOPED_TRACE(std::string(row.key));
                // A window of its own for each control, so one change cannot hide another.
                SettingsHarness fixture;
                const SettingValue before = *fixture.settings.value(row.key);
                switch (row.control) {
                case RowControl::Switch:
                    fixture.control<QCheckBox>(item.tab, row.key)->click();
                    EXPECT_EQ(fixture.settings.storedValue(row.key),
                        SettingValue(!std::get<bool>(before)));
                    break;
                case RowControl::MenuPicker:
                    SettingsHarness::press(
                        fixture.control<QComboBox>(item.tab, row.key), Qt::Key_Down);
                    EXPECT_EQ(fixture.settings.storedValue(row.key),
                        SettingValue(std::string(
                            row.choices.at(shownChoice(row, MemorySettingsStore()).value_or(0) + 1)
                                .stored)));
                    break;
                case RowControl::SegmentedPicker:
                    fixture.control<QWidget>(item.tab, row.key)
                        ->findChildren<QAbstractButton *>()
                        .at(1)
                        ->click();
                    EXPECT_EQ(fixture.settings.storedValue(row.key),
                        SettingValue(std::string(row.choices.at(1).stored)));
                    break;
                case RowControl::Slider: {
                    SettingsHarness::press(
                        fixture.control<QSlider>(item.tab, row.key), Qt::Key_Right);
                    const double expected =
                        row.slider.value(row.slider.position(std::get<double>(before)) + 1);
                    EXPECT_EQ(fixture.settings.storedValue(row.key), SettingValue(expected));
                    break;
                }
                case RowControl::AccentSwatches:
                    fixture.control<AccentSwatches>(item.tab, row.key)->swatches().at(1)->click();
                    EXPECT_EQ(fixture.settings.storedValue(row.key), SettingValue("cyan"));
                    break;
                case RowControl::LaunchAtLogin:
                case RowControl::Updates:
                case RowControl::VersionAndCheck:
                case RowControl::AccentPreview:
                case RowControl::SpotifyControl:
                    break;
                }
                EXPECT_EQ(fixture.settings.stored().size(), 1u);
            }
        }
    }
}

TEST_F(SettingsWindowTest, AGreyedOutRowKeepsItsStoredValueAndNothingIsSnappedBack)
{
    settings.set(SettingsKeys::widgetSpacing, 61.9);
    writes = 0;
    auto *slider = control<QSlider>(SettingsTab::Island, SettingsKeys::widgetSpacing);
    EXPECT_EQ(valueText(SettingsTab::Island, SettingsKeys::widgetSpacing), "61 pt");

    control<QCheckBox>(SettingsTab::Island, SettingsKeys::widgetSpacingAutomatic)->click();
    EXPECT_FALSE(slider->isEnabled());
    press(slider, Qt::Key_Right);
    EXPECT_EQ(settings.doubleValue(SettingsKeys::widgetSpacing), 61.9);
    EXPECT_EQ(valueText(SettingsTab::Island, SettingsKeys::widgetSpacing), "61 pt");

    control<QCheckBox>(SettingsTab::Island, SettingsKeys::widgetSpacingAutomatic)->click();
    EXPECT_TRUE(slider->isEnabled());
    EXPECT_EQ(settings.doubleValue(SettingsKeys::widgetSpacing), 61.9);
    EXPECT_EQ(writes, 2); // the two flag changes alone
    press(slider, Qt::Key_Right);
    EXPECT_EQ(settings.doubleValue(SettingsKeys::widgetSpacing), 64);
}

/// Pixels of \p widget, as drawn, in a strong colour of the hue of \p color: shades of it, such
/// as a style's gradients, count too.
int pixelsOfHue(QWidget *widget, const QColor &color)
{
    const QImage image = widget->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += pixel.hsvSaturation() > 80 && std::abs(pixel.hsvHue() - color.hsvHue()) < 15;
        }
    }
    return count;
}

TEST_F(SettingsWindowTest, AGreyedOutSliderLosesTheAccent)
{
    auto *slider = control<QSlider>(SettingsTab::Island, SettingsKeys::widgetSpacing);
    const QColor lime = BrimletStyle::accentColor(Accent::Lime);
    EXPECT_GT(pixelsOfHue(slider, lime), 20) << "an editable slider wears the accent";

    control<QCheckBox>(SettingsTab::Island, SettingsKeys::widgetSpacingAutomatic)->click();
    ASSERT_FALSE(slider->isEnabled());
    EXPECT_EQ(pixelsOfHue(slider, lime), 0);
}

TEST_F(SettingsWindowTest, TheWhiteSwatchStandsOutFromTheWindow)
{
    const auto swatches =
        control<AccentSwatches>(SettingsTab::Island, SettingsKeys::accent)->swatches();
    AccentSwatch *white = swatches.back();
    ASSERT_EQ(white->accent(), Accent::White);
    ASSERT_FALSE(white->isChecked());
    // Only pixels far from the window's own colour make an edge one can see.
    const QColor background = white->palette().color(QPalette::Window);
    const QImage image = white->grab().toImage();
    int edge = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            edge += std::abs(image.pixelColor(x, y).lightness() - background.lightness()) > 40;
        }
    }
    EXPECT_GT(edge, 20);
}

TEST_F(SettingsWindowTest, TheLiveActivityPriorityRowIs400PointsWide)
{
    QWidget *segments = control<QWidget>(SettingsTab::Island, SettingsKeys::liveActivityPriority);
    QWidget *row = segments->parentWidget();
    EXPECT_EQ(row->width(), 400);
    // Within its section's padding, not over it.
    QCoreApplication::processEvents();
    QWidget *section = row->parentWidget();
    const QRect room = section->contentsRect().marginsRemoved(section->layout()->contentsMargins());
    EXPECT_TRUE(room.contains(row->geometry()));
}

TEST_F(SettingsWindowTest, ValuesWrittenElsewhereAreShownButNeitherWrittenBackNorPlayed)
{
    window();
    settings.set(SettingsKeys::hoverDelay, 0.33);
    settings.set(SettingsKeys::timerSound, std::string("Hero"));
    settings.set(SettingsKeys::metronomeSound, std::string("beep"));
    settings.set(SettingsKeys::liveActivityPriority, std::string("timer"));
    settings.set(SettingsKeys::displayChoice, std::string("main"));
    EXPECT_EQ(writes, 5);
    EXPECT_EQ(valueText(SettingsTab::Island, SettingsKeys::hoverDelay), "0.33 s");
    EXPECT_EQ(control<QSlider>(SettingsTab::Island, SettingsKeys::hoverDelay)->value(), 7);
    EXPECT_EQ(control<QComboBox>(SettingsTab::Island, SettingsKeys::displayChoice)
                  ->currentText()
                  .toStdString(),
        "Main display");
    EXPECT_TRUE(control<QWidget>(SettingsTab::Island, SettingsKeys::liveActivityPriority)
                    ->findChildren<QAbstractButton *>()
                    .at(1)
                    ->isChecked());
    EXPECT_EQ(control<QComboBox>(SettingsTab::Timer, SettingsKeys::timerSound)
                  ->currentText()
                  .toStdString(),
        "Hero");
    EXPECT_EQ(settings.doubleValue(SettingsKeys::hoverDelay), 0.33);
    EXPECT_EQ(writes, 5);
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(outputsOpened, 0);
}

TEST_F(SettingsWindowTest, TheTimerSoundPlaysOnlyForARealSoundTheUserPicks)
{
    auto *picker = control<QComboBox>(SettingsTab::Timer, SettingsKeys::timerSound);
    pick(picker, picker->findText(QStringLiteral("None")));
    EXPECT_EQ(settings.textValue(SettingsKeys::timerSound), "None");
    EXPECT_TRUE(sound.played.empty());
    pick(picker, picker->findText(QStringLiteral("Submarine")));
    EXPECT_EQ(settings.textValue(SettingsKeys::timerSound), "Submarine");
    EXPECT_EQ(sound.played, std::vector<std::string>{"Submarine"});
    pick(picker, picker->findText(QStringLiteral("Submarine"))); // the same again
    EXPECT_EQ(sound.played, std::vector<std::string>{"Submarine"});
}

TEST_F(SettingsWindowTest, MetronomeSoundsPreviewThroughOneOutputAndALaterPreviewIsNotCutShort)
{
    auto *picker = control<QComboBox>(SettingsTab::Metronome, SettingsKeys::metronomeSound);
    pick(picker, picker->findText(QStringLiteral("Hi-hat")));
    ASSERT_EQ(outputsOpened, 1);
    ASSERT_EQ(output->scheduled().size(), 2u);
    EXPECT_EQ(output->scheduled()[0].sound, MetronomeSound::Hihat);
    EXPECT_EQ(output->scheduled()[0].accent, ClickAccent::Accented);
    EXPECT_EQ(output->scheduled()[1].accent, ClickAccent::Normal);

    pick(picker, picker->findText(QStringLiteral("Silent")));
    EXPECT_EQ(output->scheduled().size(), 2u);

    scheduler.advance(0.5s);
    pick(picker, picker->findText(QStringLiteral("Beep")));
    EXPECT_EQ(outputsOpened, 1);
    EXPECT_EQ(output->scheduled().size(), 4u);
    // The first preview's end passes while the second still sounds.
    scheduler.advance(0.6s);
    EXPECT_TRUE(output->isPlaying());
    scheduler.advance(0.5s);
    EXPECT_FALSE(output->isPlaying());
    EXPECT_EQ(settings.textValue(SettingsKeys::metronomeSound), "beep");
}

TEST_F(SettingsWindowTest, ARefusedLaunchAtLoginShowsWhyAndTheSwitchSnapsBack)
{
    loginItems.failure = "Couldn't create /home/a/.config/autostart: Not a directory";
    auto *toggle = control<QCheckBox>(SettingsTab::General, "launchAtLogin");
    auto *failure = control<QLabel>(SettingsTab::General, "launchAtLoginFailure");
    EXPECT_TRUE(failure->isHidden());
    const int height = window().height();
    toggle->click();
    EXPECT_FALSE(toggle->isChecked());
    EXPECT_FALSE(failure->isHidden());
    EXPECT_EQ(failure->text().toStdString(), *loginItems.failure);
    // The window makes room for the line rather than squeezing the rows.
    EXPECT_TRUE(waitFor([&] { return window().height() > height + 10; }));

    loginItems.failure.reset();
    toggle->click();
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(failure->isHidden());
    EXPECT_TRUE(loginItems.enabled);
    EXPECT_EQ(writes, 0);
}

TEST_F(SettingsWindowTest, PressingASwatchRecoloursTheWindowAndThePreviewIsland)
{
    auto *swatches = control<AccentSwatches>(SettingsTab::Island, SettingsKeys::accent);
    AccentSwatch *amber = swatches->swatches().at(2);
    ASSERT_EQ(amber->accent(), Accent::Amber);
    amber->click();
    EXPECT_EQ(settings.textValue(SettingsKeys::accent), "amber");
    EXPECT_TRUE(amber->isChecked());
    EXPECT_FALSE(swatches->swatches().at(0)->isChecked());
    EXPECT_EQ(
        window().palette().color(QPalette::Highlight), BrimletStyle::accentColor(Accent::Amber));
    AccentPreview *preview = window().page(SettingsTab::Island)->accentPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(BrimletStyle::accentOf(preview->island()), Accent::Amber);

    amber->click(); // the chosen one again: stored again, nothing else
    EXPECT_TRUE(amber->isChecked());
    EXPECT_EQ(settings.textValue(SettingsKeys::accent), "amber");
}

TEST_F(SettingsWindowTest, TheWindowIsAsTallAsTheTabShownAndItsShortcutsCloseIt)
{
    window().showTab(SettingsTab::Island);
    const int island = window().height();
    window().showTab(SettingsTab::Timer);
    const int timer = window().height();
    EXPECT_GT(island, timer + 100);
    EXPECT_EQ(window().width(), SettingsWindow::kContentWidth);

    QStringList keys;
    for (QShortcut *shortcut : window().findChildren<QShortcut *>()) {
        keys << shortcut->key().toString();
    }
    EXPECT_EQ(keys, (QStringList{QStringLiteral("Ctrl+W")}));
    Q_EMIT window().findChildren<QShortcut *>().front()->activated();
    EXPECT_FALSE(window().isVisible());
    // Escape that nothing inside the window takes closes it as well.
    window().show();
    press(&window(), Qt::Key_Escape);
    EXPECT_FALSE(window().isVisible());
}

TEST_F(SettingsWindowTest, TheAgentsTabHoldsThePageItIsGiven)
{
    services.agentsPage = [](QWidget *parent) -> QWidget * {
        auto *page = new QLabel(QStringLiteral("agents"), parent);
        page->setMinimumHeight(300);
        return page;
    };
    window().showTab(SettingsTab::Agents);
    QWidget *page = window().content(SettingsTab::Agents);
    EXPECT_EQ(qobject_cast<QLabel *>(page)->text().toStdString(), "agents");
    EXPECT_TRUE(page->isVisible());
    EXPECT_GE(window().height(), 300);
    EXPECT_EQ(window().page(SettingsTab::Agents), nullptr);
}

/// Both agents' monitors over real files in a temporary home, with a built tool to install.
struct AgentsOverFiles {
    AgentMonitorHarness files;
    std::filesystem::path tool =
        files.writeAt(files.home() / "tool", "#!/bin/sh\n", files.clock.now());
    ClaudeMonitor claude{
        ClaudeMonitor::Locations::standard(files.home(), files.support(), tool), files.services};
    CodexMonitor codex{
        CodexMonitor::Locations::standard(files.home(), files.support(), tool), files.services};
    AgentsModel agents{claude, codex};
};

TEST_F(SettingsWindowTest, TheAgentsTabLinesUpWithTheOtherTabs)
{
    AgentsOverFiles over;
    AgentsModel &agents = over.agents;
    services.agentsPage = [&](QWidget *parent) -> QWidget * {
        return new AgentsSettingsPage(agents, settings, parent);
    };
    // Each tab's first section, in window coordinates.
    const auto firstSection = [&](SettingsTab tab) {
        window().showTab(tab);
        QCoreApplication::processEvents();
        QWidget *content = window().content(tab);
        QWidget *section = tab == SettingsTab::Agents
            ? static_cast<QWidget *>(content->findChild<QGroupBox *>())
            : content->findChild<QFrame *>(QStringLiteral("section"));
        return QRect(section->mapTo(&window(), QPoint()), section->size());
    };
    const QRect general = firstSection(SettingsTab::General);
    const QRect agentsTab = firstSection(SettingsTab::Agents);
    EXPECT_EQ(agentsTab.left(), general.left());
    EXPECT_EQ(agentsTab.right(), general.right());
    EXPECT_EQ(agentsTab.top(), general.top());
    // In that width every label shows all of its text.
    for (const QLabel *label : window().content(SettingsTab::Agents)->findChildren<QLabel *>()) {
        if (label->isVisibleTo(&window()) && !label->text().isEmpty()) {
            EXPECT_LE(label->heightForWidth(label->width()), label->height())
                << label->text().toStdString();
            EXPECT_GE(label->width(), label->minimumSizeHint().width())
                << label->text().toStdString();
        }
    }
}

/// A key's place as "x,y wxh" at \p at, or nothing when it is hidden.
std::string placeText(const QWidget &key, QPoint at, bool shown)
{
    return shown ? QStringLiteral("%1,%2 %3x%4")
                       .arg(at.x())
                       .arg(at.y())
                       .arg(key.width())
                       .arg(key.height())
                       .toStdString()
                 : std::string();
}

TEST_F(SettingsWindowTest, NoKeyOfTheAgentsTabMovesWhenTheHooksChange)
{
    AgentsOverFiles over;
    AgentsModel &agents = over.agents;
    AgentMonitorHarness &files = over.files;
    auto *page = showAgentsTab(agents);
    ASSERT_NE(page, nullptr);
    // Where each key and switch of the tab is, in window coordinates ("x,y wxh"); a hidden one
    // is nowhere ("").
    const auto places = [&] {
        QCoreApplication::processEvents();
        std::vector<std::string> found;
        for (const QAbstractButton *key : page->findChildren<QAbstractButton *>()) {
            found.push_back(
                placeText(*key, key->mapTo(&window(), QPoint()), key->isVisibleTo(&window())));
        }
        return found;
    };
    const auto press = [&](AgentKind agent) { page->row(agent).toggle->click(); };
    const struct {
        const char *name;
        std::function<void()> change;
    } steps[] = {
        {"Claude installed", [&] { press(AgentKind::Claude); }},
        {"Codex installed", [&] { press(AgentKind::Codex); }},
        {"a Claude script no longer executable",
            [&] {
                std::filesystem::permissions(
                    files.support() / "claude-hook.sh", std::filesystem::perms::owner_read);
                agents.refresh();
            }},
        {"Claude updated", [&] { page->row(AgentKind::Claude).update->click(); }},
        {"Codex removed", [&] { press(AgentKind::Codex); }},
        {"Claude removed", [&] { press(AgentKind::Claude); }},
        {"a Codex install that fails",
            [&] {
                files.writeAt(files.home() / ".codex/hooks.json", "[1]", files.clock.now());
                press(AgentKind::Codex);
            }},
        {"a Claude install that fails",
            [&] {
                files.writeAt(files.home() / ".claude/settings.json", "[1]", files.clock.now());
                press(AgentKind::Claude);
            }},
        {"Codex installed after its failure",
            [&] {
                files.writeAt(files.home() / ".codex/hooks.json", "{}", files.clock.now());
                press(AgentKind::Codex);
            }},
    };
    auto before = places();
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.change();
        const auto after = places();
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t index = 0; index < after.size(); ++index) {
            if (!before[index].empty() && !after[index].empty()) {
                EXPECT_EQ(after[index], before[index]) << "key " << index;
            }
        }
        before = after;
    }
    EXPECT_TRUE(agents.hooksInstalled(AgentKind::Codex));
}

/// Where every key of the window is on the screen ("x,y wxh", nothing for a hidden one), and
/// the window's own size first.
std::vector<std::string> screenPlaces(QWidget &window)
{
    QCoreApplication::processEvents();
    std::vector<std::string> found{
        QStringLiteral("window %1x%2").arg(window.width()).arg(window.height()).toStdString()};
    for (const QAbstractButton *key : window.findChildren<QAbstractButton *>()) {
        found.push_back(placeText(*key, key->mapToGlobal(QPoint()), key->isVisible()));
    }
    return found;
}

TEST_F(SettingsWindowTest, TheSupportFolderLineComesAndGoesOnTheOpenTabAndMovesNothing)
{
    AgentsOverFiles over;
    AgentsModel &agents = over.agents;
    AgentMonitorHarness &files = over.files;
    auto *page = showAgentsTab(agents);
    ASSERT_NE(page, nullptr);
    page->row(AgentKind::Claude).toggle->click();
    page->row(AgentKind::Codex).toggle->click();
    agents.start();
    const QLabel *line = page->supportFolderLine();
    // The monitors look at the folder again once a loop period has passed.
    const auto oneRefresh = [&] { files.scheduler.advance(RequestDesk::kLoopInterval); };
    const auto support = files.support();
    const auto before = screenPlaces(window());
    ASSERT_FALSE(line->isVisible());

    const struct {
        const char *name;
        std::function<void()> make;
        std::string says;
        std::function<void()> mend;
    } faults[] = {
        {"a link for the answers folder",
            [&] {
                std::filesystem::remove_all(support / "answers");
                std::filesystem::create_directories(files.home() / "elsewhere");
                std::filesystem::create_directory_symlink(
                    files.home() / "elsewhere", support / "answers");
            },
            "is a symbolic link", [&] { std::filesystem::remove(support / "answers"); }},
        {"a saved status line others could have changed",
            [&] {
                files.writeAt(support / "statusline-wrapped", "my-line", files.clock.now());
                std::filesystem::permissions(
                    support / "statusline-wrapped", std::filesystem::perms::all);
            },
            "set it aside",
            [&] {
                std::filesystem::remove(support / "statusline-wrapped.set-aside-open-to-others");
            }},
        // The longest line there is.
        {"the folder itself another user's", [&] { giveAwayAll(support); },
            "belongs to another user or leads into their folder",
            [&] {
                for (const auto &entry : std::filesystem::recursive_directory_iterator(support)) {
                    ASSERT_EQ(::lchown(entry.path().c_str(), ::geteuid(), ::getegid()), 0);
                }
                ASSERT_EQ(::lchown(support.c_str(), ::geteuid(), ::getegid()), 0);
            }},
    };
    for (const auto &fault : faults) {
        SCOPED_TRACE(fault.name);
        if (fault.says.starts_with("belongs") && ::geteuid() != 0) {
            continue; // files of another user can only be made as root
        }
        fault.make();
        oneRefresh();
        EXPECT_TRUE(line->isVisible());
        EXPECT_NE(line->text().toStdString().find(fault.says), std::string::npos)
            << line->text().toStdString();
        EXPECT_LE(line->heightForWidth(line->width()), line->height()) << "all of it shows";
        EXPECT_EQ(screenPlaces(window()), before);

        fault.mend();
        oneRefresh();
        EXPECT_FALSE(line->isVisible());
        EXPECT_EQ(screenPlaces(window()), before);
    }
}

TEST_F(SettingsWindowTest, EveryTabFitsASmallScreenBelowTheIslandWhateverLineTheAgentsTabShows)
{
    // A 1366 x 768 screen with no panel: the window, its title bar and some room to spare fit
    // below the closed island.
    constexpr int kScreenHeight = 768;
    const NotchGeometry screen({{0, 0, 1366, kScreenHeight}, 0, std::nullopt, std::nullopt, 0});
    const int island = int(screen.notch().height);
    constexpr int kTitleBar = 24; // openbox's title bar and frame take 21
    constexpr int kToSpare = 24;
    const int tallest = kScreenHeight - island - kTitleBar - kToSpare;

    AgentsOverFiles over;
    auto *page = showAgentsTab(over.agents);
    ASSERT_NE(page, nullptr);
    for (const SettingsTabItem &item : kSettingsTabs) {
        SCOPED_TRACE(item.title);
        window().showTab(item.tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(window().width(), SettingsWindow::kContentWidth);
        EXPECT_LE(window().height(), tallest);
    }

    // Every line the support folder's check may bring, each shown as the tab shows it: the
    // window keeps its size and no key moves, and all of the line can be read.
    window().showTab(SettingsTab::Agents);
    auto *room = page->findChild<TextRoom *>(QStringLiteral("supportFolderLine"));
    ASSERT_NE(room, nullptr);
    ASSERT_FALSE(room->isVisible());
    const auto before = screenPlaces(window());
    const QLabel *line = page->supportFolderLine();
    // Lines of one height lay out alike: one line of each height is shown.
    std::map<int, std::string> lines;
    QLabel probe;
    probe.setWordWrap(true);
    probe.setFont(line->font());
    for (const std::string &each :
        AgentHooksStatus::everySupportFolderLine(over.agents.supportDirectory())) {
        probe.setText(QString::fromStdString(each));
        lines.emplace(probe.heightForWidth(room->width()), each);
    }
    ASSERT_GT(lines.size(), 2u);
    for (const auto &[height, each] : lines) {
        SCOPED_TRACE(each);
        room->setText(QString::fromStdString(each));
        room->show();
        EXPECT_EQ(screenPlaces(window()), before);
        EXPECT_LE(line->heightForWidth(line->width()), line->height()) << "all of it is laid out";
        if (line->height() > room->viewport()->height()) {
            // What the room cannot hold is there to scroll to.
            EXPECT_EQ(
                room->verticalScrollBar()->maximum(), line->height() - room->viewport()->height());
            EXPECT_TRUE(room->verticalScrollBar()->isVisible());
        } else {
            EXPECT_FALSE(room->verticalScrollBar()->isVisible());
        }
        room->hide();
    }
    EXPECT_EQ(screenPlaces(window()), before);
}

/// What a card of the Agents tab shows: its status, the keys shown, and the line under it.
std::string describe(const AgentsSettingsPage &page, AgentKind agent)
{
    const auto &row = page.row(agent);
    std::string shown = row.status->text().toStdString();
    for (const QPushButton *key : {row.update, row.toggle}) {
        if (key->isVisible()) {
            shown += " [" + key->text().toStdString() + "]";
        }
    }
    for (const QLabel *line : {row.error, row.footer}) {
        if (line->isVisible() && !line->text().isEmpty()) {
            EXPECT_LE(line->heightForWidth(line->width()), line->height()) << "all of it shows";
            shown += " / " + line->text().toStdString();
        }
    }
    return shown;
}

TEST_F(SettingsWindowTest, AnAgentFileThatCannotBeReadIsSaidAndOffersNoKey)
{
    AgentsOverFiles over;
    AgentsModel &agents = over.agents;
    const auto home = over.files.home();
    auto *page = showAgentsTab(agents);
    ASSERT_NE(page, nullptr);
    const struct {
        AgentKind agent;
        std::filesystem::path file;
        std::string_view footer;
    } agentFiles[] = {
        {AgentKind::Claude, home / ".claude/settings.json", AgentsTabText::kClaudeUnreadableFooter},
        {AgentKind::Codex, home / ".codex/hooks.json", AgentsTabText::kCodexUnreadableFooter},
    };
    for (const auto &each : agentFiles) {
        page->row(each.agent).toggle->click();
        ASSERT_EQ(describe(*page, each.agent).substr(0, 18), "Installed [Remove]");
    }
    const auto installed = screenPlaces(window());

    // A raw NUL after the hooks: the agents' files still hold them, but no JSON reader takes
    // the text any more.
    std::vector<std::string> written;
    for (const auto &each : agentFiles) {
        std::ofstream(each.file, std::ios::app) << '\0';
        written.push_back(*over.files.files.read(each.file));
    }
    agents.refresh();
    for (std::size_t index = 0; index < std::size(agentFiles); ++index) {
        const auto &each = agentFiles[index];
        SCOPED_TRACE(std::string(displayName(each.agent)));
        EXPECT_EQ(describe(*page, each.agent), "Unreadable / " + std::string(each.footer));
        EXPECT_EQ(*over.files.files.read(each.file), written[index]);
    }
    // No key moved or grew; those of the cards are only hidden.
    const auto unreadable = screenPlaces(window());
    ASSERT_EQ(unreadable.size(), installed.size());
    for (std::size_t index = 0; index < installed.size(); ++index) {
        if (!unreadable[index].empty()) {
            EXPECT_EQ(unreadable[index], installed[index]) << "key " << index;
        }
    }

    // Once the files read again, the cards follow.
    for (std::size_t index = 0; index < std::size(agentFiles); ++index) {
        over.files.writeAt(agentFiles[index].file,
            written[index].substr(0, written[index].size() - 1), over.files.clock.now());
    }
    agents.refresh();
    for (const auto &each : agentFiles) {
        EXPECT_EQ(describe(*page, each.agent).substr(0, 18), "Installed [Remove]");
    }
    EXPECT_EQ(screenPlaces(window()), installed);
}

/// The line for a support folder another user holds, with or without Brimlet's hooks still in
/// the agents' settings, and \p more said after it.
std::string theirFolderLine(
    const std::filesystem::path &support, bool hooksIn, const std::string &more = {})
{
    return support.string() + " belongs to another user or leads into their folder. "
        + (hooksIn ? "While Brimlet's hooks are in your agents' settings, the agents run scripts "
                     "that user controls, as you, at every hook, and Brimlet cannot stop them: "
                     "remove the hooks above."
                   : "None of Brimlet's hooks are in your agents' settings.")
        + " Until the folder is removed (by an administrator, if you may not), Brimlet installs "
          "nothing and answers no approvals, and the agents ask in their terminals."
        + more;
}

TEST_F(SettingsWindowTest, AfterRemoveTheSupportFolderLineSaysWhatIsSoNow)
{
    AgentsOverFiles over;
    AgentsModel &agents = over.agents;
    AgentMonitorHarness &files = over.files;
    const auto support = files.support();
    auto *page = showAgentsTab(agents);
    ASSERT_NE(page, nullptr);
    const auto line = [&] {
        QCoreApplication::processEvents();
        return page->supportFolderLine()->isVisible()
            ? page->supportFolderLine()->text().toStdString()
            : std::string();
    };
    const auto remove = [&](AgentKind agent) { page->row(agent).toggle->click(); };
    // The user's own status line, which installing saves in the support folder.
    files.writeAt(files.home() / ".claude/settings.json",
        R"({"statusLine": {"type": "command", "command": "mine"}})", files.clock.now());
    page->row(AgentKind::Claude).toggle->click();
    page->row(AgentKind::Codex).toggle->click();
    ASSERT_EQ(line(), "");

    // A saved status line others could have changed is set aside: Brimlet's own line shows
    // only while it is installed.
    const auto wrapped = support / SupportDirectory::kStatusLineWrapped;
    std::filesystem::permissions(wrapped, std::filesystem::perms::all);
    agents.refresh();
    const std::string aside = "Your saved status line could have been changed by another user, "
                              "so Brimlet set it aside as "
        + wrapped.string() + ".set-aside-open-to-others";
    EXPECT_EQ(line(),
        aside
            + " and Claude Code shows Brimlet's own status line. Look at it before you use it "
              "again; this line goes once it is deleted.");
    remove(AgentKind::Claude);
    EXPECT_EQ(line(),
        aside
            + ", where nothing runs it. Look at it before you use it again; this line goes once "
              "it is deleted.");
    std::filesystem::remove(wrapped.string() + ".set-aside-open-to-others");
    agents.refresh();
    EXPECT_EQ(line(), "");

    // The saved setting itself changed since Brimlet wrote it: Remove cannot put it back, so
    // the user's status line is gone from Claude Code's settings, and the line says so. The
    // saved command, still as Brimlet wrote it, is kept too.
    page->row(AgentKind::Claude).toggle->click();
    const auto original = support / SupportDirectory::kStatusLineOriginal;
    std::ofstream(original, std::ios::binary | std::ios::trunc)
        << R"({"type": "command", "command": "theirs"})";
    remove(AgentKind::Claude);
    const auto settings = *files.files.read(files.home() / ".claude/settings.json");
    ASSERT_EQ(settings.find("statusLine"), std::string::npos) << settings;
    EXPECT_EQ(line(),
        "Your saved status line could have been changed by another user, so Brimlet set it aside "
        "as "
            + original.string()
            + ".set-aside-changed, where nothing runs it, and did not put it back into "
              "~/.claude/settings.json. Look at it before you use it again; to use it, set "
              "\"statusLine\" in ~/.claude/settings.json to what "
            + original.string()
            + ".set-aside-changed holds. This line goes once it is deleted. Brimlet kept the "
              "status line it saved for you as "
            + wrapped.string()
            + ".set-aside-not-put-back, as it was saved, without putting it back into "
              "~/.claude/settings.json. Put it back yourself if you still want it; this line goes "
              "once it is deleted.");
    std::filesystem::remove(original.string() + ".set-aside-changed");
    std::filesystem::remove(wrapped.string() + ".set-aside-not-put-back");
    files.writeAt(files.home() / ".claude/settings.json",
        R"({"statusLine": {"type": "command", "command": "mine"}})", files.clock.now());
    page->row(AgentKind::Claude).toggle->click();
    agents.refresh();
    ASSERT_EQ(line(), "");
    remove(AgentKind::Claude);

    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    // The support folder another user's: Remove takes the hooks out and puts back no status
    // line from there, and the line follows each step.
    page->row(AgentKind::Claude).toggle->click();
    ASSERT_TRUE(std::filesystem::exists(support / SupportDirectory::kStatusLineOriginal));
    giveAwayAll(support);
    agents.refresh();
    const std::string notPutBack =
        " Your own status line was not put back into ~/.claude/settings.json: that user could "
        "have changed the copy Brimlet saved at "
        + (support / SupportDirectory::kStatusLineOriginal).string()
        + ", so look at it before you use it again.";
    EXPECT_EQ(line(), theirFolderLine(support, true));
    remove(AgentKind::Claude);
    EXPECT_EQ(line(), theirFolderLine(support, true, notPutBack)) << "Codex's hooks are still in";
    remove(AgentKind::Codex);
    EXPECT_EQ(line(), theirFolderLine(support, false, notPutBack));
    // Once the saved copy is gone (an administrator cleaning up), so is the sentence.
    std::filesystem::remove(support / SupportDirectory::kStatusLineOriginal);
    agents.refresh();
    EXPECT_EQ(line(), theirFolderLine(support, false));
}

/// The support-folder line as the user sees it, checking that all of it shows; empty while it
/// is hidden.
std::string lineShown(const AgentsSettingsPage &page)
{
    QCoreApplication::processEvents();
    const QLabel *line = page.supportFolderLine();
    if (!line->isVisible()) {
        return {};
    }
    EXPECT_LE(line->heightForWidth(line->width()), line->height()) << "all of it shows";
    return line->text().toStdString();
}

TEST_F(SettingsWindowTest, WhatOfAnotherUsersStandsSetAsideIsSaidWithWhoseItIs)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    AgentsOverFiles over;
    AgentsModel &agents = over.agents;
    const auto support = over.files.support();
    auto *page = showAgentsTab(agents);
    ASSERT_NE(page, nullptr);
    page->row(AgentKind::Claude).toggle->click();
    ASSERT_EQ(lineShown(*page), "");

    // Their full folder at a script's name, which the check moves out of the agents' way and the
    // user may not be able to delete.
    std::filesystem::remove(support / "claude-hook.sh");
    over.files.writeAt(support / "claude-hook.sh/theirs", "id", over.files.clock.now());
    giveAwayAll(support / "claude-hook.sh");
    agents.refresh();
    const auto aside = support / "claude-hook.sh.set-aside-another-users";
    ASSERT_TRUE(std::filesystem::is_directory(aside));
    EXPECT_EQ(lineShown(*page),
        aside.string()
            + " belongs to another user (nobody). Brimlet does not use it; if you cannot delete "
              "it, ask an administrator to remove it.");
    EXPECT_EQ(describe(*page, AgentKind::Claude).substr(0, 18), "Installed [Remove]");

    // Names made ready by the thousand while the folder was open are counted, not listed.
    for (int number = 2; number <= 3000; ++number) {
        const auto made = std::filesystem::path(aside.string() + "-" + std::to_string(number));
        std::ofstream{made};
        giveAwayAll(made);
    }
    agents.refresh();
    EXPECT_EQ(lineShown(*page),
        "3000 items named *.set-aside-* in " + support.string()
            + " belong to another user (nobody). Brimlet does not use them; if you cannot delete "
              "them, ask an administrator to remove them.");

    // Gone once an administrator has removed them.
    for (const auto &entry : std::filesystem::directory_iterator(support)) {
        if (entry.path().filename().string().starts_with(aside.filename().string())) {
            std::filesystem::remove_all(entry.path());
        }
    }
    agents.refresh();
    EXPECT_EQ(lineShown(*page), "");
}

TEST_F(SettingsWindowTest, HooksThatReachTheSupportFolderByAnotherPathAreSaidAsBrimlets)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    AgentMonitorHarness files;
    const auto tool = files.writeAt(files.home() / "tool", "#!/bin/sh\n", files.clock.now());
    const auto settingsFile = files.home() / ".claude/settings.json";
    files.writeAt(settingsFile, R"({"statusLine": {"type": "command", "command": "mine"}})",
        files.clock.now());
    // Installed where the folder was reached directly...
    const auto data = files.home() / "data";
    {
        ClaudeMonitor claude{
            ClaudeMonitor::Locations::standard(files.home(), data / "Brimlet", tool),
            files.services};
        CodexMonitor codex{CodexMonitor::Locations::standard(files.home(), data / "Brimlet", tool),
            files.services};
        claude.installHooks();
        codex.installHooks();
        ASSERT_TRUE(claude.desk().hooksInstalled() && codex.desk().hooksInstalled());
    }
    // ...and now reached through another user's link, as an XDG_DATA_HOME set since may lead.
    const auto theirLink = files.home() / "shared-data";
    std::filesystem::create_directory_symlink(data, theirLink);
    giveAwayAll(theirLink);
    ClaudeMonitor claude{
        ClaudeMonitor::Locations::standard(files.home(), theirLink / "Brimlet", tool),
        files.services};
    CodexMonitor codex{CodexMonitor::Locations::standard(files.home(), theirLink / "Brimlet", tool),
        files.services};
    AgentsModel agents{claude, codex};
    auto *page = showAgentsTab(agents);
    ASSERT_NE(page, nullptr);

    const std::string onTheWay = theirLink.string()
        + " is on the way to Brimlet's folder and belongs to another user, who could put a folder "
          "of their own in place of Brimlet's";
    const std::string until = " Until it is yours or the system's (ask an administrator), Brimlet "
                              "installs nothing and answers no approvals, and the agents ask in "
                              "their terminals.";
    EXPECT_EQ(describe(*page, AgentKind::Claude).substr(0, 15), "Unsafe [Remove]");
    EXPECT_EQ(describe(*page, AgentKind::Codex), "Unsafe [Remove]");
    // Nothing was removed yet, and the hooks are there to remove; they name the folder as it
    // was reached then, so the agents run the user's own scripts.
    EXPECT_EQ(lineShown(*page),
        onTheWay
            + ". Brimlet's hooks in your agents' settings reach your folder by another path, so "
              "your agents run your own scripts."
            + until);

    page->row(AgentKind::Claude).toggle->click();
    page->row(AgentKind::Codex).toggle->click();
    EXPECT_EQ(describe(*page, AgentKind::Claude).substr(0, 13), "Not installed");
    EXPECT_EQ(describe(*page, AgentKind::Codex), "Not installed");
    EXPECT_EQ(*files.files.read(settingsFile), "{}");
    EXPECT_FALSE(std::filesystem::exists(files.home() / ".codex/hooks.json"));
    // Now it is so: none are left, and the status line saved behind their link was not put back.
    EXPECT_EQ(lineShown(*page),
        onTheWay + ". None of Brimlet's hooks are in your agents' settings." + until
            + " Your own status line was not put back into ~/.claude/settings.json: that user "
              "could have changed the copy Brimlet saved at "
            + (theirLink / "Brimlet/statusline-original.json").string()
            + ", so look at it before you use it again.");
}

TEST_F(SettingsWindowTest, AfterRemoveAStatusLineLeftInAClosedFolderOfAnotherUserIsSaid)
{
    AgentsOverFiles over;
    AgentsModel &agents = over.agents;
    const auto support = over.files.support();
    over.files.writeAt(over.files.home() / ".claude/settings.json",
        R"({"statusLine": {"type": "command", "command": "mine"}})", over.files.clock.now());
    auto *page = showAgentsTab(agents);
    ASSERT_NE(page, nullptr);
    page->row(AgentKind::Claude).toggle->click();
    page->row(AgentKind::Codex).toggle->click();
    ASSERT_TRUE(std::filesystem::exists(support / SupportDirectory::kStatusLineOriginal));
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    // The folder another user's and closed: the user cannot even see what is in it.
    giveAwayAll(support);
    AsAnOrdinaryUser ordinary;
    ASSERT_TRUE(ordinary.isOrdinary());
    agents.refresh();
    const std::string leftOut =
        " Your own status line, if you had one, was not put back into ~/.claude/settings.json: "
        "Brimlet saved it at "
        + (support / SupportDirectory::kStatusLineOriginal).string()
        + ", where you cannot read it and that user could have changed it. Ask an administrator "
          "for it, and look at it before you use it again.";
    EXPECT_EQ(lineShown(*page), theirFolderLine(support, true));

    page->row(AgentKind::Claude).toggle->click();
    const auto settings = *over.files.files.read(over.files.home() / ".claude/settings.json");
    EXPECT_EQ(settings.find("statusLine"), std::string::npos) << settings;
    EXPECT_EQ(lineShown(*page), theirFolderLine(support, true, leftOut));
    page->row(AgentKind::Codex).toggle->click();
    EXPECT_EQ(lineShown(*page), theirFolderLine(support, false, leftOut));
}

TEST_F(SettingsWindowTest, AfterRemoveASavedStatusLineTheUserMadeUnreadableIsSaidWhereItIsKept)
{
    AgentsOverFiles over;
    const auto support = over.files.support();
    const auto settingsFile = over.files.home() / ".claude/settings.json";
    over.files.writeAt(settingsFile, R"({"statusLine": {"type": "command", "command": "mine"}})",
        over.files.clock.now());
    auto *page = showAgentsTab(over.agents);
    ASSERT_NE(page, nullptr);
    page->row(AgentKind::Claude).toggle->click();
    const auto saved = support / SupportDirectory::kStatusLineOriginal;
    ASSERT_TRUE(std::filesystem::exists(saved));
    // Its mode changed by hand; root reads any file, the user would not.
    std::filesystem::permissions(saved, std::filesystem::perms::none);
    AsAnOrdinaryUser ordinary;

    page->row(AgentKind::Claude).toggle->click();

    EXPECT_EQ(describe(*page, AgentKind::Claude).substr(0, 13), "Not installed");
    const auto settings = *over.files.files.read(settingsFile);
    EXPECT_EQ(settings.find("statusLine"), std::string::npos) << settings;
    const auto kept = support / "statusline-original.json.set-aside-unreadable";
    EXPECT_TRUE(std::filesystem::exists(kept));
    // The command saved beside it is kept as well, never deleted.
    const auto command = support / "statusline-wrapped.set-aside-not-put-back";
    EXPECT_EQ(lineShown(*page),
        "Brimlet could not read the status line it saved for you, so it did not put it back into "
        "~/.claude/settings.json and set it aside as "
            + kept.string()
            + ". Make it readable to use it again; this line goes once it is deleted. Brimlet kept "
              "the status line it saved for you as "
            + command.string()
            + ", as it was saved, without putting it back into ~/.claude/settings.json. Put it "
              "back yourself if you still want it; this line goes once it is deleted.");
}

TEST_F(SettingsWindowTest, CheckNowFollowsTheUpdaterAndSpotifyIsAskedOnlyWhenBrimletIsActivated)
{
    auto *checkNow = control<QPushButton>(SettingsTab::General, "checkNow");
    EXPECT_FALSE(checkNow->isEnabled());
    updater.report(true);
    EXPECT_TRUE(checkNow->isEnabled());
    checkNow->click();
    EXPECT_EQ(updater.checks, 1);

    window().showTab(SettingsTab::Music);
    auto *label = window().page(SettingsTab::Music)->findChildren<SettingLabel *>().back();
    EXPECT_EQ(label->title().toStdString(), "Control Spotify");
    EXPECT_EQ(label->detail().toStdString(), "Open Spotify to check.");
    const int asked = spotify.asked;
    spotify.running = true;
    settings.set(SettingsKeys::musicLiveActivity, false);
    EXPECT_EQ(spotify.asked, asked); // no polling
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(label->detail().toStdString(), "Allowed. The music keys control Spotify.");
}

/// A settings window over settings kept in a file of a temporary folder, as the program keeps
/// them.
class FileSettingsWindowTest : public ::testing::Test
{
protected:
    SettingsWindow &openWindow()
    {
        store = std::make_unique<JsonSettingsStore>(
            files, file, scheduler, nullptr, SettingsKeys::defaults());
        services = std::make_unique<SettingsServices>(
            SettingsServices{*store, clock, scheduler, measure, sound, sleep,
                [this]() -> std::unique_ptr<MetronomePlaying> {
                    return std::make_unique<FakeMetronomePlayer>(clock);
                },
                updaterModel, loginItems, spotify, std::nullopt, {}, {}, store.get()});
        window = std::make_unique<SettingsWindow>(*services);
        window->show();
        QCoreApplication::processEvents();
        return *window;
    }

    /// The texts shown in the window that name the settings file, each whole.
    std::vector<std::string> linesNamingTheFile()
    {
        QCoreApplication::processEvents();
        std::vector<std::string> lines;
        for (const QLabel *label : window->findChildren<QLabel *>()) {
            const std::string text = label->text().toStdString();
            if (label->isVisible() && text.find(file.string()) != std::string::npos) {
                EXPECT_LE(label->heightForWidth(label->width()), label->height()) << text;
                EXPECT_LE(
                    label->mapTo(window.get(), QPoint(0, label->height())).y(), window->height())
                    << text;
                lines.push_back(text);
            }
        }
        return lines;
    }

    /// A change made in the window, and the moment the store waits before writing it.
    void changeASetting()
    {
        window->showTab(SettingsTab::General);
        window->page(SettingsTab::General)
            ->findChild<QCheckBox *>(QString::fromUtf8(SettingsKeys::hideInFullscreen.data(),
                static_cast<qsizetype>(SettingsKeys::hideInFullscreen.size())))
            ->click();
        scheduler.advance(JsonSettingsStore::kWriteDelay);
    }

    static bool says(const std::vector<std::string> &lines, std::string_view part)
    {
        return lines.size() == 1 && lines[0].find(part) != std::string::npos;
    }

    TemporaryFolder folder;
    std::filesystem::path file = folder / "config/Brimlet/settings.json";
    FaultyFileSystem files;
    FakeClock clock;
    ManualScheduler scheduler{clock};
    FakeTextMeasure measure;
    FakeSoundPlayer sound;
    FakeSleepNotifier sleep;
    FakeUpdater updater;
    UpdaterModel updaterModel{updater};
    FakeLoginItems loginItems;
    FakeSpotify spotify;
    std::unique_ptr<JsonSettingsStore> store;
    std::unique_ptr<SettingsServices> services;
    std::unique_ptr<SettingsWindow> window;
};

TEST_F(FileSettingsWindowTest, ASettingsFileThatCannotBeReadIsSaidInTheWindowOnEveryTab)
{
    // Root reads a file of any mode, but not a folder.
    std::filesystem::create_directories(file);
    openWindow();
    auto lines = linesNamingTheFile();
    EXPECT_TRUE(says(lines, "cannot read")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(says(lines, "restart Brimlet")) << ::testing::PrintToString(lines);

    changeASetting();
    window->showTab(SettingsTab::Island);
    lines = linesNamingTheFile();
    EXPECT_TRUE(says(lines, "only until it quits")) << ::testing::PrintToString(lines);
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

TEST_F(FileSettingsWindowTest, AFileKeptAsideIsNamedAndASaveThatFailsIsSaidUntilOneSucceeds)
{
    folder.write("config/Brimlet/settings.json", "\x1f\x8b\x08 not settings");
    openWindow();
    EXPECT_TRUE(says(linesNamingTheFile(), "holds no settings"));

    changeASetting();
    auto lines = linesNamingTheFile();
    EXPECT_TRUE(says(lines, "kept as " + file.string() + ".corrupt"))
        << ::testing::PrintToString(lines);
    ASSERT_TRUE(std::filesystem::exists(file.string() + ".corrupt"));

    files.failingWrites = {file};
    changeASetting();
    EXPECT_TRUE(says(linesNamingTheFile(), "cannot save"));

    files.failingWrites.clear();
    changeASetting();
    EXPECT_FALSE(says(linesNamingTheFile(), "cannot save"));
}

TEST_F(FileSettingsWindowTest, ASettingsFileThatKeepsTheSettingsIsNotMentioned)
{
    folder.write("config/Brimlet/settings.json", R"({"accent": "cyan"})");
    openWindow();
    changeASetting();
    EXPECT_TRUE(linesNamingTheFile().empty());
    EXPECT_TRUE(std::filesystem::exists(file));
}

} // namespace
} // namespace brimlet
