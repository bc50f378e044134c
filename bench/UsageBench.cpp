// Reading a day of transcripts: the first full read, and the 2-second refresh of both agents'
// usage with nothing new and with one line more. The data is written afresh under /tmp by each
// run, stamped with today's date; BRIMLET_BENCH_DAY_MB sets the size of the day (1024 MB).

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/usage/ClaudeUsageMonitor.h"
#include "core/usage/ClaudeUsageTally.h"
#include "core/usage/CodexUsageMonitor.h"
#include "core/usage/TranscriptReader.h"
#include "platform/PosixFileSystem.h"
#include "platform/usage/InotifyFolderTreeWatcher.h"
#include "platform/usage/PosixTranscriptFiles.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/resource.h>

namespace brimlet {
namespace {

// makeDay and makeMany remove these folders before writing, so each run starts from fresh files.
const std::filesystem::path kDayFolder = "/tmp/brimlet-bench-usage/day";
const std::filesystem::path kManyFolder = "/tmp/brimlet-bench-usage/many";
const std::filesystem::path kStatusFolder = "/tmp/brimlet-bench-usage/status";
const std::filesystem::path kCodexFolder = "/tmp/brimlet-bench-usage/codex";
// With the default 1024 MB day, each file gets 1073741824 / 200 = 5368709 bytes, plus the
// overshoot of its last line.
constexpr int kDayFiles = 200;

// An unset variable, an unparsable value or 0 gives 1024; the shift turns megabytes into bytes, so
// "256" becomes 268435456.
std::uint64_t dayBytes()
{
    const char *megabytes = std::getenv("BRIMLET_BENCH_DAY_MB");
    const std::uint64_t size = megabytes ? std::strtoull(megabytes, nullptr, 10) : 1024;
    return (size == 0 ? 1024 : size) << 20;
}

/// The real files, counting the bytes read through them.
class CountingTranscriptFiles final : public TranscriptFiles
{
public:
    std::vector<FolderEntry> list(const Path &folder) const override
    {
        return m_files.list(folder);
    }
    std::optional<FolderEntry> details(const Path &path) const override
    {
        return m_files.details(path);
    }
    // Every opened file is wrapped so its reads feed the shared counter; a file that fails to open
    // stays null.
    std::unique_ptr<OpenedFile> open(const Path &file) const override
    {
        auto opened = m_files.open(file);
        return opened ? std::make_unique<Counted>(std::move(opened), bytesRead) : nullptr;
    }

    // Shared with each Counted wrapper, so the total outlives the files, and atomic because reads
    // may come from several places at once.
    std::shared_ptr<std::atomic<std::uint64_t>> bytesRead =
        std::make_shared<std::atomic<std::uint64_t>>(0);

private:
    class Counted final : public OpenedFile
    {
    public:
        Counted(std::unique_ptr<OpenedFile> file, std::shared_ptr<std::atomic<std::uint64_t>> bytes)
            : m_file(std::move(file)), m_bytes(std::move(bytes))
        {
        }
        std::optional<FileIdentity> identity() const override { return m_file->identity(); }
        std::optional<std::uint64_t> size() const override { return m_file->size(); }
        // Only the byte count actually returned is added, not the buffer size; a failed read adds
        // nothing.
        std::optional<std::size_t> readAt(std::uint64_t offset, std::span<char> into) override
        {
            const auto count = m_file->readAt(offset, into);
            if (count) {
                *m_bytes += *count;
            }
            return count;
        }

    private:
        std::unique_ptr<OpenedFile> m_file;
        std::shared_ptr<std::atomic<std::uint64_t>> m_bytes;
    };

