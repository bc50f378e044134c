/*
 * Tests how UpdaterModel mirrors an Updating implementation. A FakeUpdater plays the framework: it
 * counts writes and checks and emits its change signals. The Fixture wires a model to it and
 * counts the model's onChange notifications. Changes are driven from both sides, by the user
 * through the model and by the framework through the fake. The tests check that a real change is
 * written at most once and notified once, that repeated reports stay quiet, and that a destroyed
 * model stops writing back.
 */
#include "core/updates/UpdaterModel.h"

#include "core/updates/Updating.h"

#include <gtest/gtest.h>

#include <memory>

namespace brimlet {
namespace {

/// Behaves like an update framework: reports its own changes, echoing writes back once.
class FakeUpdater final : public Updating
{
public:
    bool canCheckForUpdates() const override { return canCheck; }
    bool automaticallyChecksForUpdates() const override { return automatic; }
    // Counts every write, even one that changes nothing, but emits only when the value differs. If
    // the model wrote its own echo back, writes would rise above one.
    void setAutomaticallyChecksForUpdates(bool value) override
    {
        ++writes;
        if (value != automatic) {
            automatic = value;
            onAutomaticallyChecksForUpdatesChange.emit(value);
        }
    }
    void checkForUpdates() override { ++checks; }

    // Sets the flag and emits even when the value is unchanged, without counting a write. Any
    // write seen afterwards therefore came from the model.
    void frameworkSetsAutomatic(bool value)
    {
        automatic = value;
        onAutomaticallyChecksForUpdatesChange.emit(value);
    }
    void frameworkSetsCanCheck(bool value)
    {
        canCheck = value;
        onCanCheckForUpdatesChange.emit(value);
    }

    bool canCheck = true;
    bool automatic = true;
    int writes = 0;
    int checks = 0;
};

// Members initialise in declaration order, so the model is built on an already constructed
// updater. The connection, declared last, is released before the model it subscribes to.
struct Fixture {
    FakeUpdater updater;
    UpdaterModel model{updater};
    int notifications = 0;
    Connection connection = model.onChange.connect([this] { ++notifications; });
};

TEST(UpdaterModelTest, UserChangeIsWrittenOnceAndItsEchoIsQuiet)
{
    Fixture f;
    // The fake echoes this write back through its signal. One write and one notification mean the
    // echo was neither written again nor notified again.
    f.model.setAutomaticallyChecks(false);
    EXPECT_FALSE(f.model.automaticallyChecks());
    EXPECT_FALSE(f.updater.automatic);
    EXPECT_EQ(f.updater.writes, 1);
    EXPECT_EQ(f.notifications, 1);
}

TEST(UpdaterModelTest, FrameworkChangesReachTheModelWithoutBeingWrittenBack)
{
    Fixture f;
    f.updater.frameworkSetsAutomatic(false);
    // The fake emits again with the same value, which must cause neither a write nor a second
    // notification.
    f.updater.frameworkSetsAutomatic(false); // a repeated report
    EXPECT_FALSE(f.model.automaticallyChecks());
    EXPECT_EQ(f.updater.writes, 0);
    EXPECT_EQ(f.notifications, 1);

    f.updater.frameworkSetsCanCheck(false);
    EXPECT_FALSE(f.model.canCheckForUpdates());
    f.updater.frameworkSetsCanCheck(false);
    f.updater.frameworkSetsCanCheck(true);
    EXPECT_TRUE(f.model.canCheckForUpdates());
    // Three notifications in all: the automatic flag going false, canCheck going false, and
    // canCheck coming back true. The repeated false adds none.
    EXPECT_EQ(f.notifications, 3);
}

TEST(UpdaterModelTest, CopiesInitialFlagsAndForwardsChecks)
{
    FakeUpdater updater;
    updater.canCheck = false;
    updater.automatic = false;
    UpdaterModel model(updater);
    EXPECT_FALSE(model.canCheckForUpdates());
    EXPECT_FALSE(model.automaticallyChecks());
    model.checkForUpdates();
    EXPECT_EQ(updater.checks, 1);
}

TEST(UpdaterModelTest, ReleasedModelLeavesTheUpdaterInert)
{
    FakeUpdater updater;
    auto model = std::make_unique<UpdaterModel>(updater);
    // The model is destroyed before the framework emits. A model still subscribed would have
    // answered the later signals.
    model.reset();
    updater.frameworkSetsCanCheck(false);
    updater.frameworkSetsAutomatic(false);
    EXPECT_EQ(updater.writes, 0);
}

} // namespace
} // namespace brimlet
