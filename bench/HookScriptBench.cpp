// Run from a release build: build-bench/bench/brimlet_bench_HookScriptBench
#include "core/agents/ClaudeDecision.h"
#include "core/agents/ProtocolFiles.h"
#include "core/agents/supportfolder/HookInstallation.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"
#include "core/text/Sha256.h"
#include "platform/PosixFileSystem.h"
#include "platform/SystemClock.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern "C" char **environ;

namespace brimlet {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

/// Both agents' permission scripts installed by the real flows into a throwaway home.
struct Installed {
    Installed()
    {
        std::signal(SIGPIPE, SIG_IGN);
        char pattern[] = "/tmp/brimlet-bench.XXXXXX";
        home = ::mkdtemp(pattern);
        support = home / "support";
        const auto claude = HookLocations::claude(support, home / ".claude/settings.json");
        const auto codex = HookLocations::codex(support, home / ".codex");
        HookInstallation::installClaude(files, claude, BRIMLET_JSON_VALUE_TOOL, memory);
        HookInstallation::installCodex(files, codex, BRIMLET_JSON_VALUE_TOOL, memory);
        claudeCommand = permissionCommand(claude.configurationFile);
        codexCommand = permissionCommand(codex.configurationFile);
    }
    ~Installed()
    {
        std::error_code error;
        std::filesystem::remove_all(home, error);
    }

    std::string permissionCommand(const std::filesystem::path &configuration) const
    {
        const json hooks = json::parse(*files.read(configuration))["hooks"];
        return hooks["PermissionRequest"].back()["hooks"][0]["command"];
    }

    /// The name of the first published request in \p spool, waiting for it up to a few seconds.
    std::optional<std::string> waitForRequest(const std::string &spool) const
    {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (std::chrono::steady_clock::now() < deadline) {
            for (const auto &name : files.list(support / spool)) {
                if (name.starts_with("perm-") && name.ends_with(".json")) {
                    return name;
                }
            }
            std::this_thread::sleep_for(1ms);
        }
        return std::nullopt;
    }

    std::filesystem::path home;
    std::filesystem::path support;
    PosixFileSystem files;
    SystemClock clock;
    SupportFolderMemory memory{clock, std::nullopt};
    std::string claudeCommand;
    std::string codexCommand;
};

/// Starts `/bin/sh -c command` with \p input on its standard input; its output is discarded.
pid_t startScript(const std::string &command, const std::string &input)
{
    int in[2];
    if (::pipe2(in, O_CLOEXEC) != 0) {
        return -1;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::string shell = "/bin/sh";
    std::string flag = "-c";
    std::string text = command;
    char *argv[] = {shell.data(), flag.data(), text.data(), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv, environ) != 0) {
        pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    // A short write shows as a missing request: the script reads its input before publishing.
    [[maybe_unused]] const auto written = ::write(in[1], input.data(), input.size());
    ::close(in[1]);
    return pid;
}

void waitForExit(pid_t pid)
{
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
}

// From the answer file's write to the permission script's exit: how long the agent waits for
// the decision once it is given in Brimlet. The scripts poll for the answer.
void BM_PermissionAnswerToScriptExit(benchmark::State &state, bool codex)
{
    Installed installed;
    const std::string command = codex ? installed.codexCommand : installed.claudeCommand;
    const std::string spool = codex ? "codex-spool" : "claude-spool";
    const auto answers = installed.support / (codex ? "codex-answers" : "answers");
    const std::string payload = json{{"session_id", "bench"}, {"cwd", "/home/ann/proj"},
        {"hook_event_name", "PermissionRequest"}, {"tool_name", "Bash"},
        {"tool_input", {{"command", "make -j3"}}}}
                                    .dump();
    std::vector<double> latencies;
    for (auto _ : state) {
        ProtocolFiles::writeHeartbeat(
            installed.files, installed.support, std::chrono::system_clock::now());
        const pid_t pid = startScript(command, payload);
        const auto request = installed.waitForRequest(spool);
        if (pid < 0 || !request) {
            state.SkipWithError("the permission script published no request");
            if (pid >= 0) {
                ::kill(pid, SIGTERM);
                waitForExit(pid);
            }
            break;
        }
        const auto id = request->substr(5, request->size() - 10);
        const auto start = std::chrono::steady_clock::now();
        const auto digest = sha256Hex(
            installed.files.read(installed.support / spool / *request).value_or(std::string()));
        ProtocolFiles::writeAnswer(installed.files, answers, BRIMLET_JSON_VALUE_TOOL,
            installed.memory, ClaudeDecision::Allow, id, digest);
        waitForExit(pid);
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(elapsed.count());
        latencies.push_back(elapsed.count() * 1000);
        installed.files.remove(installed.support / spool / *request);
    }
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty()) {
        state.counters["median_ms"] = latencies[latencies.size() / 2];
        state.counters["p95_ms"] = latencies[latencies.size() * 95 / 100];
        state.counters["max_ms"] = latencies.back();
    }
}
BENCHMARK_CAPTURE(BM_PermissionAnswerToScriptExit, claude, false)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PermissionAnswerToScriptExit, codex, true)
    ->UseManualTime()
    ->Iterations(30)
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace brimlet
