#include "platform/music/AdapterProcessRunner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace brimlet {
namespace {

constexpr int kTerminateGraceMs = 2000;

std::string readLink(const std::string &path)
{
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
        return {};
    }
    target.resize(static_cast<std::size_t>(length));
    return target;
}

std::string readFile(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string ownExecutable()
{
    return readLink("/proc/self/exe");
}

std::string canonicalAdapterPath(const QString &adapterPath)
{
    return QFileInfo(adapterPath).canonicalFilePath().toStdString();
}

/// Signals \p pid only if it still is the process we judged, through a pidfd so that a reused
/// process id can never be hit.
void terminateIfStillOrphaned(
    int pid, const std::string &adapterPath, const std::vector<std::string> &brimletPaths)
{
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0) {
        return;
    }
    const auto process = AdapterProcessRunner::readProcess(pid);
    if (process && isOrphanedAdapter(*process, adapterPath, brimletPaths, ::getuid())) {
        ::syscall(SYS_pidfd_send_signal, pidfd, SIGTERM, nullptr, 0);
    }
    ::close(pidfd);
}

} // namespace

AdapterProcessRunner::AdapterProcessRunner(QString adapterPath, QObject *parent)
    : QObject(parent), m_adapterPath(std::move(adapterPath))
{
}

AdapterProcessRunner::~AdapterProcessRunner()
{
    // Whatever is still running ends with us, without blocking on it.
    for (auto *process : findChildren<QProcess *>()) {
        process->disconnect(this);
        if (process->state() != QProcess::NotRunning) {
            ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
            process->waitForFinished(kTerminateGraceMs);
        }
    }
}

std::optional<AdapterCandidate> AdapterProcessRunner::readProcess(int pid)
{
    const std::string folder = "/proc/" + std::to_string(pid);
    struct stat info {
    };
    if (::stat(folder.c_str(), &info) != 0) {
        return std::nullopt;
    }
    AdapterCandidate process;
    process.pid = pid;
    process.userID = info.st_uid;
    process.executable = readLink(folder + "/exe");
    const std::string stat = readFile(folder + "/stat");
    // The command name in parentheses may hold anything, so fields are counted after its end.
    const auto nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) {
        return std::nullopt;
    }
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string state;
    fields >> state >> process.parentPid;
    if (!fields) {
        return std::nullopt;
    }
    const std::string commandLine = readFile(folder + "/cmdline");
    std::size_t start = 0;
    while (start < commandLine.size()) {
        const auto end = std::min(commandLine.find('\0', start), commandLine.size());
        process.arguments.push_back(commandLine.substr(start, end - start));
        start = end + 1;
    }
    if (process.parentPid > 0) {
        process.parentExecutable = readLink("/proc/" + std::to_string(process.parentPid) + "/exe");
    }
    return process;
}

void AdapterProcessRunner::sweepOrphans(const QString &adapterPath)
{
    if (s_sweptOrphans) {
        return;
    }
    s_sweptOrphans = true;
    sweepOrphansForTesting(adapterPath);
}

void AdapterProcessRunner::sweepOrphansForTesting(const QString &adapterPath)
{
    const std::string adapter = canonicalAdapterPath(adapterPath);
    if (adapter.empty()) {
        return;
    }
    // A live Brimlet is us, or the application installed beside this adapter.
    std::vector<std::string> brimlets{ownExecutable()};
    const QString sibling =
        QFileInfo(QFileInfo(QString::fromStdString(adapter)).dir(), QStringLiteral("brimlet"))
            .canonicalFilePath();
    if (!sibling.isEmpty()) {
        brimlets.push_back(sibling.toStdString());
    }
    const auto entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const auto &entry : entries) {
        bool isNumber = false;
        const int pid = entry.toInt(&isNumber);
        if (!isNumber || pid <= 1) {
            continue;
        }
        const auto process = readProcess(pid);
        if (process && isOrphanedAdapter(*process, adapter, brimlets, ::getuid())) {
            terminateIfStillOrphaned(pid, adapter, brimlets);
        }
    }
}

bool AdapterProcessRunner::start(
    std::function<void(std::string)> onLine, std::function<void(int)> onExit)
{
    if (m_process) {
        endProcess(m_process);
        m_process = nullptr;
    }
    sweepOrphans(m_adapterPath);

    const QFileInfo adapter(m_adapterPath);
    if (!adapter.isFile() || !adapter.isExecutable()) {
        return false;
    }
    auto *process = new QProcess(this);
    process->setProgram(adapter.absoluteFilePath());
    process->setArguments({QStringLiteral("stream")});
    process->setStandardErrorFile(QProcess::nullDevice());
    const pid_t parent = ::getpid();
    process->setChildProcessModifier([parent] {
        // Die with us; if we are already gone, do not start at all.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent) {
            ::_exit(1);
        }
    });
    auto buffer = std::make_shared<AdapterLineBuffer>();
    connect(process, &QProcess::readyReadStandardOutput, this, [this, process, buffer, onLine] {
        const QByteArray bytes = process->readAllStandardOutput();
        const auto lines = buffer->append(
            std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        for (const auto &line : lines) {
            if (m_process != process) {
                return; // stopped or replaced by a line handler
            }
            onLine(line);
        }
    });
    connect(process, &QProcess::finished, this,
        [this, process, onExit](int exitCode, QProcess::ExitStatus status) {
            process->deleteLater();
            if (m_process != process) {
                return;
            }
            m_process = nullptr;
            onExit(status == QProcess::NormalExit ? exitCode : -1);
        });
    process->start(QIODevice::ReadWrite);
    if (!process->waitForStarted()) {
        process->disconnect(this);
        process->deleteLater();
        return false;
    }
    m_process = process;
    return true;
}

void AdapterProcessRunner::stop()
{
    if (m_process) {
        endProcess(m_process);
        m_process = nullptr;
    }
}

void AdapterProcessRunner::endProcess(QProcess *process)
{
    process->disconnect(this);
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->terminate();
    // One that ignores the polite request is killed after a grace period.
    QTimer::singleShot(kTerminateGraceMs, process, [process] { process->kill(); });
}

void AdapterProcessRunner::send(int command)
{
    const QString text = QString::number(command);
    if (m_process && m_process->state() == QProcess::Running) {
        m_process->write(QStringLiteral("send %1\n").arg(text).toUtf8());
        return;
    }
    const QFileInfo adapter(m_adapterPath);
    if (!adapter.isFile() || !adapter.isExecutable()) {
        return;
    }
    QProcess::startDetached(adapter.absoluteFilePath(), {QStringLiteral("send"), text});
}

qint64 AdapterProcessRunner::processIdForTesting() const
{
    return m_process ? m_process->processId() : 0;
}

} // namespace brimlet