    PosixTranscriptFiles m_files;
};

class RealClock final : public Clock
{
public:
    Date now() const override { return std::chrono::system_clock::now(); }
    MonotonicTime monotonicNow() const override { return std::chrono::steady_clock::now(); }
};

/// Runs background work on the calling thread when drained, like the test scheduler.
class DrainScheduler final : public Scheduler
{
public:
    // The delay is ignored; the work is wrapped as a producer returning itself, so timed tasks and
    // background tasks share one queue shape and run only when drain is called.
    Task after(Seconds, std::function<void()> work) override
    {
        auto state = std::make_shared<TaskState>();
        m_queue.emplace_back(state, [work = std::move(work)] { return work; });
        return Task(state);
    }
    // Queued like any other task rather than run at once.
    void post(std::function<void()> work) override { after(Seconds(0), std::move(work)); }
    // Runs in FIFO order until the queue is empty, including tasks queued while draining; each
    // task's first stage always runs, and the returned continuation is skipped once its task is
    // cancelled.
    void drain()
    {
        while (!m_queue.empty()) {
            auto [state, work] = std::move(m_queue.front());
            m_queue.pop_front();
            auto then = work();
            if (!state->isCancelled()) {
                then();
            }
        }
    }

protected:
    void runInBackground(
        std::shared_ptr<TaskState> state, std::function<std::function<void()>()> work) override
    {
        m_queue.emplace_back(std::move(state), std::move(work));
    }

private:
    std::deque<std::pair<std::shared_ptr<TaskState>, std::function<std::function<void()>()>>>
        m_queue;
};

// UTC time truncated to whole seconds in the text, with a fixed ".123Z" fraction, so every line
// written in one call carries the same timestamp.
std::string isoNow()
{
    const auto now =
        std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &utc);
    return std::string(text) + ".123Z";
}

/// Text of \p size bytes that looks like prose and code, with JSON escapes now and then.
std::string filler(std::mt19937_64 &random, std::size_t size)
{
    // The escape words hold a literal backslash followed by a character, as they appear inside
    // JSON text, and one word has non-ASCII UTF-8 bytes.
    static const std::string words[] = {"the ", "function ", "return ", "const ", "\\n", "value, ",
        "import ", "usage of ", "{ x: 1 } ", "\\\"q\\\" ", "résumé ", "// note "};
    std::string text;
    text.reserve(size + 16);
    while (text.size() < size) {
        text += words[random() % std::size(words)];
    }
    // Cutting to size can split an escape or a multibyte character, so the loop below may leave
    // the text a few bytes shorter than asked.
    text.resize(size);
    while (!text.empty()
        && (text.back() == '\\' || (static_cast<unsigned char>(text.back()) & 0x80))) {
        text.pop_back(); // never end inside an escape or a character
    }
    return text;
}

// A tool-result user line whose content is filler; the random uuid keeps lines distinct, and the
// trailing newline makes one record per line.
std::string userLine(std::mt19937_64 &random, std::size_t size, const std::string &timestamp)
{
    return R"({"parentUuid":"6a64d60e","isSidechain":false,"type":"user","message":{"role":"user","content":[{"type":"tool_result","tool_use_id":"toolu_1","content":")"
        + filler(random, size) + R"("}]},"uuid":"u)" + std::to_string(random())
        + R"(","timestamp":")" + timestamp
        + R"(","cwd":"/home/ann/proj","sessionId":"bb7e1b8e","version":"2.1.346"})" + "\n";
}

// Each assistant line reports fixed usage, 20 output tokens among them; `message` sets both the
// message id and the request id, so callers pass a fresh number per line.
std::string assistantLine(
    std::mt19937_64 &random, std::size_t size, const std::string &timestamp, int message)
{
    return R"({"parentUuid":"6a64d60e","isSidechain":false,"message":{"id":"msg_)"
        + std::to_string(message)
        + R"(","type":"message","role":"assistant","model":"claude-sonnet-4-5","content":[{"type":"text","text":")"
        + filler(random, size)
        + R"("}],"stop_reason":"end_turn","usage":{"input_tokens":100,"cache_creation_input_tokens":10,"cache_read_input_tokens":2000,"output_tokens":20,"service_tier":"standard"}},"requestId":"req_)"
        + std::to_string(message) + R"(","type":"assistant","uuid":"a)" + std::to_string(random())
        + R"(","timestamp":")" + timestamp + R"("})" + "\n";
}

/// Written once per run, so its lines and file times are today's whatever day it is.
void makeDay()
{
    // Once per process, so every benchmark in the run shares the same day of files.
    static bool made = false;
    if (made) {
        return;
    }
    made = true;
    std::filesystem::remove_all(kDayFolder);
    std::mt19937_64 random(42);
    const std::string timestamp = isoNow();
    // Integer division; each file is written until it reaches at least perFile, so it overshoots
    // by up to one line.
    const std::uint64_t perFile = dayBytes() / kDayFiles;
    int message = 0;
    for (int index = 0; index < kDayFiles; ++index) {
        // Twenty project folders, ten session files in each.
        const auto folder = kDayFolder / ("-home-ann-project-" + std::to_string(index % 20));
        std::filesystem::create_directories(folder);
        std::ofstream file(
            folder / ("session-" + std::to_string(index) + ".jsonl"), std::ios::binary);
        std::uint64_t written = 0;
        while (written < perFile) {
            std::string line;
            // Picks 0–59 give user lines of 1,000–200,999 filler bytes, 60–98 assistant lines of
            // 1,000–50,999; pick 99 gives a 2–6 MB user line only in files whose index is a
            // multiple of 20 and an assistant line elsewhere.
            const auto pick = random() % 100;
            if (pick < 60) {
                line = userLine(random, 1'000 + random() % 200'000, timestamp);
            } else if (pick < 99 || index % 20 != 0) {
                line = assistantLine(random, 1'000 + random() % 50'000, timestamp, message++);
            } else {
                line = userLine(
                    random, 2'000'000 + random() % 4'000'000, timestamp); // a few large ones
            }
            file << line;
            written += line.size();
        }
    }
}

