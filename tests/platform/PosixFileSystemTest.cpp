/*
 * Tests PosixFileSystem on real entries made in a fresh TemporaryFolder for each test. It covers
 * atomic writes, folders and links, modes and owners, modification times, renames that never
 * replace, and whether anyone writes to a file or holds a flock on it. Most tests are tables of
 * rows. Each row's hold makes something (a descriptor, a mapping, a lock) and returns the closure
 * that undoes it, so every answer is checked while the hold is in place and again after release.
 * Cases that need root skip otherwise, and the NFS-like locks and the refused renameat2 are set up
 * by test supports.
 */
#include "platform/PosixFileSystem.h"

#include "nfslocks/NfsLockRule.h"
#include "support/AnotherUsersFiles.h"
#include "support/RefusedCalls.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace brimlet {
namespace {

TEST(PosixFileSystemTest, AtomicWriteReplacesWithTheChosenModeAndLeavesNoTemporaryFile)
{
    TemporaryFolder folder;
    PosixFileSystem fileSystem;
    const auto file = folder / "answer";
    // The first write makes the file with 0644 and the second replaces it, yet the mode must read
    // 0600, so the mode comes from the call and not from what stood there before.
    ASSERT_TRUE(fileSystem.writeAtomically(file, "old", 0644));
    ASSERT_TRUE(fileSystem.writeAtomically(file, "allow", 0600));
    EXPECT_EQ(fileSystem.read(file), "allow");
    EXPECT_EQ(fileSystem.mode(file), 0600u);
    // Only the final name is listed, so whatever temporary name the replace used must be gone
    // after success.
    EXPECT_EQ(fileSystem.list(folder.path()), std::vector<std::string>{"answer"});
    errno = 0;
    // The parent folder does not exist, so the write fails; errno was cleared just before, so only
    // the call itself can leave ENOENT there.
    EXPECT_FALSE(fileSystem.writeAtomically(folder / "missing/answer", "x", 0600));
    EXPECT_EQ(errno, ENOENT);

    // A folder where the file goes: the rename fails, errno says why, no temporary file is left.
    std::filesystem::create_directories(folder / "taken/child");
    errno = 0;
    EXPECT_FALSE(fileSystem.writeAtomically(folder / "taken", "x", 0600));
    EXPECT_EQ(errno, EISDIR);
    auto names = fileSystem.list(folder.path());
    // Sorted so the check does not depend on the order in which list returns names.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"answer", "taken"}));
}

TEST(PosixFileSystemTest, FoldersLinksAndRemoval)
{
    TemporaryFolder folder;
    PosixFileSystem fileSystem;
    const auto nested = folder / "a/b/c";
    // Every missing level, a, b and c, is made; only the deepest is checked for 0700.
    ASSERT_TRUE(fileSystem.createFolders(nested, 0700));
    EXPECT_TRUE(fileSystem.isDirectory(nested));
    EXPECT_EQ(fileSystem.mode(nested), 0700u);
    const auto target = folder.write("a/real.json", "{}");
    std::filesystem::create_symlink(target, folder / "link.json");
    // Both sides are resolved, so links within the temporary folder's own path count the same on
    // each side.
    EXPECT_EQ(fileSystem.resolveLinks(folder / "link.json"), fileSystem.resolveLinks(target));
    // A path that does not exist comes back as given rather than as a failure.
    EXPECT_EQ(fileSystem.resolveLinks(folder / "none"), folder / "none");
    EXPECT_TRUE(fileSystem.remove(folder / "link.json"));
    // Removing the link removed only the link; the file it pointed to stays.
    EXPECT_TRUE(fileSystem.exists(target));
    EXPECT_TRUE(fileSystem.remove(folder / "gone")); // nothing there is success
    // Reading a folder fails instead of returning an empty text.
    EXPECT_FALSE(fileSystem.read(nested)); // a folder is not a file to read
    EXPECT_FALSE(fileSystem.modificationTime(folder / "gone"));
}

TEST(PosixFileSystemTest, TellsWhetherAnyoneHoldsAFileOpenForWriting)
{
    TemporaryFolder folder;
    PosixFileSystem fileSystem;
    const auto file = folder.write("claude-hook.sh", "#!/bin/sh\nexit 0\n");
    static constexpr std::size_t kSize = 18;
    // opened(flags) makes a hold: run only when its row is reached, it opens the file with those
    // flags and returns the closure that closes that descriptor, so each row's descriptor exists
    // alone.
    const auto opened = [&](int flags) {
        return [&, flags] {
            const int descriptor = ::open(file.c_str(), flags | O_CLOEXEC);
            EXPECT_GE(descriptor, 0);
            return std::function<void()>([descriptor] { ::close(descriptor); });
        };
    };
    // Like opened, but the hold maps the file and closes the descriptor at once, so only the
    // mapping remains to be seen.
    const auto mapped = [&](int flags, int protection, int sharing) {
        return [&, flags, protection, sharing] {
            const int descriptor = ::open(file.c_str(), flags | O_CLOEXEC);
            void *page = ::mmap(nullptr, kSize, protection, sharing, descriptor, 0);
            EXPECT_NE(page, MAP_FAILED);
            // The mapping alone holds the file from here on.
            ::close(descriptor);
            return std::function<void()>([page] { ::munmap(page, kSize); });
        };
    };
    // Each row names its case for the trace, gives its hold, and gives the Writers answer expected
    // while that hold is in place.
    const struct {
        const char *name;
        std::function<std::function<void()>()> hold;
        Writers writers;
    } rows[] = {
        {"a descriptor for reading", opened(O_RDONLY), Writers::None},
        {"a descriptor for writing", opened(O_WRONLY), Writers::Some},
        {"a descriptor for reading and writing", opened(O_RDWR), Writers::Some},
        {"a shared writable mapping", mapped(O_RDWR, PROT_READ | PROT_WRITE, MAP_SHARED),
            Writers::Some},
        // A private mapping writes into a copy of its own, never the file.
        {"a private writable mapping", mapped(O_RDONLY, PROT_READ | PROT_WRITE, MAP_PRIVATE),
            Writers::None},
    };
    // With no hold yet, no writer may be reported.
    EXPECT_EQ(fileSystem.writers(file), Writers::None);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const auto release = row.hold();
        EXPECT_EQ(fileSystem.writers(file), row.writers);
        // Releasing and asking again shows the answer follows what is held now, not something seen
        // earlier.
        release();
        EXPECT_EQ(fileSystem.writers(file), Writers::None);
    }

