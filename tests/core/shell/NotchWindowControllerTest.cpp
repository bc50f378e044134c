/*
 * Checks NotchWindowController, which lays the island panel out on the chosen screen and keeps it
 * in step with the pointer, the screens, the windows, the settings and the island's models. Start
 * builds a HoverTracker and a NotchViewModel for the target screen and shows the panel. Pointer
 * moves then open and close the island through the tracker, and the panel's input region follows
 * what the tracker says is open. A change of screens or of the display choice builds a new layout.
 * Stop must drop every subscription and scheduled task while leaving the models themselves alone.
 */
#include "core/shell/NotchWindowController.h"

#include "core/rack/RackModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/FakeClock.h"
#include "support/FakeIslandPanel.h"
#include "support/FakePointerDevice.h"
#include "support/FakeScreenList.h"
#include "support/FakeTextMeasure.h"
#include "support/FakeWindowList.h"
#include "support/IslandTestModels.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// One 1920 x 1080 screen with a 24-point top panel: the notch spans x 860..1060, y 1056..1080.
constexpr Point kOnNotch{960, 1070};
constexpr Point kFarAway{100, 100};
// A window covering the whole screen at the normal layer, used to make the island hide in full
// screen.
const WindowFrame kFullscreenWindow{{0, 0, 1920, 1080}, WindowFrame::kNormalLayer, false};

class NotchWindowControllerTest : public ::testing::Test
{
protected:
    // The screen must be set before start, because start picks its target screen from this list.
    NotchWindowControllerTest()
    {
        SettingsKeys::registerDefaults(m_settings);
        m_screens.setScreens({FakeScreenList::screen("HDMI-1", 0, 1920, 1080)});
        m_music.startObservingSpotify(); // the program does this beside the island
    }

    // Both helpers dereference what start creates, so they may be used only after start.
    const HoverTracker &tracker() const { return *m_controller.tracker(); }
    NotchViewModel &viewModel() const { return *m_controller.viewModel(); }
    // Open means the tracker and the drawn view model agree; either one alone is not enough.
    bool isOpen() const { return tracker().isExpanded() && viewModel().isExpanded(); }
    // A zero delay lets the move open the island at once, without advancing the scheduler.
    void openByHover()
    {
        m_settings.set(SettingsKeys::hoverDelay, 0.0);
        m_pointer.moveTo(kOnNotch);
        ASSERT_TRUE(isOpen());
    }

    FakeClock m_clock;
    ManualScheduler m_scheduler{m_clock};
    MemorySettingsStore m_settings;
    FakeIslandPanel m_panel;
    FakePointerDevice m_pointer;
    FakeScreenList m_screens;
    FakeWindowList m_windows;
    FakeTextMeasure m_measure;
    IslandTestModels m_live{m_clock, m_scheduler, m_settings};
    TimerModel &m_timer = m_live.timer;
    KeepAwakeModel &m_keepAwake = m_live.keepAwake;
    MusicModel &m_music = m_live.music;
    MetronomeModel &m_metronome = m_live.metronome;
    FakeShellRack &m_rack = m_live.rack;
    FakeShellAgents &m_agents = m_live.agents;
    // Declared last, so every fake it takes by reference is built before it.
    NotchWindowController m_controller{
        {m_clock, m_scheduler, m_settings, m_panel, m_pointer, m_screens, m_windows, m_measure},
        m_live.models()};
};

TEST_F(NotchWindowControllerTest, StartLaysThePanelOutAndShowsIt)
{
    m_controller.start();
    ASSERT_TRUE(m_controller.tracker());
    ASSERT_NE(m_controller.viewModel(), nullptr);
    EXPECT_EQ(m_panel.content(), m_controller.viewModel());
    EXPECT_EQ(m_panel.frame(), tracker().geometry().windowFrame());
    EXPECT_TRUE(m_panel.isVisible());
    // An empty input region lets every click pass through the closed island.
    EXPECT_TRUE(m_panel.inputRegion().empty());
    EXPECT_TRUE(m_agents.calls.empty()) << "the island starts no model";
    m_live.playMusic();
    EXPECT_EQ(viewModel().state(), IslandState::MusicActivity);
    EXPECT_FALSE(isOpen());
}

