/*
 * Checks the settings stores. MemorySettingsStore tests cover how the typed getters coerce values,
 * stored values lying over registered defaults, and change notification. JsonSettingsStoreTest
 * opens a JsonSettingsStore on a file in a temporary folder, through a file system that can fail
 * reads or writes and counts writes, and a manual scheduler on a fake clock, so a delayed write
 * runs only when the test advances time. Those tests cover what reaches the file and when, corrupt
 * or unreadable files, the file status and reports, and leftover temporary files.
 */
#include "core/settings/JsonSettingsStore.h"
#include "core/settings/MemorySettingsStore.h"

#include "platform/PosixFileSystem.h"
#include "support/FakeClock.h"
#include "support/FaultyFileSystem.h"
#include "support/ManualScheduler.h"
#include "support/NestedJson.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <limits>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace brimlet {
namespace {

std::string readFile(const std::filesystem::path &path)
{
    std::ifstream stream(path);
    std::stringstream buffer;
    buffer << stream.rdbuf();
    return buffer.str();
}

// A bool is true for true, a nonzero number or the text YES. An int truncates a double toward zero
// and reads 0 when the double does not fit, as with 1e300. Text ' 0.25 ' reads as the double 0.25,
// but '12abc' reads 0. Only a text value has textValue.
TEST(SettingsStoreTest, TypedGettersCoerceWithFixedRules)
{
    MemorySettingsStore store;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char *name;
        std::optional<SettingValue> value;
        bool asBool;
        double asDouble;
        std::int64_t asInt;
        std::optional<std::string> asText;
    } rows[] = {
        {"missing", std::nullopt, false, 0, 0, std::nullopt},
        {"true", SettingValue(true), true, 1, 1, std::nullopt},
        {"int", SettingValue(std::int64_t{7}), true, 7, 7, std::nullopt},
        {"zero", SettingValue(std::int64_t{0}), false, 0, 0, std::nullopt},
        {"double", SettingValue(2.75), true, 2.75, 2, std::nullopt},
        {"negative double", SettingValue(-2.75), true, -2.75, -2, std::nullopt},
        {"huge double", SettingValue(1e300), true, 1e300, 0, std::nullopt},
        {"text number", SettingValue(std::string(" 0.25 ")), false, 0.25, 0, " 0.25 "},
        {"text YES", SettingValue(std::string("YES")), true, 0, 0, "YES"},
        {"text word", SettingValue(std::string("fast")), false, 0, 0, "fast"},
        {"text 12abc", SettingValue(std::string("12abc")), false, 0, 0, "12abc"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row uses its own name as the key, so earlier rows cannot leak into later ones; the
        // missing row sets nothing.
        if (row.value) {
            store.setValue(row.name, *row.value);
        }
        EXPECT_EQ(store.boolValue(row.name), row.asBool);
        EXPECT_DOUBLE_EQ(store.doubleValue(row.name), row.asDouble);
        EXPECT_EQ(store.intValue(row.name), row.asInt);
        EXPECT_EQ(store.textValue(row.name), row.asText);
    }
    // NaN reads as false and as 0 when asked for a bool or an int.
    store.set("nan", nan);
    EXPECT_FALSE(store.boolValue("nan"));
    EXPECT_TRUE(std::isnan(store.doubleValue("nan"))); // kept: arithmetic readers check it
    EXPECT_EQ(store.intValue("nan"), 0);
}

TEST(SettingsStoreTest, StoredValuesWinOverDefaultsWhateverTheOrder)
{
    MemorySettingsStore store;
    store.set("hoverDelay", 0.5);
    // Registering defaults does not touch the stored 0.5.
    store.registerDefaults({{"hoverDelay", 0.1}, {"accent", std::string("lime")}});
    store.registerDefaults({{"accent", std::string("blue")}});
    EXPECT_DOUBLE_EQ(store.doubleValue("hoverDelay"), 0.5);
    EXPECT_EQ(store.textValue("accent"), "blue"); // the last registration wins
    // A registered default is never reported as a stored value.
    EXPECT_FALSE(store.storedValue("accent"));
    store.remove("hoverDelay");
    // Removing the stored value lets the default show again.
    EXPECT_DOUBLE_EQ(store.doubleValue("hoverDelay"), 0.1);
}

TEST(SettingsStoreTest, DefaultsGivenAtConstructionLieUnderTheStoredValues)
{
    // The first argument is the stored values, the second the defaults.
    MemorySettingsStore store(
        {{"accent", std::string("cyan")}}, {{"accent", std::string("lime")}, {"hoverDelay", 0.1}});
    EXPECT_EQ(store.textValue("accent"), "cyan");
    EXPECT_DOUBLE_EQ(store.doubleValue("hoverDelay"), 0.1);
    EXPECT_EQ(store.stored(), (SettingsDictionary{{"accent", std::string("cyan")}}));
    store.remove("accent");
    EXPECT_EQ(store.textValue("accent"), "lime");
}

TEST(SettingsStoreTest, NotifiesOncePerWriteAfterTheValueIsInPlaceEvenWhenAHandlerWrites)
{
    MemorySettingsStore store;
    std::vector<std::string> seen;
    // The handler reads the value back, so it sees the write already in place. Its own write to b
    // notifies again, nested, before the outer set returns.
    auto connection = store.onChange([&](const std::string &key) {
        seen.push_back(key + "=" + std::to_string(store.intValue(key)));
        if (key == "a") {
            store.set("b", 2);
        }
    });
    store.set("a", 1);
    // Writing the same value again still notifies, once per write and not only on change.
    store.set("a", 1);
    EXPECT_EQ(seen, (std::vector<std::string>{"a=1", "b=2", "a=1", "b=2"}));
}

// Each test gets a fresh temporary folder. The settings file sits in folders that the test or the
// store creates.
class JsonSettingsStoreTest : public ::testing::Test
{
protected:
    /// A store over the test's file whose reports land in `reports`.
    JsonSettingsStore open() { return JsonSettingsStore(fileSystem, file, scheduler, report()); }
    // Appends each report the store makes, in order, to reports.
    JsonSettingsStore::Report report()
    {
        return [this](const std::string &message) { reports.push_back(message); };
    }
    /// Lets the store's waiting write happen.
    void afterAMoment() { scheduler.advance(JsonSettingsStore::kWriteDelay); }