    // What is not a file cannot be told of.
    std::filesystem::create_symlink(file, folder / "link.sh");
    std::filesystem::create_directories(folder / "folder");
    for (const auto *name : {"link.sh", "folder", "missing"}) {
        SCOPED_TRACE(name);
        // The link is not followed: its target is a plain file with no writers, yet the answer is
        // Unknown, as for the folder and the missing name.
        EXPECT_EQ(fileSystem.writers(folder / name), Writers::Unknown);
    }
}

TEST(PosixFileSystemTest, APipeIsToldOfWithoutWaitingForAWriter)
{
    TemporaryFolder folder;
    PosixFileSystem fileSystem;
    const auto pipe = folder / "claude-hook.sh";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    // Asked on another thread, so a call that blocked opening the FIFO shows as a timeout instead
    // of hanging the test run.
    auto asked = std::async(std::launch::async, [&] { return fileSystem.writers(pipe); });
    if (asked.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the question waits for a writer";
        // A writer lets it go, so the test ends.
        const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        asked.wait();
        ::close(writer);
        return;
    }
    // A pipe is not a regular file, so the expected answer is Unknown, not None.
    EXPECT_EQ(asked.get(), Writers::Unknown);
}

TEST(PosixFileSystemTest, LockHoldersAreToldAndNoLockIsKeptByAsking)
{
    enum class Locks {
        Local,
        /// Emulated with byte-range locks, as over NFS: an exclusive lock needs a descriptor
        /// open for writing.
        AsOverNfs,
    };
    for (const auto locks : {Locks::Local, Locks::AsOverNfs}) {
        SCOPED_TRACE(locks == Locks::Local ? "local locks" : "locks as over NFS");
        // The rule is made only for the NFS-like round and lives until the end of that iteration.
        std::optional<NfsLockRule> rule;
        if (locks == Locks::AsOverNfs) {
            rule.emplace();
        }
        TemporaryFolder folder;
        PosixFileSystem fileSystem;
        const auto file = folder.write("perm-aB3xQz.json", "{}");
        if (rule) {
            // Proof that the rule is in force: locally an exclusive flock on a read-only
            // descriptor succeeds, while under the rule it fails with EBADF.
            const int readOnly = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            errno = 0;
            EXPECT_EQ(::flock(readOnly, LOCK_EX | LOCK_NB), -1) << "the rule is not in force";
            EXPECT_EQ(errno, EBADF);
            ::close(readOnly);
        }
        // locked(operation, flags) makes a hold that opens the file and takes the lock without
        // waiting; closing the descriptor in the release drops the lock.
        const auto locked = [&](int operation, int flags) {
            return [&, operation, flags] {
                const int descriptor = ::open(file.c_str(), flags | O_CLOEXEC);
                EXPECT_GE(descriptor, 0);
                EXPECT_EQ(::flock(descriptor, operation | LOCK_NB), 0);
                return std::function<void()>([descriptor] { ::close(descriptor); });
            };
        };
        const struct {
            const char *name;
            std::function<std::function<void()>()> hold;
            LockHolders holders;
        } rows[] = {
            {"a shared lock, as a waiting script holds it", locked(LOCK_SH, O_RDONLY),
                LockHolders::Some},
            {"an exclusive lock", locked(LOCK_EX, O_RDWR), LockHolders::Some},
            {"a descriptor open for writing, without a lock",
                [&] {
                    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
                    return std::function<void()>([descriptor] { ::close(descriptor); });
                },
                LockHolders::None},
        };
        // Taken before any asking, so that at the end the status, times included, can be compared
        // whole.
        const auto before = fileSystem.linkStatus(file);
        EXPECT_EQ(fileSystem.lockHolders(file), LockHolders::None);
        for (const auto &row : rows) {
            SCOPED_TRACE(row.name);
            const auto release = row.hold();
            EXPECT_EQ(fileSystem.lockHolders(file), row.holders);
            release();
            EXPECT_EQ(fileSystem.lockHolders(file), LockHolders::None);
        }
        // Asking took no lock that stays: a script locks the file at once.
        const int script = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(::flock(script, LOCK_SH | LOCK_NB), 0);
        ::close(script);
        // Nor did it change the file, its times included.
        EXPECT_EQ(fileSystem.read(file), "{}");
        EXPECT_EQ(fileSystem.linkStatus(file), before);

        // What is not a file cannot be told of, a pipe is never waited on, and nothing is made.
        std::filesystem::create_symlink(file, folder / "perm-link.json");
        std::filesystem::create_directories(folder / "perm-folder.json");
        // A FIFO: lockHolders must answer Unknown without blocking in open for a writer.
        ASSERT_EQ(::mkfifo((folder / "perm-pipe.json").c_str(), 0600), 0);
        for (const auto *name :
            {"perm-link.json", "perm-folder.json", "perm-pipe.json", "missing"}) {
            SCOPED_TRACE(name);
            EXPECT_EQ(fileSystem.lockHolders(folder / name), LockHolders::Unknown);
        }
        // Asking about a missing name must not create it.
        EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
    }
}

