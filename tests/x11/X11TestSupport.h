#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

class QProcess;

namespace brimlet {

class EwmhWindowSystem;

/// Whether \p program is found on PATH. A window-system test skips only when a program it needs
/// is missing: one that is there but fails or is slow to start is a failure.
bool isInstalled(const QString &program);

/// Runs xdotool with \p arguments and waits for it; true when it succeeded.
bool xdotool(const QStringList &arguments);
/// Moves the pointer to (\p x, \p y) (y down) as a mouse would: a plain warp makes no device
/// motion, so it ends with a nudge there and back.
bool movePointer(int x, int y);

/// How long the real program, built with the sanitizers, may take to start or to end on a loaded
/// machine: most of a minute. Only a failing test waits it out.
inline constexpr int kProgramDeadlineMs = 120000;

/// Starts the real program in \p brimlet (with the environment set on it, if any) and waits
/// until it is ready: its heartbeat written, which it does once the island is put on screen and
/// its models have started. With the sanitizers on a loaded machine that can take most of a
/// minute, so the wait is long; a test times nothing before it.
::testing::AssertionResult startBrimlet(QProcess &brimlet);

/// The id of the first window titled \p title, from any program; none when there is none.
std::optional<QString> windowNamed(const QString &title);

/// The whole virtual screen as it is shown now.
QImage screenImage();
bool isBlack(const QColor &color);
/// Rows of black from the top of the screen at column \p x.
int islandDepth(int x);
/// A column of the 1280-point screen that the open island keeps black from top to bottom with
/// the default rack: the gap between the first page's first two widgets. The widgets themselves
/// draw across the centre.
inline constexpr int kOpenIslandBlackColumn = 535;
/// Width of the black run through column \p x at row \p y; 0 when that pixel is not black.
int islandWidthAt(int x, int y);
/// The same in a picture of the screen already taken.
int islandWidthAt(const QImage &image, int x, int y);

/// A compositing manager on the test's own X server, for as long as this lives.
class RunningCompositor
{
public:
    enum class Kind { Xcompmgr, Picom };

    RunningCompositor();
    ~RunningCompositor();
    RunningCompositor(const RunningCompositor &) = delete;
    RunningCompositor &operator=(const RunningCompositor &) = delete;

    /// Whether the compositor is installed: the only reason a test may go without it.
    static bool isInstalled(Kind kind);
    /// Starts it and waits until \p windows sees it composite. A failure says why: the program
    /// ended, or did not composite within kProgramDeadlineMs.
    ::testing::AssertionResult start(Kind kind, const EwmhWindowSystem &windows);
    /// Ends it and waits until \p windows sees no compositor.
    void stop(const EwmhWindowSystem &windows);

private:
    void end();

    std::unique_ptr<QProcess> m_process;
};

/// Reads strips of the screen, or of one window's own pixels, on a connection and a thread of its
/// own, as fast as the server answers, until stopped: a compositor may show a frame for a few
/// milliseconds only, far less than a picture of the screen through Qt takes.
class FrameRecorder
{
public:
    /// Reads \p strips (all of one height) of \p window, of the screen when none, and sets them
    /// side by side in each frame.
    explicit FrameRecorder(
        std::vector<QRect> strips, std::optional<std::uint32_t> window = std::nullopt);
    ~FrameRecorder();
    FrameRecorder(const FrameRecorder &) = delete;
    FrameRecorder &operator=(const FrameRecorder &) = delete;

    /// Stops reading; each frame that differed from the one before it, oldest first.
    std::vector<QImage> stop();

private:
    void record();

    std::vector<QRect> m_strips;
    std::optional<std::uint32_t> m_window;
    std::atomic<bool> m_stop = false;
    std::vector<QImage> m_frames;
    std::thread m_thread;
};

} // namespace brimlet
