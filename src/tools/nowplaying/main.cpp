// The now-playing adapter: "stream" prints the current player's item as JSON lines until it is
// ended; "send N" sends one media command (2 play/pause, 4 next, 5 previous).

#include "PlayerFollower.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 2 && arguments[1] == QStringLiteral("stream")) {
        brimlet::PlayerFollower follower(QDBusConnection::sessionBus());
        if (!follower.start()) {
            return 1;
        }
        return app.exec();
    }
    if (arguments.size() == 3 && arguments[1] == QStringLiteral("send")) {
        bool isNumber = false;
        const int command = arguments[2].toInt(&isNumber);
        return isNumber ? brimlet::sendCommandOnce(QDBusConnection::sessionBus(), command) : 2;
    }
    std::fputs("usage: brimlet-nowplaying stream | send 2|4|5\n", stderr);
    return 2;
}