    TemporaryFolder folder;
    FaultyFileSystem fileSystem;
    FakeClock clock;
    // Declared after clock, which it is built from, since members are built in declaration order.
    ManualScheduler scheduler{clock};
    std::vector<std::string> reports;
    // Declared after folder, whose path it uses.
    std::filesystem::path file = folder / "config/Brimlet/settings.json";
};

TEST_F(JsonSettingsStoreTest, FreshUserReadsDefaultsAndDefaultsAreNeverWritten)
{
    {
        // The store is scoped so that destroying it at the brace writes the pending change without
        // the scheduler being advanced.
        auto store = open();
        store.registerDefaults({{"hideInFullscreen", true}, {"hoverDelay", 0.1}});
        EXPECT_TRUE(store.boolValue("hideInFullscreen"));
        // Reading defaults creates no file.
        EXPECT_FALSE(std::filesystem::exists(file));
        store.set("accent", "pink");
    }
    const auto written = nlohmann::json::parse(readFile(file));
    // Only the key set by hand is written, not the registered defaults.
    EXPECT_EQ(written, nlohmann::json({{"accent", "pink"}}));
    struct stat info {
    };
    ASSERT_EQ(::stat(file.c_str(), &info), 0);
    // The file is created readable and writable by its owner only.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    auto reopened = open();
    EXPECT_EQ(reopened.textValue("accent"), "pink");
    // After reopening, the value from the file wins over a default registered later.
    reopened.registerDefaults({{"accent", std::string("lime")}});
    EXPECT_EQ(reopened.textValue("accent"), "pink");
}

TEST_F(JsonSettingsStoreTest, DefaultsGivenAtTheStartLieUnderTheFileAndAreNeverWritten)
{
    // A temporary store, destroyed at the end of the statement, writes the file at once.
    open().set("accent", "pink");
    {
        // Defaults passed to the constructor lie under the file's values and are never written.
        JsonSettingsStore store(fileSystem, file, scheduler, report(),
            {{"accent", std::string("lime")}, {"hoverDelay", 0.1}});
        EXPECT_EQ(store.textValue("accent"), "pink");
        EXPECT_DOUBLE_EQ(store.doubleValue("hoverDelay"), 0.1);
        store.set("hideInFullscreen", false);
    }
    EXPECT_EQ(nlohmann::json::parse(readFile(file)),
        nlohmann::json({{"accent", "pink"}, {"hideInFullscreen", false}}));
}

TEST_F(JsonSettingsStoreTest, ReadsEachJsonTypeAndKeepsEntriesItCannotHold)
{
    // Holds every JSON type; an array and null have no SettingValue form.
    folder.write("config/Brimlet/settings.json",
        R"({"flag": false, "count": 3, "delay": 0.25, "name": "x", "list": [1, 2], "nothing": null})");
    auto store = open();
    EXPECT_FALSE(store.boolValue("flag"));
    EXPECT_EQ(store.intValue("count"), 3);
    EXPECT_DOUBLE_EQ(store.doubleValue("delay"), 0.25);
    EXPECT_EQ(store.textValue("name"), "x");
    // An array cannot be held as a value, so it reads as absent.
    EXPECT_FALSE(store.value("list"));
    store.set("count", 4);
    afterAMoment();
    const auto written = nlohmann::json::parse(readFile(file));
    EXPECT_EQ(written["count"], 4);
    // Rewriting the file keeps entries the store could not hold, null included.
    EXPECT_EQ(written["list"], nlohmann::json::array({1, 2}));
    EXPECT_TRUE(written.contains("nothing"));
}

TEST_F(JsonSettingsStoreTest, CorruptFileIsKeptAsideBeforeTheFirstWrite)
{
    // Each is something other than a JSON object: a parse error, an array, an empty file, stray
    // bytes, or nesting deep enough to break a recursive parser.
    const std::string corrupts[] = {"{not json", "[1, 2]", "", "\xff\xfe",
        R"({"deep": )" + nestedArrays(kStackBreakingDepth) + "}",
        // The parser would stop at the NUL and take the object before it for the whole file.
        R"({"hoverDelay": 0.2})" + std::string(1, '\0') + R"({"x": 1, oops)"};
    for (const auto &corrupt : corrupts) {
        SCOPED_TRACE(corrupt);
        // Each row starts from an empty folder, so a .corrupt copy from an earlier row cannot push
        // the next one to .corrupt.1.
        std::filesystem::remove_all(folder / "config");
        folder.write("config/Brimlet/settings.json", corrupt);
        auto store = open();
        store.registerDefaults({{"hoverDelay", 0.1}});
        EXPECT_DOUBLE_EQ(store.doubleValue("hoverDelay"), 0.1);
        EXPECT_EQ(readFile(file), corrupt); // untouched until something is written
        store.set("hoverDelay", 0.3);
        afterAMoment();
        // The first write copies the corrupt content to .corrupt beside the file, then writes only
        // the values the store holds.
        EXPECT_EQ(readFile(folder / "config/Brimlet/settings.json.corrupt"), corrupt);
        EXPECT_EQ(nlohmann::json::parse(readFile(file)), nlohmann::json({{"hoverDelay", 0.3}}));
    }
}

TEST_F(JsonSettingsStoreTest, WritesThroughALinkAndKeepsACorruptTargetAsideBesideIt)
{
    const auto target = folder.write("dotfiles/brimlet.json", R"({"accent": "pink"})");
    std::filesystem::create_directories(file.parent_path());
    // The settings path is a symbolic link to a file elsewhere.
    std::filesystem::create_symlink(target, file);
    {
        auto store = open();
        EXPECT_EQ(store.textValue("accent"), "pink");
        store.set("accent", "lime");
    }
    // The write replaces the target's content and leaves the link in place.
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    EXPECT_EQ(nlohmann::json::parse(readFile(target)), nlohmann::json({{"accent", "lime"}}));

    folder.write("dotfiles/brimlet.json", "{broken");
    open().set("accent", "red");
    EXPECT_TRUE(std::filesystem::is_symlink(file));
    // A corrupt target is kept aside next to the target, not next to the link.
    EXPECT_EQ(readFile(folder / "dotfiles/brimlet.json.corrupt"), "{broken");
    EXPECT_EQ(nlohmann::json::parse(readFile(target)), nlohmann::json({{"accent", "red"}}));
}

TEST_F(JsonSettingsStoreTest, ASecondCorruptFileDoesNotReplaceTheFirstOneKeptAside)
{
    folder.write("config/Brimlet/settings.json", "first");
    // Each temporary store writes when it is destroyed, so the first corrupt file is already kept
    // aside before the next line replaces it.
    open().set("a", 1);
    folder.write("config/Brimlet/settings.json", "second");
    open().set("a", 2);
    EXPECT_EQ(readFile(folder / "config/Brimlet/settings.json.corrupt"), "first");
    // An existing .corrupt is never overwritten; the next copy takes the suffix .1.
    EXPECT_EQ(readFile(folder / "config/Brimlet/settings.json.corrupt.1"), "second");
}

TEST_F(JsonSettingsStoreTest, AFileThatCannotBeReadIsLeftAsItIsAndSaidOnce)
{
    const std::string users = R"({"metronomeBPM": 140, "accent": "pink"})";
    folder.write("config/Brimlet/settings.json", users);
    // Reads of the file fail with permission denied although the user's values are there.
    fileSystem.failingReads[file] = std::errc::permission_denied;
    {
        auto store = open();
        store.registerDefaults({{"metronomeBPM", std::int64_t(120)}});
        // The file's 140 is never seen, so the registered default shows.
        EXPECT_EQ(store.intValue("metronomeBPM"), 120);
        store.set("metronomeBPM", 145);
        EXPECT_EQ(store.intValue("metronomeBPM"), 145) << "the change holds while running";
        afterAMoment();
        store.set("metronomeBPM", 146);
        afterAMoment();
    }
    // A file that could not be read is never overwritten or kept aside, so the user's values
    // survive and the change lives only in memory.
    EXPECT_EQ(readFile(file), users);
    EXPECT_FALSE(std::filesystem::exists(folder / "config/Brimlet/settings.json.corrupt"));
    // Two writes were due but only one report is made for the whole run.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find(file.string()), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("Permission denied"), std::string::npos) << reports[0];
}

TEST_F(JsonSettingsStoreTest, AnythingButARegularFileIsUnreadableAtOnceAndLeftInPlace)
{
    using namespace std::chrono_literals;
    using Problem = SettingsFileStatus::Problem;
    const struct {
        const char *name;
        std::function<void()> make;
        std::function<bool()> stillThere;
    } rows[] = {
        {"a pipe", [this] { ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0); },
            [this] { return std::filesystem::is_fifo(file); }},
        {"a socket",
            [this] {
                // Binding a Unix socket to the path leaves a socket node there.
                const int socket = ::socket(AF_UNIX, SOCK_STREAM, 0);
                sockaddr_un address{};
                address.sun_family = AF_UNIX;
                // sun_path must hold the path and its terminating zero; the zeroed address gives
                // that zero, because copy leaves the last byte alone.
                ASSERT_LT(file.string().size(), sizeof address.sun_path);
                file.string().copy(address.sun_path, sizeof address.sun_path - 1);
                ASSERT_EQ(
                    ::bind(socket, reinterpret_cast<const sockaddr *>(&address), sizeof address),
                    0);
                ::close(socket);
            },
            [this] { return std::filesystem::is_socket(file); }},
        {"a folder", [this] { std::filesystem::create_directory(file); },
            [this] { return std::filesystem::is_directory(file); }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from an empty folder so one node type does not block the next.
        std::filesystem::remove_all(folder / "config");
        std::filesystem::create_directories(file.parent_path());
        row.make();
        reports.clear();
        // Opened on a thread of its own, so that a store stuck opening the file fails the test
        // instead of holding it up for ever.
        auto opening = std::async(std::launch::async, [this] {
            return std::make_unique<JsonSettingsStore>(fileSystem, file, scheduler, report());
        });
        if (opening.wait_for(2s) != std::future_status::ready) {
            ADD_FAILURE() << "the store is still opening the file after 2 s";
            // A writer lets a reader waiting for one go on.
            ::close(::open(file.c_str(), O_WRONLY | O_NONBLOCK));
        }
        const auto store = opening.get();
        // The problem is known at once on opening, with a single report.
        EXPECT_EQ(store->fileStatus().problem, Problem::Unreadable);
        EXPECT_EQ(store->fileStatus().file, file);
        EXPECT_EQ(reports.size(), 1u);
        store->set("accent", "pink");
        // The change holds in memory even though it can never be saved.
        EXPECT_EQ(store->textValue("accent"), "pink");
        afterAMoment();
        // flush forces any waiting write now, and it still must leave the node alone.
        store->flush();
        EXPECT_TRUE(row.stillThere());
        EXPECT_FALSE(std::filesystem::exists(folder / "config/Brimlet/settings.json.corrupt"));
        EXPECT_EQ(store->fileStatus().problem, Problem::Unreadable) << "for as long as it runs";
    }
}

TEST_F(JsonSettingsStoreTest, TheFileStatusFollowsAProblemForAsLongAsItHolds)
{
    using Problem = SettingsFileStatus::Problem;
    // Content that is not JSON.
    folder.write("config/Brimlet/settings.json", "\x89PNG\r\n");
    auto store = open();
    int changes = 0;
    const auto watching = store.onFileStatusChange([&] { ++changes; });
    // The opening status is NotSettings with no aside path or error, and it is not counted because
    // the watcher connects afterwards.
    EXPECT_EQ(store.fileStatus(), (SettingsFileStatus{Problem::NotSettings, file, {}, {}}));

    store.set("accent", "pink");
    afterAMoment();
    const auto aside = folder / "config/Brimlet/settings.json.corrupt";
    // The first write kept the file aside, so the status becomes SetAside with that path, counted
    // as one change.
    EXPECT_EQ(store.fileStatus(), (SettingsFileStatus{Problem::SetAside, file, aside, {}}));
    EXPECT_EQ(changes, 1);

    // Writes to the file now fail with no space left on device.
    fileSystem.failingWrites = {file};
    store.set("accent", "cyan");
    afterAMoment();
    // NotSaved keeps the earlier aside path alongside the error.
    EXPECT_EQ(store.fileStatus(),
        (SettingsFileStatus{
            Problem::NotSaved, file, aside, std::make_error_code(std::errc::no_space_on_device)}));
    store.set("accent", "amber");
    afterAMoment();
    EXPECT_EQ(changes, 2) << "the same failure again is no change";

    fileSystem.failingWrites.clear();
    store.set("accent", "white");
    afterAMoment();
    // A write that works again brings the status back to SetAside rather than None.
    EXPECT_EQ(store.fileStatus().problem, Problem::SetAside);
    EXPECT_EQ(changes, 3);
}

TEST_F(JsonSettingsStoreTest, AFailedWriteIsSaidOnceAndTriedAgainAtTheNextChangeAndAtQuit)
{
    folder.write("config/Brimlet/settings.json", R"({"metronomeBPM": 140})");
    // Every write to the file fails from the start.
    fileSystem.failingWrites = {file};
    {
        auto store = open();
        store.set("metronomeBPM", 145);
        afterAMoment();
        store.set("metronomeVolume", 0.5);
        afterAMoment();
        // Neither change reached the file.
        EXPECT_EQ(nlohmann::json::parse(readFile(file)), nlohmann::json({{"metronomeBPM", 140}}));
        // Two failed writes, one report.
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_NE(reports[0].find("No space left on device"), std::string::npos) << reports[0];

        // Room again: the next change writes everything that waited.
        fileSystem.failingWrites.clear();
        store.set("accent", "pink");
        afterAMoment();
        // The retry carries both earlier changes along with the new one.
        EXPECT_EQ(nlohmann::json::parse(readFile(file)),
            nlohmann::json({{"metronomeBPM", 145}, {"metronomeVolume", 0.5}, {"accent", "pink"}}));

        // A change that cannot be written now is written when the program quits.
        fileSystem.failingWrites = {file};
        store.set("metronomeBPM", 150);
        afterAMoment();
        fileSystem.failingWrites.clear();
    }
    // Destroying the store wrote the waiting change once writes worked again.
    EXPECT_EQ(nlohmann::json::parse(readFile(file))["metronomeBPM"], 150);
    // The second report comes from the failure after the success.
    EXPECT_EQ(reports.size(), 2u) << "said again for a new failure after a success";
}

TEST_F(JsonSettingsStoreTest, ASliderDragIsWrittenAFewTimesASecondEndingWithItsLastValue)
{
    {
        auto store = open();
        // A drag across all 1,001 positions of the volume slider over five seconds.
        for (int position = 0; position <= 1000; ++position) {
            store.set("metronomeVolume", position / 1000.0);
            scheduler.advance(Seconds(0.005));
        }
        // At most three writes a second over the five seconds allows up to 15 writes.
        EXPECT_LE(fileSystem.writeCounts[file], 5 * 3);
        EXPECT_GE(fileSystem.writeCounts[file], 1) << "the drag shows in the file as it goes";
        // A last value set with no time passed is written by destruction.
        store.set("metronomeVolume", 0.25);
    }
    // The last value reaches the file at quit, without waiting.
    EXPECT_EQ(nlohmann::json::parse(readFile(file)), nlohmann::json({{"metronomeVolume", 0.25}}));
}

TEST_F(JsonSettingsStoreTest, TemporaryFilesOfInterruptedWritesAreRemovedAtStart)
{
    folder.write("config/Brimlet/settings.json", R"({"accent": "pink"})");
    // Only names made of a dot, the file name, a dot and exactly six letters or digits count as
    // leftovers of interrupted writes and are removed.
    const struct {
        const char *name;
        bool ours;
    } rows[] = {
        {".settings.json.Ab3xQz", true},
        {".settings.json.000000", true},
        {".settings.json.Ab3xQ", false}, // not six letters
        {".settings.json.Ab3x-z", false},
        {".other.json.Ab3xQz", false},
        {"settings.json.corrupt", false},
        {"notes.txt", false},
    };
    for (const auto &row : rows) {
        // Each file holds an incomplete object, which must not disturb reading the real file.
        folder.write(std::string("config/Brimlet/") + row.name, "{");
    }
    const auto store = open();
    EXPECT_EQ(store.textValue("accent"), "pink");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::filesystem::exists(folder / "config/Brimlet" / row.name), !row.ours);
    }
}

} // namespace
} // namespace brimlet
