/*
 * Checks TimerModel with fakes for time, scheduling, sound, haptics and notifications. Time moves
 * through ManualScheduler::advance, which runs due tasks, or by setting the clock directly to
 * mimic a clock change. The model signals through onStateChange and onPresentationChange. The
 * tests check which signals and effects fire, and in what order, across start, pause, add, finish,
 * the done alert, cancellation and destruction.
 */
#include "core/timer/TimerModel.h"

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/FakeHapticFeedback.h"
#include "support/FakeSoundPlayer.h"
#include "support/FakeTimerNotifier.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

// Fixture holding every dependency as a member, so each test gets fresh fakes and a fresh model.
class TimerModelTest : public ::testing::Test
{
protected:
    TimerModelTest()
    {
        // Defaults are registered before any test reads the sound or notification settings.
        SettingsKeys::registerDefaults(settings);
        // Counts each presentation change and logs it into the same list as the effects, so
        // orderings across signals can be compared.
        presentationConnection = model->onPresentationChange.connect([this] {
            ++presentationChanges;
            log.push_back("presentation");
        });
    }

    /// Logs each effect of a finish so a test can check their order.
    void logEffects()
    {
        // Hooks the sound player and notifier into the log.
        sound.onPlay = [this] { log.push_back("sound"); };
        notifier.onFinished = [this] { log.push_back("notification"); };
        // Logs a snapshot of the model at each state change: whether a countdown exists, a last
        // length is set, and the done alert is showing.
        stateConnection = model->onStateChange.connect([this] {
            log.push_back(std::string("state:") + (model->countdown() ? "countdown" : "none")
                + (model->lastDuration() ? ",last" : "") + (model->isShowingDone() ? ",done" : ""));
        });
    }

    FakeClock clock;
    // Shares the fake clock, so advancing the scheduler also moves the time the model reads.
    ManualScheduler scheduler{clock};
    MemorySettingsStore settings;
    FakeSoundPlayer sound;
    FakeHapticFeedback haptic;
    FakeTimerNotifier notifier;
    // Declared after the fakes it takes, since members are built in declaration order, and so
    // destroyed before them.
    std::unique_ptr<TimerModel> model =
        std::make_unique<TimerModel>(&notifier, settings, clock, scheduler, sound, haptic);
    int presentationChanges = 0;
    std::vector<std::string> log;
    Connection presentationConnection;
    // Declared last, so both connections are destroyed before the model.
    Connection stateConnection;
};

TEST_F(TimerModelTest, SelectClampsWithoutSnappingAndNotifiesOnlyOnChange)
{
    int changes = 0;
    auto connection = model->onStateChange.connect([&] { ++changes; });
    const struct {
        int minutes;
        int stored;
    } rows[] = {{0, 1}, {7, 7}, {500, 180}, {-3, 1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.minutes);
        model->select(row.minutes);
        EXPECT_EQ(model->selectedMinutes(), row.stored);
    }
    // Each row stores a different value, giving four changes; selecting 1 again while it is
    // already 1 does not notify.
    EXPECT_EQ(changes, 4);
    model->select(1);
    EXPECT_EQ(changes, 4);
    EXPECT_EQ(haptic.alignments, 0);
    EXPECT_EQ(presentationChanges, 0);
}

TEST_F(TimerModelTest, AdjustSelectionPlaysAHapticOnlyWhenTheValueMoves)
{
    // The default selection is 5, so one step up gives 6, with one haptic.
    model->adjustSelection(1);
    EXPECT_EQ(model->selectedMinutes(), 6);
    EXPECT_EQ(haptic.alignments, 1);
    model->select(180);
    // At 180 the step cannot move the value, so no haptic plays.
    model->adjustSelection(1);
    EXPECT_EQ(model->selectedMinutes(), 180);
    EXPECT_EQ(haptic.alignments, 1);
}