TEST_F(NotchWindowControllerTest, RestingPointerOpensAfterTheHoverDelay)
{
    m_settings.set(SettingsKeys::hoverDelay, 0.2);
    m_controller.start();
    m_pointer.moveTo(kOnNotch);
    // At 0.19 s of a 0.2 s delay nothing has opened. The last 0.01 s opens the island and counts
    // one rack opening.
    m_scheduler.advance(0.19s);
    EXPECT_FALSE(isOpen());
    m_scheduler.advance(0.01s);
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(m_rack.openings, 1);
    EXPECT_TRUE(m_panel.takesClick(kOnNotch));

    // Leaving closes the island at once, with no delay, and the panel stops taking clicks on the
    // notch.
    m_pointer.moveTo(kFarAway);
    EXPECT_FALSE(isOpen());
    EXPECT_FALSE(m_panel.takesClick(kOnNotch));
}

TEST_F(NotchWindowControllerTest, DelayThatIsNoWholeNumberOfTicksStillOpensOnItsTask)
{
    m_settings.set(SettingsKeys::hoverDelay, 0.1234567891234);
    m_controller.start();
    m_pointer.moveTo(kOnNotch);
    // A delay of 0.123... s is not a whole number of scheduler ticks, but the island must still
    // open within 0.2 s.
    m_scheduler.advance(0.2s);
    EXPECT_TRUE(isOpen());
}

TEST_F(NotchWindowControllerTest, LeavingBeforeTheDelayCancelsTheOpening)
{
    m_settings.set(SettingsKeys::hoverDelay, 0.2);
    m_controller.start();
    m_pointer.moveTo(kOnNotch);
    m_scheduler.advance(0.1s);
    m_pointer.moveTo(kFarAway);
    m_pointer.placeAt(kOnNotch); // back on the notch, but no movement is reported
    // A full second later the island is still closed, because only a reported move starts a new
    // delay.
    m_scheduler.advance(1s);
    EXPECT_FALSE(isOpen());
}

TEST_F(NotchWindowControllerTest, HoverDelayFromSettingsIsSanitised)
{
    const struct {
        const char *name;
        SettingValue value;
        Seconds delay;
    } rows[] = {
        {"plain", 0.3, 0.3s},
        {"text number", std::string("0.5"), 0.5s},
        {"not a number", std::nan(""), 0s},
        {"infinite", std::numeric_limits<double>::infinity(), 0s},
        {"negative", -2.0, 0s},
        {"junk text", std::string("soon"), 0s},
        {"absurdly long", 1e300, HoverTracker::kMaxOpenDelay},
    };
    m_controller.start();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_settings.setValue(SettingsKeys::hoverDelay, row.value);
        // Numbers and numeric text are taken as seconds. Anything that is not finite, is negative
        // or is unreadable gives 0, and a huge value is capped at kMaxOpenDelay.
        EXPECT_EQ(tracker().openDelay(), row.delay);
    }
    // A new layout reads it the same way.
    m_settings.set(SettingsKeys::hoverDelay, -1.0);
    // Changing the display choice builds a new tracker, which must also read the -1 as 0, so a
    // move opens the island at once.
    m_settings.set(SettingsKeys::displayChoice, "main");
    EXPECT_EQ(tracker().openDelay(), 0s);
    m_pointer.moveTo(kOnNotch);
    EXPECT_TRUE(isOpen());
}

TEST_F(NotchWindowControllerTest, ClickThroughFollowsTheTrackerAndHoldsWhileAButtonIsDown)
{
    m_controller.start();
    openByHover();
    const Rect open = tracker().openArea();
    EXPECT_EQ(m_panel.inputRegion(), std::vector<Rect>{open});

    // A drag that starts on the island and leaves it keeps going to the island.
    m_pointer.setButtonDown(true);
    m_pointer.moveTo(kFarAway);
    // The island closes on leaving, but the region stays the open area until the button is
    // released.
    EXPECT_FALSE(isOpen());
    EXPECT_EQ(m_panel.inputRegion(), std::vector<Rect>{open});

    m_pointer.setButtonDown(false);
    m_pointer.moveTo(kFarAway);
    EXPECT_TRUE(m_panel.inputRegion().empty());

    // A closed island with an activity still lets every click through.
    m_live.playMusic();
    EXPECT_EQ(tracker().liveActivityWingWidth(), 37);
    EXPECT_TRUE(m_panel.inputRegion().empty());
}