TEST(PosixFileSystemTest, AnotherUsersFileCannotBeToldOfWithoutRootsRights)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    TemporaryFolder folder;
    PosixFileSystem fileSystem;
    // Readable by all, so only the question itself is refused.
    const auto file = folder.write("claude-hook.sh", "#!/bin/sh\nexit 0\n");
    // Mode 0644 lets any user read it, so the refusal below can only come from asking about
    // another user's file.
    ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);

    // Root may ask of any file; the user meets another user's file without that right.
    const AsAnOrdinaryUser ordinary;
    ASSERT_TRUE(ordinary.isOrdinary());
    // Without root's rights the question is refused, and that is reported as Unknown, not as None.
    EXPECT_EQ(fileSystem.writers(file), Writers::Unknown);
}

TEST(PosixFileSystemTest, OwnerAndModeFollowLinks)
{
    TemporaryFolder folder;
    PosixFileSystem fileSystem;
    const auto mine = folder / "mine";
    std::filesystem::create_directories(mine);
    std::filesystem::create_symlink(mine, folder / "link");
    // isOwnedByUs follows the link, so the folder it names is the one checked.
    EXPECT_TRUE(fileSystem.isOwnedByUs(folder / "link"));
    EXPECT_FALSE(fileSystem.isOwnedByUs(folder / "missing"));
    // setMode also follows the link: the mode lands on mine.
    ASSERT_TRUE(fileSystem.setMode(folder / "link", 0711));
    EXPECT_EQ(fileSystem.mode(mine), 0711u);
    EXPECT_FALSE(fileSystem.setMode(folder / "missing", 0700));

    // Someone else's folder: one we give away when we may, else the root folder.
    auto theirs = std::filesystem::path("/");
    if (::geteuid() == 0) {
        theirs = folder / "theirs";
        std::filesystem::create_directories(theirs);
        ASSERT_EQ(::chown(theirs.c_str(), 65534, 65534), 0);
    }
    EXPECT_FALSE(fileSystem.isOwnedByUs(theirs));
}