/// 1,000 transcripts in nested folders, 50 live sessions' status lines and a Codex day.
void makeMany()
{
    static bool made = false;
    if (made) {
        return;
    }
    made = true;
    std::filesystem::remove_all(kManyFolder);
    std::filesystem::remove_all(kStatusFolder);
    std::filesystem::remove_all(kCodexFolder);
    std::mt19937_64 random(7);
    const std::string timestamp = isoNow();
    // Fifty project folders; every third index, 0, 3, 6 and so on, is nested two levels deeper
    // under its session's subagents folder, and message numbers index * 100 + line stay distinct
    // for all 10,000 lines.
    for (int index = 0; index < 1000; ++index) {
        // Projects, some with sub-agent folders below them.
        auto folder = kManyFolder / ("-home-ann-project-" + std::to_string(index % 50));
        if (index % 3 == 0) {
            folder = folder / ("session-" + std::to_string(index)) / "subagents";
        }
        std::filesystem::create_directories(folder);
        std::ofstream file(folder / ("s-" + std::to_string(index) + ".jsonl"), std::ios::binary);
        for (int line = 0; line < 10; ++line) {
            file << assistantLine(random, 500, timestamp, index * 100 + line);
        }
    }
    std::filesystem::create_directories(kStatusFolder);
    for (int index = 0; index < 50; ++index) {
        std::ofstream(kStatusFolder / ("s" + std::to_string(index) + ".json"))
            << R"({"session_id":"s)" << index
            << R"(","model":{"display_name":"Opus"},"context_window":{"used_percentage":12}})";
    }
    // The folder path is fixed, while the records inside carry today's timestamp.
    const auto codexDay = kCodexFolder / "2026/12/14";
    std::filesystem::create_directories(codexDay);
    for (int index = 0; index < 20; ++index) {
        std::ofstream(codexDay / ("rollout-" + std::to_string(index) + ".jsonl"))
            << R"({"timestamp":")" << timestamp
            << R"(","type":"token_usage_record","payload":{"response_id":"r)" << index
            << R"(","usage":{"input_tokens":10,"output_tokens":2}}})"
            << "\n";
    }
}

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes; it is the peak of the
// whole process so far, not of one benchmark.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// A new monitor each iteration, so nothing read before is reused; loadToday queues its reading and
// drain runs it on this thread before today's totals are taken.
void BM_FirstReadOfADay(benchmark::State &state)
{
    makeDay();
    RealClock clock;
    DrainScheduler scheduler;
    PosixFileSystem fileSystem;
    CountingTranscriptFiles transcriptFiles;
    ClaudeTokenTotals totals;
    for (auto _ : state) {
        // The status folder passed here is one this file never creates.
        ClaudeUsageMonitor monitor("/tmp/brimlet-bench-usage/none", kDayFolder, fileSystem,
            transcriptFiles, clock, scheduler, DayCalendar::local(), [] { return std::nullopt; });
        monitor.loadToday();
        scheduler.drain();
        totals = monitor.today();
    }
    // What was really read, not what lies in the folder.
    const auto bytes = transcriptFiles.bytesRead->load();
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    // Bytes from all iterations divided by their count.
    state.counters["read_MB_per_iteration"] =
        static_cast<double>(bytes) / 1e6 / static_cast<double>(state.iterations());
    state.counters["output_tokens"] = static_cast<double>(totals.output);
    state.counters["peak_rss_MB"] = peakMegabytes();
}
// Runs for at least five seconds, so a slow day still gets several iterations.
BENCHMARK(BM_FirstReadOfADay)->Unit(benchmark::kMillisecond)->MinTime(5);