TEST_F(NotchWindowControllerTest, IslandWidthReachesHoverAreaAndDrawingAlike)
{
    m_controller.start();
    openByHover();
    m_rack.setWidth(900);
    // The rack's width reaches both the tracker's hover area and the panel's input region. Above
    // 1134, the hover area and the drawn open size are clamped alike.
    EXPECT_EQ(tracker().openArea().width, 900);
    EXPECT_EQ(m_panel.inputRegion(), std::vector<Rect>{tracker().openArea()});
    m_rack.setWidth(5000);
    EXPECT_EQ(tracker().openArea().width, 1134);
    EXPECT_EQ(viewModel().openSize().width, 1134);
}

TEST_F(NotchWindowControllerTest, ApprovalAlertDropsDownWithItsOwnClickArea)
{
    m_controller.start();
    m_agents.ask("s1", m_clock.now());
    EXPECT_TRUE(tracker().isShowingAlert());
    EXPECT_EQ(tracker().alertSize(), NotchGeometry::kClaudeRequestAlertSize);
    EXPECT_EQ(viewModel().state(), IslandState::ClaudeAlert);
    // The approval card is 520 wide, so x 710, which is 250 left of centre, lies on it though it
    // is well outside the 200-point notch.
    EXPECT_TRUE(m_panel.takesClick({960 - 250, 1070}));
    m_pointer.moveTo(kOnNotch);
    // While the card shows, resting on the notch for a second does not open the island.
    m_scheduler.advance(1s);
    EXPECT_FALSE(isOpen());

    // Answering every request takes the card away, along with its size and its click area.
    m_agents.answerAll();
    EXPECT_FALSE(tracker().isShowingAlert());
    EXPECT_EQ(tracker().alertSize(), std::nullopt);
    EXPECT_TRUE(m_panel.inputRegion().empty());
}

