/*
 * Runs PowerAssertions against fake logind and screen saver services on the session bus, which is
 * passed in for both connections. A system hold is a logind Inhibit whose reply carries a pipe's
 * write end; the fake keeps the read end and polls it for hang-up to see the hold released. A
 * display hold adds a screen saver Inhibit whose cookie comes back through UnInhibit. Cases cover
 * changing holds, destruction, late answers, refusals, missing services or buses, and holds driven
 * by KeepAwakeModel.
 */
#include "platform/awake/PowerAssertions.h"

#include "core/awake/KeepAwakeModel.h"
#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/CapturedMessages.h"
#include "support/FakeBusService.h"
#include "support/ManualScheduler.h"
#include "support/QtEventLoop.h"

#include <QDBusUnixFileDescriptor>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

/// Stands in for logind: hands out the write end of a pipe for each inhibitor and keeps the read
/// end, which reports a hang-up once every copy of the write end is closed.
class FakeLogin
{
public:
    // Accessors take the service's mutex before reading what handle records.
    FakeLogin()
        : service(QStringLiteral("org.freedesktop.login1"),
            QStringLiteral("/org/freedesktop/login1"),
            [this](const QDBusMessage &call, QDBusConnection &bus) { handle(call, bus); })
    {
    }
    // Only the kept read ends are closed here; write ends went out in replies and belong to their
    // receivers.
    ~FakeLogin()
    {
        for (const int descriptor : m_readEnds) {
            ::close(descriptor);
        }
    }

    std::vector<QStringList> calls()
    {
        std::lock_guard lock(service.mutex());
        return m_calls;
    }
    /// Whether the holder has closed the descriptor of inhibitor \p index.
    bool isReleased(std::size_t index)
    {
        std::lock_guard lock(service.mutex());
        pollfd entry{m_readEnds.at(index), POLLIN, 0};
        return ::poll(&entry, 1, 0) == 1 && (entry.revents & POLLHUP);
    }

    // When set, every Inhibit gets AccessDenied, and neither the call nor a pipe is recorded.
    bool refuse = false;
    FakeBusService service;

private:
    void handle(const QDBusMessage &call, QDBusConnection &bus)
    {
        QStringList args;
        for (const QVariant &argument : call.arguments()) {
            args << argument.toString();
        }
        // Any member other than Inhibit is refused too, so calls() lists only inhibitors actually
        // handed out.
        if (call.member() != QStringLiteral("Inhibit") || refuse) {
            bus.send(call.createErrorReply(QDBusError::AccessDenied, QStringLiteral("refused")));
            return;
        }
        int ends[2];
        // O_CLOEXEC keeps the ends out of child processes, which would otherwise hold the write
        // end open and hide the hang-up.
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            bus.send(call.createErrorReply(QDBusError::Failed, QStringLiteral("pipe")));
            return;
        }
        m_calls.push_back(args);
        m_readEnds.push_back(ends[0]);
        {
            // The fake's own write end is closed once wrapped, so a hang-up on the read end can
            // only mean the receiver let go.
            const QDBusUnixFileDescriptor descriptor(ends[1]); // holds its own copy
            ::close(ends[1]);
            bus.send(call.createReply(QVariant::fromValue(descriptor)));
        }
    }

    std::vector<QStringList> m_calls;
    std::vector<int> m_readEnds;
};

/// Stands in for the screen saver: counts cookies from 7 and records what is given back.
class FakeScreenSaver
{
public:
    FakeScreenSaver()
        : service(QStringLiteral("org.freedesktop.ScreenSaver"),
            QStringLiteral("/org/freedesktop/ScreenSaver"),
            [this](const QDBusMessage &call, QDBusConnection &bus) { handle(call, bus); })
    {
    }

    std::vector<QStringList> inhibits()
    {
        std::lock_guard lock(service.mutex());
        return m_inhibits;
    }
    std::vector<uint> released()
    {
        std::lock_guard lock(service.mutex());
        return m_released;
    }

