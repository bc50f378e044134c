#include "X11TestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QThread>

namespace brimlet {

bool waitUntil(const std::function<bool()> &condition, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

void pumpEvents(int milliseconds)
{
    waitUntil([] { return false; }, milliseconds);
}

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

} // namespace brimlet

namespace brimlet {

bool movePointer(int x, int y)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)})
        && xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("1"),
            QStringLiteral("0")})
        && xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
            QStringLiteral("-1"), QStringLiteral("0")});
}

} // namespace brimlet
