#include "platform/timer/TimerNotifier.h"

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "core/timer/TimerModel.h"
#include "platform/NoHapticFeedback.h"
#include "support/FakeBusService.h"
#include "support/FakeSoundPlayer.h"
#include "support/ManualScheduler.h"
#include "support/QtEventLoop.h"

#include <QDBusMetaType>
#include <QStringList>
#include <QVariantMap>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

struct Notice {
    QString application;
    uint replacesId = 0;
    QString icon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int timeout = 0;
};

/// A notification service that records each Notify and answers with ids counting from 41.
class FakeNotifications
{
public:
    FakeNotifications()
        : service(QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            [this](const QDBusMessage &call, QDBusConnection &bus) { handle(call, bus); })
    {
    }

    std::vector<Notice> notices()
    {
        std::lock_guard lock(service.mutex());
        return m_notices;
    }

    FakeBusService service;

private:
    void handle(const QDBusMessage &call, QDBusConnection &bus)
    {
        const auto args = call.arguments();
        if (call.member() != QStringLiteral("Notify") || args.size() != 8) {
            bus.send(call.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("no")));
            return;
        }
        m_notices.push_back({args[0].toString(), args[1].toUInt(), args[2].toString(),
            args[3].toString(), args[4].toString(), args[5].toStringList(),
            qdbus_cast<QVariantMap>(args[6]), args[7].toInt()});
        bus.send(call.createReply(QVariant::fromValue(uint(40 + m_notices.size()))));
    }

    std::vector<Notice> m_notices;
};

using TimerNotifierTest = BusTest;

TEST_F(TimerNotifierTest, PostsTheNoticeAndReplacesTheOneBefore)
{
    FakeNotifications daemon;
    ASSERT_TRUE(daemon.service.isRegistered());
    TimerNotifier notifier;

    notifier.timerFinished(1800s);
    ASSERT_TRUE(waitFor([&] { return daemon.notices().size() == 1; }));
    // Let the answer come back before the next notice, as minutes would in real use.
    settle();
    notifier.timerFinished(5400s);
    ASSERT_TRUE(waitFor([&] { return daemon.notices().size() == 2; }));

    const auto notices = daemon.notices();
    const Notice &first = notices[0];
    EXPECT_EQ(first.application, QStringLiteral("Brimlet"));
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.icon, QString());
    EXPECT_EQ(first.summary, QStringLiteral("Timer done"));
    EXPECT_EQ(first.body, QStringLiteral("Your 30 min timer finished."));
    EXPECT_TRUE(first.actions.isEmpty());
    EXPECT_EQ(first.hints.value(QStringLiteral("suppress-sound")), QVariant(true));
    EXPECT_EQ(first.timeout, -1);

    EXPECT_EQ(notices[1].replacesId, 41u);
    EXPECT_EQ(notices[1].body, QStringLiteral("Your 1 hr, 30 min timer finished."));
}

TEST_F(TimerNotifierTest, NoticesCloseTogetherStillReplaceEachOther)
{
    FakeNotifications daemon;
    TimerNotifier notifier;

    // Before the service has named the first notice.
    notifier.timerFinished(60s);
    notifier.timerFinished(120s);
    notifier.timerFinished(180s);
    ASSERT_TRUE(waitFor([&] { return daemon.notices().size() >= 2; }));
    settle();

    // The one in between would have been replaced at once: only the latest follows the first.
    const auto notices = daemon.notices();
    ASSERT_EQ(notices.size(), 2u);
    EXPECT_EQ(notices[0].replacesId, 0u);
    EXPECT_EQ(notices[1].replacesId, 41u);
    EXPECT_EQ(notices[1].body, QStringLiteral("Your 3 min timer finished."));
}

TEST_F(TimerNotifierTest, WithoutAServiceNothingIsShownAndNothingBreaks)
{
    TimerNotifier notifier;
    notifier.requestPermission();
    notifier.timerFinished(60s);
    TimerNotifier unreachable(QDBusConnection(QStringLiteral("not connected")));
    unreachable.timerFinished(60s);
    settle();

    // A service that starts later gets a fresh notice, not a replacement of one never shown.
    FakeNotifications daemon;
    notifier.timerFinished(60s);
    ASSERT_TRUE(waitFor([&] { return daemon.notices().size() == 1; }));
    EXPECT_EQ(daemon.notices()[0].replacesId, 0u);
    EXPECT_EQ(daemon.notices()[0].body, QStringLiteral("Your 1 min timer finished."));
}

TEST_F(TimerNotifierTest, NotifierDestroyedBeforeTheAnswerIsHarmless)
{
    FakeNotifications daemon;
    {
        TimerNotifier notifier;
        notifier.timerFinished(60s);
    }
    ASSERT_TRUE(waitFor([&] { return daemon.notices().size() == 1; }));
    settle();
}

TEST_F(TimerNotifierTest, TimerModelNamesTheWholeExtendedLength)
{
    FakeNotifications daemon;
    TimerNotifier notifier;
    FakeClock clock;
    ManualScheduler scheduler(clock);
    MemorySettingsStore settings;
    SettingsKeys::registerDefaults(settings);
    FakeSoundPlayer sound;
    NoHapticFeedback haptic;
    TimerModel timer(&notifier, settings, clock, scheduler, sound, haptic);

    timer.select(25);
    timer.start();
    scheduler.advance(60s);
    timer.add(5);
    scheduler.advance(29min);
    ASSERT_TRUE(timer.isShowingDone());
    ASSERT_TRUE(waitFor([&] { return daemon.notices().size() == 1; }));
    EXPECT_EQ(daemon.notices()[0].body, QStringLiteral("Your 30 min timer finished."));
}

} // namespace
} // namespace brimlet