    FakeBusService service;

private:
    void handle(const QDBusMessage &call, QDBusConnection &bus)
    {
        const auto args = call.arguments();
        // A wrong member or argument count gets UnknownMethod, so a malformed call shows as an
        // error rather than a recorded hold.
        if (call.member() == QStringLiteral("Inhibit") && args.size() == 2) {
            m_inhibits.push_back({args[0].toString(), args[1].toString()});
            // The cookie is 6 plus the count so far: the first is 7, the second 8, which the tests
            // then expect in released().
            bus.send(call.createReply(QVariant::fromValue(uint(6 + m_inhibits.size()))));
        } else if (call.member() == QStringLiteral("UnInhibit") && args.size() == 1) {
            m_released.push_back(args[0].toUInt());
            bus.send(call.createReply());
        } else {
            bus.send(call.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no")));
        }
    }

    std::vector<QStringList> m_inhibits;
    std::vector<uint> m_released;
};

// Arguments logind should receive, as strings: what, who, why and mode. Only the why differs
// between a manual hold and an agent hold.
const QStringList kKeepAwakeInhibit{QStringLiteral("sleep"), QStringLiteral("Brimlet"),
    QStringLiteral("Brimlet: Keep Awake"), QStringLiteral("block")};
const QStringList kAgentInhibit{QStringLiteral("sleep"), QStringLiteral("Brimlet"),
    QStringLiteral("Brimlet: Claude Code is working"), QStringLiteral("block")};

class PowerAssertionsTest : public BusTest
{
protected:
    void SetUp() override
    {
        BusTest::SetUp();
        // A skipped bus test checks nothing further.
        if (IsSkipped()) {
            return;
        }
        ASSERT_TRUE(login.service.isRegistered());
        ASSERT_TRUE(screenSaver.service.isRegistered());
    }