TEST_F(NotchWindowControllerTest, AJustWaitingSessionGivesItsRequestAMomentBeforeTheCardDrops)
{
    const struct {
        const char *name;
        Seconds waitingFor; // how long the session has waited when the island first hears of it
        std::optional<Seconds> requestAfter;
        bool cardAtOnce;
    } rows[] = {
        {"the request follows", 0s, 0.3s, false},
        {"no request comes", 0s, std::nullopt, false},
        {"waiting since before the island looked", 5s, std::nullopt, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own agents and controller, so a card from one row cannot carry into
        // the next. Stopping at the end cancels the row's scheduled look-again on the shared
        // scheduler.
        FakeShellAgents agents;
        NotchWindowController controller(
            {m_clock, m_scheduler, m_settings, m_panel, m_pointer, m_screens, m_windows, m_measure},
            {m_timer, m_rack, m_music, m_metronome, &agents, &m_keepAwake});
        controller.start();
        const auto state = [&] { return controller.viewModel()->state(); };
        const auto dropped = [&] { return controller.tracker()->isShowingAlert(); };

        // The session's waiting start is set back by waitingFor. That decides whether the island
        // waits up to 1 s for a request before dropping the card.
        agents.waiting.push_back({"s1", m_clock.now() - toDateDuration(row.waitingFor)});
        agents.publish();
        EXPECT_EQ(dropped(), row.cardAtOnce);
        if (row.requestAfter) {
            m_scheduler.advance(*row.requestAfter);
            EXPECT_FALSE(dropped()) << "no card before the request";
            agents.pendingRequests = 1;
            agents.publish();
            EXPECT_EQ(state(), IslandState::ClaudeAlert);
            EXPECT_EQ(controller.tracker()->alertSize(), NotchGeometry::kClaudeRequestAlertSize);
        } else {
            // After 0.9 s the card is still as it was on publish: down only for the session that
            // had already waited 5 s.
            m_scheduler.advance(0.9s);
            EXPECT_EQ(dropped(), row.cardAtOnce);
            // Nothing is published when the moment runs out; the island looks again by itself.
            m_scheduler.advance(0.1s);
            EXPECT_TRUE(dropped());
            EXPECT_EQ(state(), IslandState::ClaudeAlert);
            // With no request behind it, the card is the plain approval alert, so no request size
            // is given.
            EXPECT_EQ(controller.tracker()->alertSize(), std::nullopt);
        }
        controller.stop();
    }
}

TEST_F(NotchWindowControllerTest, FullScreenHidesUntilAnAlertShows)
{
    m_controller.start();
    // Edit mode is turned on first, to show that hiding for full screen also ends it.
    m_rack.setEditing(true);
    m_windows.setWindows({kFullscreenWindow});
    m_windows.reportArrangementChange();
    EXPECT_TRUE(m_controller.isHidden());
    EXPECT_FALSE(m_panel.isVisible());
    EXPECT_FALSE(m_rack.editing);
    EXPECT_FALSE(isOpen());

    // The pointer is ignored while hidden.
    m_pointer.moveTo(kOnNotch);
    m_scheduler.advance(1s);
    EXPECT_FALSE(isOpen());

    // An approval request shows the panel over the full-screen window; once it is answered, the
    // panel hides again.
    m_agents.ask("s1", m_clock.now());
    EXPECT_FALSE(m_controller.isHidden());
    EXPECT_TRUE(m_panel.isVisible());
    m_agents.answerAll();
    EXPECT_TRUE(m_controller.isHidden());
    EXPECT_FALSE(m_panel.isVisible());

    // With hideInFullscreen off, the same full-screen window no longer hides the panel.
    m_settings.set(SettingsKeys::hideInFullscreen, false);
    EXPECT_TRUE(m_panel.isVisible());
}

TEST_F(NotchWindowControllerTest, OnlyTheDisplayChoiceRebuildsTheLayout)
{
    m_screens.setScreens({FakeScreenList::screen("HDMI-1", 0, 1920, 1080),
        FakeScreenList::screen("eDP-1", 1920, 1440, 900)});
    m_controller.start();
    // The built-in eDP-1 screen is chosen. It starts at x 1920 and is 1440 wide, so its centre is
    // at 1920 + 720.
    EXPECT_EQ(m_panel.frame()->midX(), 1920 + 720);
    EXPECT_EQ(m_panel.contentChanges(), 1);

    // Neither these settings nor a display choice that still resolves to the built-in screen
    // builds a new layout.
    m_settings.set(SettingsKeys::hoverDelay, 0.5);
    m_settings.set(SettingsKeys::accent, "cyan");
    m_settings.set(SettingsKeys::displayChoice, "builtin"); // not exactly "main": still built in
    EXPECT_EQ(m_panel.contentChanges(), 1);

    const int readsBefore = m_windows.reads();
    // Switching to the main screen builds a second layout centred on HDMI-1 at 960 and reads the
    // window list again.
    m_settings.set(SettingsKeys::displayChoice, "main");
    EXPECT_EQ(m_panel.contentChanges(), 2);
    EXPECT_EQ(m_panel.frame()->midX(), 960);
    EXPECT_EQ(m_controller.appliedDisplayChoice(), DisplayChoice::Main);
    EXPECT_GT(m_windows.reads(), readsBefore); // the island may now be beside a full-screen window
}

TEST_F(NotchWindowControllerTest, SettingsChangeUpdatesTheClosedIslandItself)
{
    m_controller.start();
    m_live.playMusic();
    EXPECT_EQ(tracker().liveActivityWingWidth(), 37);
    // Turning the music activity setting off removes the wing, even though no music change is
    // reported.
    m_settings.set(SettingsKeys::musicLiveActivity, false);
    EXPECT_EQ(tracker().liveActivityWingWidth(), std::nullopt);
}

TEST_F(NotchWindowControllerTest, TheRackModelsStoredLayoutDecidesTheOpenWidth)
{
    m_settings.set(SettingsKeys::widgetLayout, "clock,meters");
    // A real RackModel built from the stored layout decides the open width. Adding a wide music
    // widget in edit mode widens it by 230 + 60.
    RackModel rack(m_settings, m_live.haptic);
    NotchWindowController controller(
        {m_clock, m_scheduler, m_settings, m_panel, m_pointer, m_screens, m_windows, m_measure},
        {m_timer, rack, m_music, m_metronome, &m_agents, &m_keepAwake});
    controller.start();
    EXPECT_DOUBLE_EQ(controller.tracker()->expandedWidth(), 150 + 130 + 60 + 64);

    rack.enterEditing();
    rack.add(WidgetID::Music, WidgetSize::Wide);
    EXPECT_DOUBLE_EQ(controller.tracker()->expandedWidth(), 150 + 130 + 230 + 2 * 60 + 64);
    controller.stop();
}

TEST_F(NotchWindowControllerTest, EditModePinsAndAnOutsideClickEndsIt)
{
    m_controller.start();
    m_rack.setEditing(true);
    // Entering edit mode opens and pins the island, so leaving with the pointer does not close it.
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(tracker().isPinnedOpen());
    EXPECT_TRUE(tracker().isEditing());
    m_pointer.moveTo(kFarAway);
    EXPECT_TRUE(isOpen());

    const Rect open = tracker().openArea();
    // A click one point above the open area's bottom lands in the edit tray, and editing
    // continues.
    m_pointer.clickAt({open.midX(), open.minY() + 1}); // in the edit tray
    EXPECT_TRUE(m_rack.editing);

    m_pointer.clickAt(kFarAway);
    EXPECT_FALSE(m_rack.editing);
    EXPECT_FALSE(tracker().isPinnedOpen());
    EXPECT_FALSE(isOpen());
    // Ending editing by an outside click also removes the press handlers.
    EXPECT_FALSE(m_pointer.hasPressHandlers());
}

TEST_F(NotchWindowControllerTest, StartingInEditModeLaysOutOpenAndPinned)
{
    // The fake rack is already editing before start, so the first layout must come up open and
    // pinned.
    m_rack.editing = true;
    m_controller.start();
    EXPECT_TRUE(isOpen());
    EXPECT_TRUE(tracker().isPinnedOpen());
}

TEST_F(NotchWindowControllerTest, APauseIsLookedAtAgainOnceWhenItsGraceEnds)
{
    m_controller.start();
    const struct {
        const char *name;
        Seconds pausedAgo;
        std::optional<Seconds> lookAgainIn;
    } rows[] = {
        {"just paused", 0s, 10s},
        {"paused 4 s ago", 4s, 6s},
        {"paused long ago", 20s, std::nullopt},
        {"pause time an hour ahead", -3600s, 3610s},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        m_live.playMusic();
        m_live.pauseMusic();
        // Move the wall clock alone, as a suspend or a clock change would, and report again.
        m_clock.setNow(m_clock.now() + toDateDuration(row.pausedAgo));
        m_live.pauseMusic();
        int passes = 0;
        // Counts view-model changes only from here, after the pause time has been reported against
        // the moved clock.
        const auto connection = viewModel().onChange.connect([&] { ++passes; });
        // A pause already past its 10-second grace schedules nothing.
        if (!row.lookAgainIn) {
            EXPECT_EQ(m_scheduler.pendingCount(), 0u);
            continue;
        }
        // The look-again is due when the grace ends, 10 s after the pause time. A pause 4 s ago
        // leaves 6 s, and one an hour ahead leaves 3600 + 10. Half a second before that nothing
        // changes; at the end, one change closes the island and nothing more is scheduled.
        m_scheduler.advance(*row.lookAgainIn - 0.5s);
        EXPECT_EQ(passes, 0) << "nothing to look at before the grace ends";
        EXPECT_EQ(viewModel().state(), IslandState::MusicActivity);
        m_scheduler.advance(0.5s);
        EXPECT_EQ(passes, 1);
        EXPECT_EQ(viewModel().state(), IslandState::Closed);
        EXPECT_EQ(m_scheduler.pendingCount(), 0u);
    }
}

TEST_F(NotchWindowControllerTest, MusicActivityLeavesTenSecondsAfterThePause)
{
    m_controller.start();
    m_live.playMusic();
    m_live.pauseMusic();
    EXPECT_EQ(viewModel().state(), IslandState::MusicActivity);
    // The ten seconds run on the scheduler, so the island closes at 10 s with no further music
    // report.
    m_scheduler.advance(9s);
    EXPECT_EQ(viewModel().state(), IslandState::MusicActivity);
    m_scheduler.advance(1s);
    EXPECT_EQ(viewModel().state(), IslandState::Closed);
    EXPECT_EQ(tracker().liveActivityWingWidth(), std::nullopt);
}

TEST_F(NotchWindowControllerTest, LayoutWithoutScreensChangesNothing)
{
    m_controller.start();
    openByHover();
    const auto *model = m_controller.viewModel();
    const auto frame = m_panel.frame();
    // An empty screen list keeps the current view model, frame and open island instead of building
    // a layout.
    m_screens.setScreens({});
    EXPECT_EQ(m_controller.viewModel(), model);
    EXPECT_EQ(m_panel.frame(), frame);
    EXPECT_TRUE(isOpen());
    EXPECT_EQ(m_panel.contentChanges(), 1);

    // A new screen builds a second layout, which starts closed.
    m_screens.setScreens({FakeScreenList::screen("DP-1", 0, 2560, 1440)});
    EXPECT_EQ(m_panel.contentChanges(), 2);
    EXPECT_FALSE(isOpen()); // a new layout closes the island
}

TEST_F(NotchWindowControllerTest, StopLeavesNothingRunning)
{
    m_settings.set(SettingsKeys::hoverDelay, 0.5);
    m_controller.start();
    m_rack.setEditing(true);
    m_rack.setEditing(false);
    m_pointer.moveTo(kOnNotch); // the open delay is pending
    m_live.playMusic();
    m_live.pauseMusic(); // the grace loop is pending

    // Stop must cancel the pending open delay and the grace look-again, and drop every pointer,
    // screen and window subscription.
    m_controller.stop();
    EXPECT_EQ(m_scheduler.pendingCount(), 0u);
    EXPECT_FALSE(m_pointer.hasMoveHandlers());
    EXPECT_FALSE(m_pointer.hasPressHandlers());
    EXPECT_FALSE(m_screens.hasHandlers());
    EXPECT_FALSE(m_windows.hasHandlers());
    EXPECT_FALSE(m_panel.isVisible());
    EXPECT_TRUE(m_agents.calls.empty()) << "the models are stopped beside the island";

    // Later changes no longer reach the island.
    m_agents.ask("s1", m_clock.now());
    // Neither an approval request nor a display change after the stop shows the panel or builds a
    // layout.
    m_settings.set(SettingsKeys::displayChoice, "main");
    EXPECT_FALSE(m_panel.isVisible());
    EXPECT_EQ(m_panel.contentChanges(), 1);
}

// For Main, targetScreen picks the first screen in the list. For BuiltIn, it picks the first
// internal panel in list order, and it uses HDMI-1 when that is the only screen. It gives none
// when there are no screens.
TEST(NotchWindowControllerTargetTest, PicksTheScreenForTheDisplayChoice)
{
    const auto hdmi = FakeScreenList::screen("HDMI-1", 0, 1920, 1080);
    const auto laptop = FakeScreenList::screen("eDP-1", 1920, 1440, 900);
    const auto lvds = FakeScreenList::screen("LVDS1", 3360, 1280, 800);
    const struct {
        const char *name;
        DisplayChoice choice;
        std::vector<ScreenDescription> screens;
        std::optional<std::string> target;
    } rows[] = {
        {"built-in panel second", DisplayChoice::BuiltIn, {hdmi, laptop}, "eDP-1"},
        {"first of two internal panels", DisplayChoice::BuiltIn, {hdmi, lvds, laptop}, "LVDS1"},
        {"external only", DisplayChoice::BuiltIn, {hdmi}, "HDMI-1"},
        {"main is the first screen", DisplayChoice::Main, {hdmi, laptop}, "HDMI-1"},
        {"no screens", DisplayChoice::BuiltIn, {}, std::nullopt},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto screen = NotchWindowController::targetScreen(row.choice, row.screens);
        EXPECT_EQ(screen ? std::optional(screen->name) : std::nullopt, row.target);
    }
}

} // namespace
} // namespace brimlet
