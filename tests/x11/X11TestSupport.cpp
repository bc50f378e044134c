#include "X11TestSupport.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QScreen>

namespace brimlet {

bool xdotool(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

bool movePointer(int x, int y)
{
    return xdotool({QStringLiteral("mousemove"), QString::number(x), QString::number(y)})
        && xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"), QStringLiteral("1"),
            QStringLiteral("0")})
        && xdotool({QStringLiteral("mousemove_relative"), QStringLiteral("--"),
            QStringLiteral("-1"), QStringLiteral("0")});
}

std::optional<QString> windowNamed(const QString &title)
{
    QProcess search;
    search.start(QStringLiteral("xdotool"),
        {QStringLiteral("search"), QStringLiteral("--name"),
            QLatin1Char('^') + title + QLatin1Char('$')});
    if (!search.waitForFinished(10000) || search.exitCode() != 0) {
        return std::nullopt;
    }
    const QString ids = QString::fromLocal8Bit(search.readAllStandardOutput()).trimmed();
    return ids.isEmpty() ? std::nullopt : std::optional(ids.section(QLatin1Char('\n'), 0, 0));
}

QImage screenImage()
{
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

bool isBlack(const QColor &color)
{
    return color.red() < 20 && color.green() < 20 && color.blue() < 20;
}

int islandDepth(int x)
{
    const QImage image = screenImage();
    int y = 0;
    while (y < image.height() && isBlack(image.pixelColor(x, y))) {
        ++y;
    }
    return y;
}

int islandWidthAt(int x, int y)
{
    const QImage image = screenImage();
    if (!isBlack(image.pixelColor(x, y))) {
        return 0;
    }
    int left = x;
    int right = x;
    while (left > 0 && isBlack(image.pixelColor(left - 1, y))) {
        --left;
    }
    while (right < image.width() - 1 && isBlack(image.pixelColor(right + 1, y))) {
        ++right;
    }
    return right - left + 1;
}

} // namespace brimlet