    FakeLogin login;
    FakeScreenSaver screenSaver;
    // The same session bus goes in as both system and session connection, so both fakes are
    // reachable.
    std::unique_ptr<PowerAssertions> power = std::make_unique<PowerAssertions>(
        QDBusConnection::sessionBus(), QDBusConnection::sessionBus());
};

TEST_F(PowerAssertionsTest, SystemHoldIsTheInhibitorDescriptorUntilReleased)
{
    power->apply(KeepAwakeHold{false, KeepAwakeHold::Reason::Manual});
    ASSERT_TRUE(waitFor([&] { return login.calls().size() == 1; }));
    EXPECT_EQ(login.calls()[0], kKeepAwakeInhibit);
    // settle lets stray calls arrive, so the checks after it also prove that no second Inhibit or
    // early release happened.
    settle();
    EXPECT_FALSE(login.isReleased(0));
    EXPECT_TRUE(screenSaver.inhibits().empty());

    power->apply(std::nullopt);
    EXPECT_TRUE(waitFor([&] { return login.isReleased(0); }));
    settle();
    EXPECT_EQ(login.calls().size(), 1u);
}

TEST_F(PowerAssertionsTest, DisplayHoldAddsTheScreenSaverAndChangesReleaseTheOldHolds)
{
    power->apply(KeepAwakeHold{true, KeepAwakeHold::Reason::Manual});
    ASSERT_TRUE(
        waitFor([&] { return login.calls().size() == 1 && screenSaver.inhibits().size() == 1; }));
    EXPECT_EQ(screenSaver.inhibits()[0],
        (QStringList{QStringLiteral("Brimlet"), QStringLiteral("Brimlet: Keep Awake")}));
    settle();

    // Switching to a system-only hold with another reason takes inhibitor 1 and gives back both
    // old holds, descriptor 0 and cookie 7. Inhibitor 1 stays held, and no new screen saver call
    // is made.
    power->apply(KeepAwakeHold{false, KeepAwakeHold::Reason::Claude});
    ASSERT_TRUE(waitFor([&] { return login.calls().size() == 2; }));
    EXPECT_EQ(login.calls()[1], kAgentInhibit);
    EXPECT_TRUE(waitFor([&] { return login.isReleased(0); }));
    EXPECT_TRUE(waitFor([&] { return screenSaver.released() == std::vector<uint>{7}; }));
    settle();
    EXPECT_FALSE(login.isReleased(1));
    EXPECT_EQ(screenSaver.inhibits().size(), 1u);
}

TEST_F(PowerAssertionsTest, DestroyingTheHolderReleasesEverything)
{
    power->apply(KeepAwakeHold{true, KeepAwakeHold::Reason::Manual});
    ASSERT_TRUE(
        waitFor([&] { return login.calls().size() == 1 && screenSaver.inhibits().size() == 1; }));
    settle();
    // Resetting the pointer runs the destructor, which has to close descriptor 0 and send
    // UnInhibit for cookie 7.
    power.reset();
    EXPECT_TRUE(waitFor([&] { return login.isReleased(0); }));
    EXPECT_TRUE(waitFor([&] { return screenSaver.released() == std::vector<uint>{7}; }));
}

TEST_F(PowerAssertionsTest, AnswersArrivingAfterTheHoldChangedAreGivenBack)
{
    power->apply(KeepAwakeHold{true, KeepAwakeHold::Reason::Manual});
    // Both replies land after the hold was dropped, so each has to be given back as it arrives.
    power->apply(std::nullopt); // before either service has answered
    ASSERT_TRUE(
        waitFor([&] { return login.calls().size() == 1 && screenSaver.inhibits().size() == 1; }));
    EXPECT_TRUE(waitFor([&] { return login.isReleased(0); }));
    EXPECT_TRUE(waitFor([&] { return screenSaver.released() == std::vector<uint>{7}; }));

    // The same when the holder itself is gone by the time the answers come.
    power->apply(KeepAwakeHold{true, KeepAwakeHold::Reason::Manual});
    // The holder is destroyed with both calls in flight; inhibitor 1 is still released and cookie
    // 8 still given back.
    power.reset();
    ASSERT_TRUE(
        waitFor([&] { return login.calls().size() == 2 && screenSaver.inhibits().size() == 2; }));
    EXPECT_TRUE(waitFor([&] { return login.isReleased(1); }));
    EXPECT_TRUE(waitFor([&] { return screenSaver.released() == std::vector<uint>{7, 8}; }));
}

TEST_F(PowerAssertionsTest, RefusedHoldIsSkippedAndTheNextChangeTriesAgain)
{
    // A refused Inhibit is not recorded by the fake, so calls() stays empty; the next apply must
    // call again rather than assume a hold.
    login.refuse = true;
    power->apply(KeepAwakeHold{false, KeepAwakeHold::Reason::Manual});
    settle();
    EXPECT_TRUE(login.calls().empty());
    login.refuse = false;
    power->apply(KeepAwakeHold{false, KeepAwakeHold::Reason::Claude});
    ASSERT_TRUE(waitFor([&] { return login.calls().size() == 1; }));
    EXPECT_EQ(login.calls()[0], kAgentInhibit);
}

using PowerAssertionsWithoutServicesTest = BusTest;

TEST_F(PowerAssertionsWithoutServicesTest, HoldFailsQuietly)
{
    // Collects anything written during the failures below; the final check expects it empty.
    CapturedMessages messages;
    PowerAssertions power(QDBusConnection::sessionBus(), QDBusConnection::sessionBus());
    power.apply(KeepAwakeHold{true, KeepAwakeHold::Reason::Manual});
    settle();

    // The services come up later: the failed hold holds nothing, so nothing is given back, and
    // the next change asks them afresh.
    FakeLogin login;
    FakeScreenSaver screenSaver;
    ASSERT_TRUE(login.service.isRegistered() && screenSaver.service.isRegistered());
    // Releasing after the failed hold sends no UnInhibit, since no cookie was ever received.
    power.apply(std::nullopt);
    settle();
    EXPECT_TRUE(screenSaver.released().empty());
    power.apply(KeepAwakeHold{true, KeepAwakeHold::Reason::Manual});
    EXPECT_TRUE(
        waitFor([&] { return login.calls().size() == 1 && screenSaver.inhibits().size() == 1; }));

    // A bus that cannot be reached at all fails as quietly.
    PowerAssertions unreachable(QDBusConnection(QStringLiteral("not connected")),
        QDBusConnection(QStringLiteral("not connected")));
    unreachable.apply(KeepAwakeHold{true, KeepAwakeHold::Reason::Manual});
    settle();
    unreachable.apply(std::nullopt);
    EXPECT_EQ(messages.text(), "");
}

TEST_F(PowerAssertionsTest, WithoutASystemBusTheDisplayIsStillHeldAndReleased)
{
    // Containers and some minimal sessions have a session bus but no system bus.
    power = std::make_unique<PowerAssertions>(
        QDBusConnection(QStringLiteral("not connected")), QDBusConnection::sessionBus());
    power->apply(KeepAwakeHold{true, KeepAwakeHold::Reason::Manual});
    ASSERT_TRUE(waitFor([&] { return screenSaver.inhibits().size() == 1; }));
    EXPECT_TRUE(login.calls().empty());
    settle();
    power->apply(std::nullopt);
    EXPECT_TRUE(waitFor([&] { return screenSaver.released() == std::vector<uint>{7}; }));
}

TEST_F(PowerAssertionsTest, AgentWorkHoldsTheSystemThroughTheModel)
{
    FakeClock clock;
    ManualScheduler scheduler(clock);
    MemorySettingsStore settings;
    SettingsKeys::registerDefaults(settings);
    KeepAwakeModel keepAwake(settings, *power, clock, scheduler);

    // The model turns Claude working into a system hold with the agent reason. Stopping releases
    // descriptor 0 without ever touching the screen saver.
    keepAwake.setClaudeIsWorking(true);
    ASSERT_TRUE(waitFor([&] { return login.calls().size() == 1; }));
    EXPECT_EQ(login.calls()[0], kAgentInhibit);
    settle();
    keepAwake.setClaudeIsWorking(false);
    EXPECT_TRUE(waitFor([&] { return login.isReleased(0); }));
    EXPECT_TRUE(screenSaver.inhibits().empty());
}

} // namespace
} // namespace brimlet