/// The byte search alone: what reading costs without parsing a line.
void BM_ScanADayWithoutParsing(benchmark::State &state)
{
    makeDay();
    CountingTranscriptFiles transcriptFiles;
    std::uint64_t lines = 0;
    for (auto _ : state) {
        for (const auto &file :
            TranscriptReader::transcripts(transcriptFiles, kDayFolder, Date())) {
            TranscriptReader::readLines(transcriptFiles, file.path, std::nullopt,
                TranscriptReader::defaultMarkers(), [&](std::string_view) { ++lines; });
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(transcriptFiles.bytesRead->load()));
    // Integer division before the conversion, so a fraction of a line per iteration is dropped.
    state.counters["lines"] = static_cast<double>(lines / state.iterations());
}
BENCHMARK(BM_ScanADayWithoutParsing)->Unit(benchmark::kMillisecond)->MinTime(3);

/// Parsing one usage line of about 25 KB, as the tally does.
void BM_ParseAssistantLine(benchmark::State &state)
{
    std::mt19937_64 random(1);
    // 25,000 filler bytes plus the JSON around them.
    const auto line = assistantLine(random, 25'000, isoNow(), 1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ClaudeUsageRecord::parse(line));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(line.size() * state.iterations()));
}
BENCHMARK(BM_ParseAssistantLine);

/// Both agents' usage monitors over 1,000 Claude transcripts, 50 live sessions' status lines and
/// a day of Codex transcripts, as the agents' loop refreshes them. Argument: 1 with the kernel
/// telling what changed, 0 listing everything each time.
struct BothMonitors {
    // Refreshes, loads today for both agents, drains the queued reads and refreshes again, so the
    // timed loop starts after the first load has finished.
    explicit BothMonitors(bool watched)
        : claude(
            kStatusFolder, kManyFolder, fileSystem, transcriptFiles, clock, scheduler,
            DayCalendar::local(), [] { return std::nullopt; }, watched ? &watcher : nullptr),
          codex(kCodexFolder, transcriptFiles, clock, scheduler, DayCalendar::local(),
              watched ? &watcher : nullptr)
    {
        refresh();
        claude.loadToday();
        codex.loadToday();
        scheduler.drain();
        refresh();
    }
    void refresh()
    {
        claude.refresh();
        codex.refresh();
    }

    // These members are declared, and so constructed, before claude and codex, which take
    // references to them; keep that order.
    RealClock clock;
    DrainScheduler scheduler;
    PosixFileSystem fileSystem;
    PosixTranscriptFiles transcriptFiles;
    // Built in both modes but handed to the monitors only when watched.
    InotifyFolderTreeWatcher watcher;
    ClaudeUsageMonitor claude;
    CodexUsageMonitor codex;
};

void BM_IdleTickOfBothMonitors(benchmark::State &state)
{
    makeMany();
    // Argument 1 hands both monitors the kernel watcher, 0 leaves them to list the folders.
    BothMonitors monitors(state.range(0) != 0);
    for (auto _ : state) {
        monitors.refresh();
    }
    state.counters["output_tokens"] =
        static_cast<double>(monitors.claude.today().output + monitors.codex.today().output);
}
BENCHMARK(BM_IdleTickOfBothMonitors)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_TickWithOneUsageLineMore(benchmark::State &state)
{
    makeMany();
    BothMonitors monitors(state.range(0) != 0);
    std::mt19937_64 random(3);
    // Index 1 is not a multiple of 3, so s-1.jsonl lies directly in project folder 1 rather than
    // under a subagents folder.
    const auto grown = kManyFolder / "-home-ann-project-1/s-1.jsonl";
    const std::string timestamp = isoNow();
    // Starts far above the 99,909 highest message number makeMany writes, so each appended line is
    // a new message.
    int message = 10'000'000;
    for (auto _ : state) {
        // Writing is left out of the timing; the temporary stream closes at the end of its
        // statement, so the line is on disk before refresh.
        state.PauseTiming();
        const auto line = assistantLine(random, 500, timestamp, message++);
        std::ofstream(grown, std::ios::app) << line;
        state.ResumeTiming();
        monitors.refresh();
    }
    // Only the Claude total, since only a Claude transcript grows; the file keeps growing across
    // both arguments in one run.
    state.counters["output_tokens"] = static_cast<double>(monitors.claude.today().output);
}
BENCHMARK(BM_TickWithOneUsageLineMore)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace brimlet
