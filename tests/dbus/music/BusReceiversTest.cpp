#include "platform/music/MprisSpotifyApplication.h"
#include "tools/nowplaying/PlayerFollower.h"

#include "support/FakeBusService.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QMap>
#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace brimlet {
namespace {

/// The match rules the bus keeps for the connection of \p bus, sorted; nothing when the bus does
/// not tell. Asked over that same connection, so whatever it sent before has reached the bus.
std::optional<std::vector<std::string>> matchRulesOf(QDBusConnection &bus)
{
    const QDBusMessage reply = bus.call(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus.Debug.Stats"), QStringLiteral("GetAllMatchRules")));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    QMap<QString, QStringList> all;
    reply.arguments().constFirst().value<QDBusArgument>() >> all;
    std::vector<std::string> rules;
    for (const QString &rule : all.value(bus.baseService())) {
        rules.push_back(rule.toStdString());
    }
    std::sort(rules.begin(), rules.end());
    return rules;
}

using BusReceiversTest = BusTest;

// Qt closes a connection on the bus's own thread and there disconnects every receiver still
// hooked on it, while the main thread may be freeing that receiver. Qt's own unhooking waits for
// the receiver's destroyed signal, which that thread handles only while it runs; so by that
// signal, sent as the receiver's QObject part goes, nothing of it may be left on the bus.
TEST_F(BusReceiversTest, TakeTheirHooksOffTheBusBeforeTheirObjectGoes)
{
    const struct {
        QString name;
        std::function<std::unique_ptr<QObject>(const QDBusConnection &)> make;
        std::function<void(QObject &)> start;
    } rows[] = {
        {QStringLiteral("MprisSpotifyApplication"),
            [](const QDBusConnection &bus) {
                return std::make_unique<MprisSpotifyApplication>(bus);
            },
            [](QObject &object) {
                // The first observer starts the watch, which outlives it.
                const auto observer = static_cast<MprisSpotifyApplication &>(object).observe(
                    [](const SpotifyUserInfo &) {});
            }},
        {QStringLiteral("PlayerFollower"),
            [](const QDBusConnection &bus) { return std::make_unique<PlayerFollower>(bus); },
            [](QObject &object) { EXPECT_TRUE(static_cast<PlayerFollower &>(object).start()); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name.toStdString());
        // A connection of its own, so that every rule on it is the receiver's.
        QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, row.name);
        ASSERT_TRUE(bus.isConnected());
        const auto before = matchRulesOf(bus);
        // Without the list nothing here is seen: that fails rather than passes.
        ASSERT_TRUE(before)
            << "the bus does not list its match rules (org.freedesktop.DBus.Debug.Stats)";

        auto receiver = row.make(bus);
        std::optional<std::vector<std::string>> atTeardown;
        QObject context;
        // Connected before the receiver hooks anything, so it runs before Qt's own handler of
        // the same signal.
        QObject::connect(
            receiver.get(), &QObject::destroyed, &context, [&] { atTeardown = matchRulesOf(bus); });
        row.start(*receiver);
        EXPECT_NE(matchRulesOf(bus), before) << "the receiver hooked nothing on the bus";

        receiver.reset();
        ASSERT_TRUE(atTeardown);
        EXPECT_EQ(*atTeardown, *before);
        QDBusConnection::disconnectFromBus(row.name);
    }
}

} // namespace
} // namespace brimlet