TEST_F(TimerModelTest, FinishRunsItsEffectsInOrderAtTheEndTime)
{
    logEffects();
    model->start();
    // Start asks for notification permission when notifications are on.
    EXPECT_EQ(notifier.permissionRequests, 1);
    log.clear();

    scheduler.advance(299.9s);
    EXPECT_TRUE(model->countdown());
    EXPECT_TRUE(log.empty());
    scheduler.advance(0.1s);

    // At the end the countdown is cleared, then the last length is set, then the done alert shows,
    // and only then do the sound, the notification and the presentation change follow.
    const std::vector<std::string> expected{"state:none", "state:none,last", "state:none,last,done",
        "sound", "notification", "presentation"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(model->lastDuration(), Seconds(300));
    EXPECT_EQ(sound.played, std::vector<std::string>{"Glass"});
    EXPECT_EQ(notifier.finished, std::vector<Seconds>{300s});
    EXPECT_FALSE(model->isLiveActivityVisible());

    log.clear();
    // The done alert lasts 15 seconds. Its expiry is one more state change and presentation
    // change, after which no task is left pending.
    scheduler.advance(14.9s);
    EXPECT_TRUE(model->isShowingDone());
    scheduler.advance(0.1s);
    EXPECT_FALSE(model->isShowingDone());
    EXPECT_EQ(log, (std::vector<std::string>{"state:none,last", "presentation"}));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(TimerModelTest, SettingsSilenceTheSoundAndTheNotifications)
{
    settings.set(SettingsKeys::timerSound, "None");
    settings.set(SettingsKeys::timerNotifications, false);
    model->start();
    scheduler.advance(300s);
    EXPECT_TRUE(model->isShowingDone());
    EXPECT_TRUE(sound.played.empty());
    EXPECT_EQ(notifier.permissionRequests, 0);
    EXPECT_TRUE(notifier.finished.empty());

    // A sound setting that is not a text plays nothing either.
    settings.set(SettingsKeys::timerSound, 3);
    model->start();
    scheduler.advance(300s);
    EXPECT_TRUE(sound.played.empty());
}

TEST_F(TimerModelTest, WithoutANotifierItStillFinishesAndPlaysTheSound)
{
    // A null notifier is accepted; the finish still runs with the sound alone.
    TimerModel silent(nullptr, settings, clock, scheduler, sound, haptic);
    silent.start();
    scheduler.advance(300s);
    EXPECT_TRUE(silent.isShowingDone());
    EXPECT_EQ(sound.played.size(), 1u);
}

TEST_F(TimerModelTest, AddExtendsTheWholeLengthAndMovesTheFinish)
{
    model->start();
    scheduler.advance(10s);
    const int before = presentationChanges;
    // At 10s in, adding a minute makes 360s, so the finish task moves to 360 - 10 = 350s ahead.
    model->add(1);
    EXPECT_EQ(presentationChanges, before + 1);
    EXPECT_EQ(model->countdown()->duration, 360s);
    EXPECT_EQ(scheduler.nextDelay(), Seconds(350));

    scheduler.advance(349s);
    EXPECT_FALSE(model->isShowingDone());
    scheduler.advance(1s);
    EXPECT_TRUE(model->isShowingDone());
    EXPECT_EQ(notifier.finished, std::vector<Seconds>{360s});

    // With no countdown, adding changes nothing but still tells the island.
    const int during = presentationChanges;
    // After the finish there is no countdown, yet add still sends a presentation change.
    model->add(5);
    EXPECT_FALSE(model->countdown());
    EXPECT_TRUE(model->isShowingDone());
    EXPECT_EQ(presentationChanges, during + 1);
}

TEST_F(TimerModelTest, PausedTimeIsNotCountedAndNothingFinishesWhilePaused)
{
    model->start();
    scheduler.advance(100s);
    const int before = presentationChanges;
    // While paused no finish fires; the 200s left stay frozen, and neither pause nor resume
    // changes the presentation.
    model->pause();
    scheduler.advance(1000s);
    EXPECT_FALSE(model->isShowingDone());
    EXPECT_EQ(model->countdown()->remaining(clock.now()), 200s);
    model->resume();
    EXPECT_EQ(presentationChanges, before); // neither pause nor resume tells the island
    scheduler.advance(199s);
    EXPECT_FALSE(model->isShowingDone());
    scheduler.advance(1s);
    EXPECT_TRUE(model->isShowingDone());
}

TEST_F(TimerModelTest, PausedAtZeroWaitsForResumeOrExtension)
{
    model->start();
    // The wall clock passes the end before the finish task has had its turn.
    clock.setNow(clock.now() + 301s);
    model->pause();
    EXPECT_EQ(model->countdown()->phase, Countdown::Phase(Countdown::Paused{0s}));
    scheduler.advance(400s);
    EXPECT_TRUE(model->countdown());
    EXPECT_FALSE(model->isShowingDone());

    // A paused-at-zero countdown counts as finished, so add replaces it with a fresh 120s
    // countdown from now.
    model->add(2);
    EXPECT_EQ(*model->countdown(), Countdown(120s, clock.now()));
    model->pause();
    model->cancel();

    model->start();
    clock.setNow(clock.now() + 301s);
    model->pause();
    model->resume();
    // Resuming a zero hold finishes on the next scheduler pass.
    scheduler.runPending();
    EXPECT_TRUE(model->isShowingDone());

    model->start();
    clock.setNow(clock.now() + 301s);
    model->pause();
    // finishIfDue finishes a zero hold at once without waiting for a resume.
    model->finishIfDue();
    EXPECT_TRUE(model->isShowingDone());
}

TEST_F(TimerModelTest, EarlyWakeWaitsForTheRestInsteadOfFinishing)
{
    model->start();
    // The wall clock falls behind the sleep, as after a clock change.
    clock.setNow(clock.now() - 30s);
    scheduler.advance(300s);
    EXPECT_FALSE(model->isShowingDone());
    EXPECT_EQ(scheduler.nextDelay(), Seconds(30));
    scheduler.advance(30s);
    EXPECT_TRUE(model->isShowingDone());
    EXPECT_EQ(notifier.finished.size(), 1u);
}

TEST_F(TimerModelTest, CancelledOrReplacedTasksDoNothing)
{
    model->start();
    model->cancel();
    EXPECT_FALSE(model->countdown());
    scheduler.advance(600s);
    EXPECT_FALSE(model->isShowingDone());
    EXPECT_FALSE(model->lastDuration());

    // A start during the done alert clears it; the old alert expiry must not end the new state.
    model->start();
    scheduler.advance(300s);
    ASSERT_TRUE(model->isShowingDone());
    // Five seconds into the alert a new start clears it. The old expiry, ten seconds into the new
    // countdown, must not send a presentation change, while the first finished length is kept.
    scheduler.advance(5s);
    model->select(10);
    model->start();
    EXPECT_FALSE(model->isShowingDone());
    const int before = presentationChanges;
    scheduler.advance(14s);
    EXPECT_EQ(presentationChanges, before);
    EXPECT_TRUE(model->countdown());
    EXPECT_EQ(model->lastDuration(), Seconds(300));
}

TEST_F(TimerModelTest, RestartUsesTheLastFinishedLength)
{
    // With no finished length yet, restart does nothing and sends no presentation change.
    model->restart();
    EXPECT_FALSE(model->countdown());
    EXPECT_EQ(presentationChanges, 0);

    model->start();
    scheduler.advance(60s);
    // Adding 5 minutes at 60s makes the length 600s, so the finish comes at 600s and records the
    // whole extended length.
    model->add(5);
    scheduler.advance(600s);
    ASSERT_EQ(model->lastDuration(), Seconds(600));
    model->dismissDone();
    EXPECT_FALSE(model->isShowingDone());

    model->restart();
    EXPECT_EQ(model->countdown()->duration, 600s);
    model->cancel();
    // Cancel does not clear the last finished length.
    EXPECT_EQ(model->lastDuration(), Seconds(600));
}

TEST_F(TimerModelTest, DestroyedModelLeavesNoTaskBehind)
{
    model->start();
    scheduler.advance(300s);
    // After a finish, a new start leaves a finish task pending; destroying the model must remove
    // it as well.
    model->start();
    model.reset();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    scheduler.advance(1000s);
    // Only the first finish's sound has played; the destroyed model's task never runs.
    EXPECT_TRUE(sound.played.size() == 1u);
}

} // namespace
} // namespace brimlet
