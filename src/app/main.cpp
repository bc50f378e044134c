#include "BrimletApp.h"

#include "core/shell/StartFailure.h"
#include "platform/InstanceLock.h"
#include "platform/agents/AgentPaths.h"
#include "platform/shell/X11Display.h"

#include <QApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int s_signalPipe[2] = {-1, -1};
volatile std::sig_atomic_t s_terminationAsked = 0;

void onTerminationSignal(int)
{
    s_terminationAsked = 1;
    const char byte = 1;
    // Only async-signal-safe work here: the event loop picks the byte up.
    [[maybe_unused]] const ssize_t written = write(s_signalPipe[0], &byte, 1);
}

/// From now on SIGTERM and SIGINT end the program through the event loop, so the island stops
/// cleanly; one that comes before the loop runs waits there for it.
void catchTerminationSignals()
{
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, s_signalPipe) != 0) {
        s_signalPipe[0] = s_signalPipe[1] = -1;
        return;
    }
    struct sigaction action {
    };
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

std::optional<std::string_view> environment(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::optional<std::string_view>(value) : std::nullopt;
}

/// Ends the Qt event loop \p context runs in when a termination signal comes, through \p quit.
void quitOnTerminationSignal(QObject *context, std::function<void()> quit)
{
    if (s_signalPipe[1] < 0) {
        return;
    }
    auto *notifier = new QSocketNotifier(s_signalPipe[1], QSocketNotifier::Read, context);
    QObject::connect(notifier, &QSocketNotifier::activated, context, [quit = std::move(quit)] {
        char byte = 0;
        [[maybe_unused]] const ssize_t read = ::read(s_signalPipe[1], &byte, 1);
        quit();
    });
}

/// Says why the start failed on the error output and, unless another copy runs, in a window:
/// started from the menu or at login, the error output is seen by nobody. Returns the exit status.
int failStart(const brimlet::StartFailure &failure, int &argc, char *argv[])
{
    const std::string text = brimlet::startFailureText(failure);
    std::fprintf(stderr, "%s\n", text.c_str());
    if (!brimlet::showsStartFailureOnScreen(failure) || s_terminationAsked != 0) {
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brimlet"));
    QMessageBox box(QMessageBox::Critical, QString::fromStdString(brimlet::startFailureTitle()),
        QString::fromStdString(text), QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    // The folder to remove can be copied from the window.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse);
    quitOnTerminationSignal(&box, [&box] { box.reject(); });
    box.exec();
    return 1;
}

bool belongsToAnotherUser(const std::filesystem::path &folder)
{
    struct stat info {
    };
    return ::stat(folder.c_str(), &info) == 0 && info.st_uid != ::geteuid();
}

bool isWaylandSession()
{
    const char *type = std::getenv("XDG_SESSION_TYPE");
    return isSet("WAYLAND_DISPLAY") || (type && std::strcmp(type, "wayland") == 0);
}

} // namespace

int main(int argc, char *argv[])
{
    // Before anything is written, so that a stop asked for while the program starts still ends
    // with the clean stop, which takes the heartbeat away.
    catchTerminationSignals();
    const bool wayland = isWaylandSession();
    if (!isSet("DISPLAY") || !brimlet::canConnectToX11Display()) {
        std::fputs(wayland ? "Brimlet needs an X11 display, and XWayland is not available in this "
                             "session (DISPLAY is not set or refuses connections).\n"
                           : "Brimlet needs an X11 display: DISPLAY is not set or refuses "
                             "connections.\n",
            stderr);
        return 1;
    }
    if (wayland) {
        std::fputs("Brimlet runs through XWayland here. Under Wayland the island stays above X11 "
                   "windows only, follows the pointer only while it is over X11 windows, cannot "
                   "see full-screen Wayland windows, and cannot bring Wayland windows forward.\n",
            stderr);
    }
    // The island is an X11 window through and through, also under Wayland.
    qputenv("QT_QPA_PLATFORM", "xcb");
    // The island repaints small pieces at a steady pace: level bars, a fuse, a blinking dot. Over
    // shared memory Qt waits for a round trip to the X server before drawing again where it has
    // just sent pixels, on every frame; sent within the request, pieces this small cost less
    // than that wait. Whoever sets the variable decides.
    if (std::getenv("QT_XCB_NO_MITSHM") == nullptr) {
        qputenv("QT_XCB_NO_MITSHM", "1");
    }

    const auto home = brimlet::AgentPaths::homeFolder();
    const auto support = brimlet::AgentPaths::supportDirectory();
    if (!home || !support) {
        return failStart({brimlet::StartFailure::Reason::NoDataFolder, {}, {}, {}}, argc, argv);
    }

    // One Brimlet per user: two would consume each other's spool files and answer each other's
    // requests. Nothing is written before this, and nothing in the support folder decides it.
    brimlet::StartFailure lockFailure;
    const auto lock = brimlet::InstanceLock::acquire(
        brimlet::InstanceLock::chooseFolders(environment("XDG_RUNTIME_DIR"),
            brimlet::InstanceLock::userFolder(), brimlet::InstanceLock::homeFolder()),
        lockFailure);
    if (!lock) {
        return failStart(lockFailure, argc, argv);
    }

    if (belongsToAnotherUser(*support)) {
        // The island still runs; its Agents tab says why it answers no approvals.
        std::fprintf(stderr,
            "Brimlet's data folder %s belongs to another user: it answers no agent's approvals "
            "until the folder is removed.\n",
            support->c_str());
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brimlet"));
    QApplication::setApplicationVersion(QStringLiteral(BRIMLET_VERSION));
    QApplication::setQuitOnLastWindowClosed(false);

    auto app =
        std::make_unique<brimlet::BrimletApp>(brimlet::BrimletApp::AgentFolders{*home, *support});

    quitOnTerminationSignal(&application, [] { QCoreApplication::quit(); });

    QObject::connect(
        &application, &QCoreApplication::aboutToQuit, &application, [&app] { app->stop(); });
    QTimer::singleShot(0, &application, [&app] {
        // Asked to end before the island ever started: nothing to start and stop again.
        if (s_terminationAsked == 0) {
            app->start();
        }
    });
    const int status = QApplication::exec();
    app.reset();
    return status;
}