TEST(PosixFileSystemTest, ALookSaysWhetherNothingIsThereOrItCouldNotTell)
{
    TemporaryFolder folder;
    PosixFileSystem fileSystem;
    const auto file = folder.write("perm-a.json", "{}");
    // dangling points at nothing, and loop points at itself, so a lookup through it hits the link
    // limit.
    std::filesystem::create_symlink(folder / "nowhere", folder / "dangling");
    std::filesystem::create_symlink(folder / "loop", folder / "loop");
    const struct {
        const char *name;
        std::filesystem::path path;
        // An empty kind means linkStatus returned no status.
        std::optional<FileStatus::Kind> kind;
        std::error_code error;
    } rows[] = {
        {"a file", file, FileStatus::Kind::File, {}},
        {"a link to nothing, itself", folder / "dangling", FileStatus::Kind::Link, {}},
        {"nothing", folder / "missing", std::nullopt,
            std::make_error_code(std::errc::no_such_file_or_directory)},
        {"below a file", file / "x", std::nullopt,
            std::make_error_code(std::errc::not_a_directory)},
        // Neither says whether anything is there.
        {"through a loop of links", folder / "loop/x", std::nullopt,
            std::make_error_code(std::errc::too_many_symbolic_link_levels)},
        {"a name too long", folder / std::string(300, 'a'), std::nullopt,
            std::make_error_code(std::errc::filename_too_long)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Left from an earlier failure.
        auto error = std::make_error_code(std::errc::io_error);
        const auto status = fileSystem.linkStatus(row.path, error);
        EXPECT_EQ(status ? std::optional(status->kind) : std::nullopt, row.kind);
        EXPECT_EQ(error, row.error) << error.message();
        // The overload without an error code must give the same status.
        EXPECT_EQ(fileSystem.linkStatus(row.path), status);
    }
}

TEST(PosixFileSystemTest, OwnerNameIsTheLinksOwnOrTheNumberWithoutOne)
{
    TemporaryFolder folder;
    PosixFileSystem fileSystem;
    EXPECT_EQ(fileSystem.ownerName("/"), "root");
    EXPECT_EQ(fileSystem.ownerName(folder / "missing"), std::nullopt);
    if (::geteuid() != 0) {
        GTEST_SKIP() << "files of another user can only be made as root";
    }
    const auto file = folder.write("theirs", "");
    std::filesystem::create_symlink(file, folder / "link");
    // file is not a link, so lchown changes the file itself and leaves the link made as root with
    // its own owner.
    ASSERT_EQ(::lchown(file.c_str(), 65534, 65534), 0);
    EXPECT_EQ(fileSystem.ownerName(file), "nobody");
    // Unlike isOwnedByUs, ownerName does not follow the link.
    EXPECT_EQ(fileSystem.ownerName(folder / "link"), "root") << "the link's own owner";
    // A number the user database has no entry for, as a file from another system has.
    ASSERT_EQ(::lchown(file.c_str(), 4123456, 4123456), 0);
    // Without a user database entry, the number itself is given as text.
    EXPECT_EQ(fileSystem.ownerName(file), "4123456");
}

TEST(PosixFileSystemTest, ModificationTimeKeepsFractions)
{
    TemporaryFolder folder;
    PosixFileSystem fileSystem;
    const auto file = folder.write("x", "");
    // A quarter second is exact in a double of this size, so the comparison below can expect the
    // very value.
    TemporaryFolder::setModificationTime(file, 1768467600.25);
    const auto time = fileSystem.modificationTime(file);
    ASSERT_TRUE(time);
    EXPECT_DOUBLE_EQ(
        std::chrono::duration<double>(time->time_since_epoch()).count(), 1768467600.25);

    // The year 2400: a file system holds it, a nanosecond clock does not.
    TemporaryFolder::setModificationTime(file, 13'569'465'600);
    // 13,569,465,600 seconds times 10^9 is about 1.36e19 nanoseconds, beyond the signed 64-bit
    // maximum of about 9.22e18, so the call must give nothing rather than a wrapped time.
    EXPECT_FALSE(fileSystem.modificationTime(file));
}

TEST(PosixFileSystemTest, RenamingWithoutReplacingKeepsWhatStandsAtTheNewName)
{
    enum class Entry { Nothing, File, FullFolder, Link };
    // text is what a file or a folder's notes hold; for a link it is the target the link names.
    const auto make = [](const std::filesystem::path &path, Entry entry, std::string_view text) {
        switch (entry) {
        case Entry::Nothing:
            break;
        case Entry::File:
            std::ofstream(path, std::ios::binary) << text;
            break;
        case Entry::FullFolder:
            std::filesystem::create_directories(path);
            std::ofstream(path / "notes", std::ios::binary) << text;
            break;
        case Entry::Link:
            std::filesystem::create_symlink(text, path);
            break;
        }
    };
    /// What stands at \p path: its kind and what it holds, links not followed.
    const auto found = [](const std::filesystem::path &path) -> std::string {
        std::error_code error;
        const auto status = std::filesystem::symlink_status(path, error);
        if (std::filesystem::is_symlink(status)) {
            return "link to " + std::filesystem::read_symlink(path).string();
        }
        const bool folder = std::filesystem::is_directory(status);
        // Anything that is neither link, folder nor regular file, a missing name included, reads
        // as nothing.
        if (!folder && !std::filesystem::is_regular_file(status)) {
            return "nothing";
        }
        std::ifstream file(folder ? path / "notes" : path, std::ios::binary);
        return (folder ? "folder of " : "file of ")
            + std::string(std::istreambuf_iterator<char>(file), {});
    };
    const struct {
        const char *name;
        Entry from;
        Entry to;
    } rows[] = {
        {"a file to a free name", Entry::File, Entry::Nothing},
        {"a file over a file", Entry::File, Entry::File},
        {"a file over a folder", Entry::File, Entry::FullFolder},
        {"a file over a link", Entry::File, Entry::Link},
        {"a folder to a free name", Entry::FullFolder, Entry::Nothing},
        {"a folder over a file", Entry::FullFolder, Entry::File},
        {"a folder over a folder", Entry::FullFolder, Entry::FullFolder},
        {"a link to a free name", Entry::Link, Entry::Nothing},
        {"a link over a file", Entry::Link, Entry::File},
    };
    // A compile-time count, so the outcomes can sit in a fixed array that the child sends as raw
    // bytes.
    constexpr std::size_t kRows = std::size(rows);
    /// What each rename gave: whether it was done, and the error it said.
    struct Outcome {
        bool done = false;
        int error = 0;
    };
    // Where the file system refuses for us, and where it cannot (NFS, FUSE without it).
    for (const bool refused : {false, true}) {
        SCOPED_TRACE(refused ? "renameat2 refused" : "renameat2 taken");
        TemporaryFolder folder;
        std::vector<std::filesystem::path> froms;
        std::vector<std::filesystem::path> tos;
        for (std::size_t index = 0; index < kRows; ++index) {
            // Each row has its own pair of names, so rows cannot disturb one another.
            const auto from = folder / ("from-" + std::to_string(index));
            const auto to = folder / ("to-" + std::to_string(index));
            make(from, rows[index].from, "mine");
            // The entry already at the new name holds "theirs", so the checks can see whether it
            // survived.
            make(to, rows[index].to, "theirs");
            froms.push_back(from);
            tos.push_back(to);
        }
        // The renames run in a child, where nothing is allocated once it is forked.
        std::array<Outcome, kRows> outcomes{};
        int channel[2];
        ASSERT_EQ(::pipe2(channel, O_CLOEXEC), 0);
        // The refusal is set up only in the child, so the test process itself keeps the real
        // renameat2.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(channel[0]);
            PosixFileSystem fileSystem;
            // The filter is seen to refuse, or nothing is said.
            const bool ready = !refused
                || (refuseRenameat2()
                    && ::renameat2(AT_FDCWD, "missing", AT_FDCWD, "missing2", RENAME_NOREPLACE) != 0
                    && errno == EINVAL);
            // When the refusal could not be shown, no rename runs and the child exits with 1.
            for (std::size_t index = 0; ready && index < kRows; ++index) {
                std::error_code error;
                outcomes[index].done =
                    fileSystem.renameWithoutReplacing(froms[index], tos[index], error);
                outcomes[index].error = error.value();
            }
            const auto size = static_cast<ssize_t>(sizeof outcomes);
            ::_exit(ready && ::write(channel[1], outcomes.data(), sizeof outcomes) == size ? 0 : 1);
        }
        ::close(channel[1]);
        // The child sends the whole array in one write; a single read is expected to get all of
        // it, which is checked below.
        const auto read = ::read(channel[0], outcomes.data(), sizeof outcomes);
        ::close(channel[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the child could not have renameat2 refused";
        ASSERT_EQ(read, static_cast<ssize_t>(sizeof outcomes));

        for (std::size_t index = 0; index < kRows; ++index) {
            const auto &row = rows[index];
            SCOPED_TRACE(row.name);
            // Only a free name may be taken; every other row must fail with EEXIST and leave both
            // entries as they were.
            const bool free = row.to == Entry::Nothing;
            EXPECT_EQ(outcomes[index].done, free);
            EXPECT_EQ(outcomes[index].error, free ? 0 : EEXIST);
            const auto expectedMine = row.from == Entry::File
                ? "file of mine"
                : (row.from == Entry::FullFolder ? "folder of mine" : "link to mine");
            // After a rename the old name is empty; after a refusal it still holds what was made
            // there.
            EXPECT_EQ(found(froms[index]), free ? "nothing" : expectedMine);
            if (free) {
                EXPECT_EQ(found(tos[index]), expectedMine);
            } else {
                EXPECT_NE(found(tos[index]).find("theirs"), std::string::npos) << found(tos[index]);
            }
        }
    }
}

TEST(PosixFileSystemTest, AModeIsGivenWithoutFollowingALink)
{
    TemporaryFolder folder;
    PosixFileSystem fileSystem;
    const auto file = folder.write("statusline-wrapped", "mine");
    ASSERT_EQ(::chmod(file.c_str(), 0666), 0);
    std::filesystem::create_symlink(file, folder / "link");

    // Given a link, the call refuses instead of changing the target, which keeps 0666.
    EXPECT_FALSE(fileSystem.setModeWithoutFollowing(folder / "link", 0600));
    EXPECT_EQ(fileSystem.mode(file), 0666u);
    // A plain file's mode is changed.
    EXPECT_TRUE(fileSystem.setModeWithoutFollowing(file, 0600));
    EXPECT_EQ(fileSystem.mode(file), 0600u);
    EXPECT_FALSE(fileSystem.setModeWithoutFollowing(folder / "missing", 0600));
}

} // namespace
} // namespace brimlet
