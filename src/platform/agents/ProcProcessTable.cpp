#include "platform/agents/ProcProcessTable.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace brimlet {
namespace {

std::optional<ProcessId> parseProcessId(std::string_view text)
{
    ProcessId value = 0;
    const auto *end = text.data() + text.size();
    const auto [next, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || next != end) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> readSmallFile(const std::filesystem::path &file)
{
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return std::nullopt;
    }
    std::string contents;
    char buffer[4096];
    for (;;) {
        const auto count = ::read(descriptor, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            ::close(descriptor);
            return count == 0 ? std::optional<std::string>(std::move(contents)) : std::nullopt;
        }
        contents.append(buffer, static_cast<std::size_t>(count));
    }
}

} // namespace

ProcProcessTable::ProcProcessTable(std::filesystem::path procRoot) : m_root(std::move(procRoot)) {}

bool ProcProcessTable::isAlive(ProcessId pid) const
{
    // kill(0, 0) and kill(-1, 0) address process groups and succeed on any system.
    return pid > 0 && ::kill(pid, 0) == 0;
}

std::optional<ProcessId> ProcProcessTable::parentFromStat(std::string_view stat)
{
    const auto close = stat.rfind(')');
    if (close == std::string_view::npos) {
        return std::nullopt;
    }
    // After the name come " <state> <ppid> ".
    std::string_view rest = stat.substr(close + 1);
    const auto skipSpaces = [&rest] {
        while (!rest.empty() && rest.front() == ' ') {
            rest.remove_prefix(1);
        }
    };
    skipSpaces();
    const auto stateEnd = rest.find(' ');
    if (rest.empty() || stateEnd == std::string_view::npos) {
        return std::nullopt;
    }
    rest.remove_prefix(stateEnd);
    skipSpaces();
    return parseProcessId(rest.substr(0, rest.find(' ')));
}

std::optional<ProcessId> ProcProcessTable::parentOf(ProcessId pid) const
{
    if (pid < 1) {
        return std::nullopt;
    }
    const auto stat = readSmallFile(m_root / std::to_string(pid) / "stat");
    return stat ? parentFromStat(*stat) : std::nullopt;
}

std::optional<std::string> ProcProcessTable::readLink(ProcessId pid, const char *name) const
{
    if (pid < 1) {
        return std::nullopt;
    }
    const auto link = m_root / std::to_string(pid) / name;
    std::string target(256, '\0');
    for (;;) {
        const auto length = ::readlink(link.c_str(), target.data(), target.size());
        if (length < 0) {
            return std::nullopt;
        }
        // readlink does not say when it cut the target short; a full buffer may have.
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        if (target.size() >= 65536) {
            return std::nullopt;
        }
        target.resize(target.size() * 2);
    }
}

std::optional<std::string> ProcProcessTable::executablePath(ProcessId pid) const
{
    return readLink(pid, "exe");
}

std::optional<std::string> ProcProcessTable::workingFolder(ProcessId pid) const
{
    return readLink(pid, "cwd");
}

std::vector<ProcessId> ProcProcessTable::processIds() const
{
    std::vector<ProcessId> ids;
    DIR *directory = ::opendir(m_root.c_str());
    if (!directory) {
        return ids;
    }
    while (const dirent *entry = ::readdir(directory)) {
        if (const auto pid = parseProcessId(entry->d_name); pid && *pid > 0) {
            ids.push_back(*pid);
        }
    }
    ::closedir(directory);
    return ids;
}

} // namespace brimlet
