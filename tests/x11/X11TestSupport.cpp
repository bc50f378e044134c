#include "X11TestSupport.h"
#include "platform/shell/EwmhWindowSystem.h"
#include "support/QtEventLoop.h"

#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScreen>
#include <QStandardPaths>

namespace brimlet {
namespace {

QString programOf(RunningCompositor::Kind kind)
{
    switch (kind) {
    case RunningCompositor::Kind::Xcompmgr:
        return QStringLiteral("xcompmgr");
    case RunningCompositor::Kind::Picom:
        return QStringLiteral("picom");
    }
    return {};
}

/// Where the program started with \p environment keeps its heartbeat.
QString heartbeatPath(const QProcessEnvironment &environment)
{
    const QProcessEnvironment used =
        environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : environment;
    QString data = used.value(QStringLiteral("XDG_DATA_HOME"));
    if (data.isEmpty()) {
        data = used.value(QStringLiteral("HOME")) + QStringLiteral("/.local/share");
    }
    return data + QStringLiteral("/Brimlet/heartbeat");
}

} // namespace

::testing::AssertionResult startBrimlet(QProcess &brimlet)
{
    const QString heartbeat = heartbeatPath(brimlet.processEnvironment());
    // One left by a copy that was killed would say ready too soon.
    QFile::remove(heartbeat);
    brimlet.start(QStringLiteral(BRIMLET_BINARY_DIR "/src/app/brimlet"), {});
    if (!brimlet.waitForStarted(kProgramDeadlineMs)) {
        return ::testing::AssertionFailure() << "the program did not start";
    }
    const bool ready =
        waitFor([&] { return QFile::exists(heartbeat) || brimlet.state() == QProcess::NotRunning; },
            kProgramDeadlineMs);
    if (brimlet.state() == QProcess::NotRunning) {
        return ::testing::AssertionFailure()
            << "the program ended at start, status " << brimlet.exitCode();
    }
    if (!ready) {
        return ::testing::AssertionFailure()
            << "no heartbeat within " << kProgramDeadlineMs / 1000 << " s";
    }
    return ::testing::AssertionSuccess();
}

bool isInstalled(const QString &program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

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
    return islandWidthAt(screenImage(), x, y);
}

int islandWidthAt(const QImage &image, int x, int y)
{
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

RunningCompositor::RunningCompositor() : m_process(std::make_unique<QProcess>()) {}

RunningCompositor::~RunningCompositor()
{
    end();
}

bool RunningCompositor::isInstalled(Kind kind)
{
    return brimlet::isInstalled(programOf(kind));
}

::testing::AssertionResult RunningCompositor::start(Kind kind, const EwmhWindowSystem &windows)
{
    m_process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (kind == Kind::Xcompmgr) {
        m_process->start(programOf(kind), {});
    } else {
        // Without a configuration, shadows or fading of its own: what it draws of a window is
        // the window.
        m_process->start(programOf(kind),
            {QStringLiteral("--config"), QStringLiteral("/dev/null"), QStringLiteral("--backend"),
                QStringLiteral("xrender"), QStringLiteral("--no-fading-openclose")});
    }
    const bool composites = waitFor(
        [&] {
            return m_process->state() == QProcess::NotRunning
                || (m_process->state() == QProcess::Running && windows.hasCompositor());
        },
        kProgramDeadlineMs);
    if (m_process->state() == QProcess::NotRunning) {
        return ::testing::AssertionFailure()
            << programOf(kind).toStdString()
            << " ended at start: " << m_process->errorString().toStdString();
    }
    if (!composites) {
        return ::testing::AssertionFailure()
            << programOf(kind).toStdString() << " did not composite within "
            << kProgramDeadlineMs / 1000 << " s";
    }
    return ::testing::AssertionSuccess();
}

void RunningCompositor::stop(const EwmhWindowSystem &windows)
{
    end();
    waitFor([&] { return !windows.hasCompositor(); });
}

void RunningCompositor::end()
{
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        m_process->waitForFinished(5000);
    }
}

} // namespace brimlet
