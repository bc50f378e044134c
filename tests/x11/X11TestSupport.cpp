/*
 * Helpers for tests that drive the real program on an X display: starting it and waiting for its
 * heartbeat file, moving the pointer and clicking through xdotool, grabbing the primary screen and
 * measuring runs of black in it, running a compositor until the window system reports one, and
 * recording strips of the screen on a thread of its own. RunningCompositor ends its process in its
 * destructor whether or not stop was called. FrameRecorder starts recording when it is built, over
 * its own xcb connection, and stop joins that thread before the frames are handed back.
 */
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

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace brimlet {
namespace {

QString programOf(RunningCompositor::Kind kind)
{
    // Maps each compositor kind to the executable looked up on the path; a value outside the two
    // kinds falls through to an empty name.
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
    // A QProcess with an empty environment passes the test's own environment to the child, so the
    // path is worked out from that one.
    const QProcessEnvironment used =
        environment.isEmpty() ? QProcessEnvironment::systemEnvironment() : environment;
    QString data = used.value(QStringLiteral("XDG_DATA_HOME"));
    if (data.isEmpty()) {
        // With XDG_DATA_HOME unset, HOME is used: a HOME of /tmp/t gives
        // /tmp/t/.local/share/Brimlet/heartbeat.
        data = used.value(QStringLiteral("HOME")) + QStringLiteral("/.local/share");
    }
    return data + QStringLiteral("/Brimlet/heartbeat");
}

} // namespace

::testing::AssertionResult startBrimlet(QProcess &brimlet)
{
    // Taken before start, from the same environment the child will get, so both sides agree on the
    // file.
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
    // Tested before ready because the wait also ends true when the process ends, and an early exit
    // must report its status rather than pass.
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
    // The two relative moves end on (x, y) again but still move the pointer, even when it already
    // rested there.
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
    // When several windows match, only the first id in xdotool's output is kept.
    return ids.isEmpty() ? std::nullopt : std::optional(ids.section(QLatin1Char('\n'), 0, 0));
}

QImage screenImage()
{
    // Window 0 grabs the whole root; RGB32 drops alpha so pixel colours compare by red, green and
    // blue alone.
    return QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(
        QImage::Format_RGB32);
}

bool isBlack(const QColor &color)
{
    // Each channel must be below 20: (19, 19, 19) is black, (20, 0, 0) is not.
    return color.red() < 20 && color.green() < 20 && color.blue() < 20;
}

int islandDepth(int x)
{
    const QImage image = screenImage();
    int y = 0;
    // Counts rows down from the top until the first non-black pixel: 0 when the top pixel is not
    // black, the screen height when the whole column is.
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
    // The run is grown left and right from (x, y) while black; black from column 600 through 679
    // gives 80.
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
            // Ends on exit or on the window system reporting a compositor, so a program that dies
            // at start does not wait out the whole deadline.
            return m_process->state() == QProcess::NotRunning
                || (m_process->state() == QProcess::Running && windows.hasCompositor());
        },
        kProgramDeadlineMs);
    // Checked first because the wait above also ends true when the process exits.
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
    // Waits until the window system no longer reports a compositor, so what follows sees none.
    waitFor([&] { return !windows.hasCompositor(); });
}

void RunningCompositor::end()
{
    // Does nothing once the process has ended, so stop followed by the destructor terminates only
    // once.
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        m_process->waitForFinished(5000);
    }
}

FrameRecorder::FrameRecorder(std::vector<QRect> strips, std::optional<std::uint32_t> window)
    : m_strips(std::move(strips)), m_window(window)
{
    m_thread = std::thread([this] { record(); });
}

FrameRecorder::~FrameRecorder()
{
    stop();
}

std::vector<QImage> FrameRecorder::stop()
{
    m_stop = true;
    // The loop reads the flag between frames, so the join waits at most for the frame in progress.
    if (m_thread.joinable()) {
        m_thread.join();
    }
    return std::move(m_frames);
}

void FrameRecorder::record()
{
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection) || m_strips.empty()) {
        xcb_disconnect(connection);
        return;
    }
    // Records from the given window, or from the root window when none was given.
    const xcb_drawable_t drawable =
        m_window.value_or(xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root);
    int width = 0;
    for (const QRect &strip : m_strips) {
        width += strip.width();
    }
    // Strips are laid side by side at the first strip's height: 100x20 and 50x20 give a 150x20
    // frame, the second starting at column 100.
    const int height = m_strips.front().height();
    std::vector<xcb_get_image_cookie_t> cookies(m_strips.size());
    while (!m_stop) {
        // All strips are asked for before any answer is read, so they come from one moment.
        for (std::size_t index = 0; index < m_strips.size(); ++index) {
            const QRect &strip = m_strips[index];
            cookies[index] = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable,
                std::int16_t(strip.x()), std::int16_t(strip.y()), std::uint16_t(strip.width()),
                std::uint16_t(strip.height()), ~0U);
        }
        QImage frame;
        int left = 0;
        for (std::size_t index = 0; index < m_strips.size(); ++index) {
            xcb_get_image_reply_t *reply = xcb_get_image_reply(connection, cookies[index], nullptr);
            // A missing reply does not advance left, so the width check below ends the recording.
            if (!reply) {
                continue;
            }
            const QRect &strip = m_strips[index];
            if (frame.isNull()) {
                // A window with an alpha channel gives its see-through pixels as they are.
                frame = QImage(width, height,
                    reply->depth == 32 ? QImage::Format_ARGB32_Premultiplied
                                       : QImage::Format_RGB32);
            }
            const auto *data = xcb_get_image_data(reply);
            if (xcb_get_image_data_length(reply) >= 4 * strip.width() * height) {
                for (int y = 0; y < height; ++y) {
                    // Each row is 4 bytes per pixel in the reply, copied to this strip's columns
                    // of the frame.
                    std::memcpy(frame.scanLine(y) + 4 * left, data + 4 * strip.width() * y,
                        std::size_t(4 * strip.width()));
                }
            }
            left += strip.width();
            std::free(reply);
        }
        if (frame.isNull() || left != width) {
            // The window or the server went away.
            break;
        }
        // Only frames that differ from the last one kept are stored, so a still screen yields one
        // frame however long it is recorded.
        if (m_frames.empty() || frame != m_frames.back()) {
            m_frames.push_back(std::move(frame));
        }
    }
    xcb_disconnect(connection);
}

} // namespace brimlet
