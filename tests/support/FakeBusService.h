#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace brimlet {

/// Tests that talk over the private session bus the test runner starts for them.
class BusTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!QDBusConnection::sessionBus().isConnected()) {
            GTEST_SKIP() << "no session bus: run under dbus-run-session";
        }
    }
};

/// A service written for a test: registered under a well-known name on its own connection to
/// the test's private bus, answering each call through a handler.
class FakeBusService : public QDBusVirtualObject
{
public:
    using Handler = std::function<void(const QDBusMessage &call, QDBusConnection &bus)>;

    FakeBusService(QString name, QString path, Handler handler)
        : m_name(std::move(name)), m_path(std::move(path)),
          m_connectionName(QStringLiteral("fake:") + m_name), m_handler(std::move(handler))
    {
        m_bus = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, m_connectionName));
        m_registered = m_bus->isConnected() && m_bus->registerVirtualObject(m_path, this)
            && m_bus->registerService(m_name);
    }
    ~FakeBusService() override
    {
        // The connection is closed on the bus's own thread, perhaps after this object is gone;
        // one that still names it would then disconnect from a freed object.
        m_bus->unregisterObject(m_path);
        m_bus->unregisterService(m_name);
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

    bool isRegistered() const { return m_registered; }

    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        std::lock_guard lock(m_mutex);
        QDBusConnection bus(connection);
        m_handler(message, bus);
        return true;
    }

    /// Guards what the handler records, in case the bus delivers on another thread.
    std::mutex &mutex() { return m_mutex; }

private:
    QString m_name;
    QString m_path;
    QString m_connectionName;
    Handler m_handler;
    std::unique_ptr<QDBusConnection> m_bus;
    bool m_registered = false;
    std::mutex m_mutex;
};

} // namespace brimlet
