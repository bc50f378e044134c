#pragma once

#include "core/music/ScriptRunning.h"

#include <QDBusConnection>
#include <QObject>

#include <deque>

namespace brimlet {

/// Answers the Spotify scripts through Spotify's MPRIS interface, one request at a time, each
/// within three seconds. A refusal by the bus is reported as AutomationDenied.
class MprisScriptRunner final : public QObject, public ScriptRunning
{
    Q_OBJECT

public:
    static constexpr int kTimeoutMs = 3000;

    explicit MprisScriptRunner(
        QDBusConnection bus = QDBusConnection::sessionBus(), QObject *parent = nullptr);

    void run(const std::string &script, std::function<void(ScriptResult)> done) override;

private:
    struct Request {
        std::string script;
        std::function<void(ScriptResult)> done;
    };

    void runNext();
    void finish(ScriptResult result);

    QDBusConnection m_bus;
    std::deque<Request> m_queue;
    bool m_running = false;
};

} // namespace brimlet
