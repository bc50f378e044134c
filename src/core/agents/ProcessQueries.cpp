#include "core/agents/ProcessQueries.h"

#include <filesystem>

namespace brimlet {
namespace {

// The kernel appends this to the link of an executable whose file was replaced or removed,
// which is what a package upgrade does to a running client.
constexpr std::string_view kDeletedMark = " (deleted)";

} // namespace

std::optional<HostApp> ProcessQueries::hostApp(
    ProcessId pid, const ProcessTable &processes, const HostWindows &windows)
{
    if (pid < 1) {
        return std::nullopt;
    }
    ProcessId current = pid;
    for (int examined = 1;; ++examined) {
        if (const auto window = windows.windowOf(current)) {
            return HostApp{current, *window};
        }
        const auto parent = processes.parentOf(current);
        // Ids below 2 are the kernel and init: an ancestry that reaches them passed no window.
        if (!parent || *parent < 2 || examined == kHostSearchDepth) {
            return std::nullopt;
        }
        current = *parent;
    }
}

bool ProcessQueries::hostIsFrontmost(
    ProcessId pid, const ProcessTable &processes, const HostWindows &windows)
{
    const auto host = hostApp(pid, processes, windows);
    if (!host) {
        return false;
    }
    const auto active = windows.activeProcess();
    return active && *active == host->pid;
}

bool ProcessQueries::activateHost(
    ProcessId pid, const ProcessTable &processes, HostWindows &windows)
{
    const auto host = hostApp(pid, processes, windows);
    if (!host) {
        return false;
    }
    windows.activate(host->window);
    return true;
}

bool ProcessQueries::isCodexExecutable(std::string_view executablePath)
{
    if (executablePath.find("app-server") != std::string_view::npos) {
        return false;
    }
    std::string_view path = executablePath;
    if (path.ends_with(kDeletedMark)) {
        path.remove_suffix(kDeletedMark.size());
    }
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name == "codex";
}

std::string ProcessQueries::codexFolder(
    const std::string &workingFolder, const std::vector<std::string> &arguments)
{
    // The CLI takes "--cd DIR", "--cd=DIR", "-C DIR", "-CDIR" and "-C=DIR", once at the top
    // and once after a subcommand, the later winning; nothing after "--" is an option.
    std::optional<std::string> folder;
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string_view argument = arguments[index];
        if (argument == "--") {
            break;
        }
        if (argument == "--cd" || argument == "-C") {
            if (index + 1 < arguments.size()) {
                folder = arguments[++index];
            }
        } else if (argument.starts_with("--cd=")) {
            folder = std::string(argument.substr(5));
        } else if (argument.starts_with("-C")) {
            const auto value = argument.substr(argument.starts_with("-C=") ? 3 : 2);
            folder = std::string(value);
        }
    }
    // Codex refuses an empty folder and does not start.
    if (!folder || folder->empty()) {
        return workingFolder;
    }
    // Codex works out "." and ".." in the text, as here, and leaves links as they are.
    std::filesystem::path path = std::filesystem::path(workingFolder) / *folder;
    path = path.lexically_normal();
    std::string text = path.string();
    while (text.size() > 1 && text.ends_with('/')) {
        text.pop_back();
    }
    return text;
}

std::vector<CodexClient> ProcessQueries::runningClients(const ProcessTable &processes)
{
    std::vector<CodexClient> clients;
    for (const ProcessId pid : processes.processIds()) {
        if (pid < 1) {
            continue;
        }
        const auto path = processes.executablePath(pid);
        if (!path || !isCodexExecutable(*path)) {
            continue;
        }
        const auto cwd = processes.workingFolder(pid);
        if (!cwd) {
            continue;
        }
        // The client stays in the folder it was started in; its --cd names its sessions' folder.
        const auto arguments = processes.commandLine(pid);
        const auto start = processes.start(pid);
        clients.push_back({pid, arguments ? codexFolder(*cwd, *arguments) : *cwd,
            start ? start->time : std::nullopt,
            start ? std::optional<std::uint64_t>(start->ticks) : std::nullopt});
    }
    return clients;
}

} // namespace brimlet
