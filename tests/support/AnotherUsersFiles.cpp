#include "support/AnotherUsersFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <linux/capability.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace brimlet {
namespace {

/// Root's rights that pass over a file's owner and mode, a lease on another user's file
/// included.
constexpr int kOverridingModes[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER, CAP_LEASE};

/// Turns those rights on or off for this thread alone; false when they were not all on before,
/// or could not be changed.
bool setOverridingModes(bool on)
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2]{};
    if (::syscall(SYS_capget, &header, data) != 0) {
        return false;
    }
    bool wereOn = true;
    for (const int right : kOverridingModes) {
        auto &effective = data[right / 32].effective;
        const unsigned bit = 1u << (right % 32);
        wereOn = wereOn && (effective & bit) != 0;
        effective = on ? (effective | bit) : (effective & ~bit);
    }
    return (on || wereOn) && ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace

void giveAwayAll(const std::filesystem::path &path)
{
    // Given away from the inside out: a test that has put root's rights aside (AsAnOrdinaryUser)
    // still reaches what is in a closed folder until the folder itself is given away.
    std::vector<std::filesystem::path> all{path};
    if (std::filesystem::is_directory(std::filesystem::symlink_status(path))) {
        for (const auto &entry : std::filesystem::recursive_directory_iterator(path)) {
            all.push_back(entry.path());
        }
    }
    for (auto each = all.rbegin(); each != all.rend(); ++each) {
        ASSERT_EQ(::lchown(each->c_str(), 65534, 65534), 0) << *each;
    }
}

AsAnOrdinaryUser::AsAnOrdinaryUser() : m_putAside(setOverridingModes(false)) {}

AsAnOrdinaryUser::~AsAnOrdinaryUser()
{
    if (m_putAside) {
        EXPECT_TRUE(setOverridingModes(true)) << "root's rights could not be given back";
    }
}

std::map<std::filesystem::path, std::string> snapshotOf(const std::filesystem::path &folder)
{
    std::map<std::filesystem::path, std::string> found;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat info {
        };
        if (::lstat(entry.path().c_str(), &info) != 0) {
            ADD_FAILURE() << entry.path();
            continue;
        }
        std::string shown = std::to_string(info.st_mode) + " " + std::to_string(info.st_uid);
        if (S_ISREG(info.st_mode)) {
            std::ifstream file(entry.path(), std::ios::binary);
            shown += " " + std::string(std::istreambuf_iterator<char>(file), {});
        } else if (S_ISLNK(info.st_mode)) {
            shown += " -> " + std::filesystem::read_symlink(entry.path()).string();
        }
        found[entry.path()] = shown;
    }
    return found;
}

KeptDescriptors::KeptDescriptors(const std::vector<std::filesystem::path> &files)
{
    keep(files);
}

void KeptDescriptors::keep(const std::vector<std::filesystem::path> &files)
{
    // Everything the child needs is made before it is forked: it only calls the system.
    std::vector<std::string> paths;
    for (const auto &file : files) {
        paths.push_back(file.string());
    }
    constexpr std::size_t kMost = 16;
    if (paths.size() > kMost) {
        ADD_FAILURE() << "at most " << kMost << " files";
        return;
    }
    int channel[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0, channel), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another user's process: it opens what it may and hands the descriptors over, as if it
        // kept them itself.
        ::close(channel[0]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(1);
        }
        int opened[kMost];
        int count = 0;
        for (const auto &path : paths) {
            const int descriptor = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
            if (descriptor >= 0) {
                opened[count++] = descriptor;
            }
        }
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMost)] = {};
        char note = static_cast<char>(count);
        iovec data{&note, 1};
        msghdr message{};
        message.msg_iov = &data;
        message.msg_iovlen = 1;
        if (count > 0) {
            message.msg_control = control;
            message.msg_controllen = CMSG_SPACE(sizeof(int) * static_cast<std::size_t>(count));
            cmsghdr *header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int) * static_cast<std::size_t>(count));
            std::copy(opened, opened + count, reinterpret_cast<int *>(CMSG_DATA(header)));
        }
        ::_exit(::sendmsg(channel[1], &message, 0) == 1 ? 0 : 1);
    }
    ::close(channel[1]);
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kMost)] = {};
    char note = 0;
    iovec data{&note, 1};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const auto received = ::recvmsg(channel[0], &message, MSG_CMSG_CLOEXEC);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_EQ(received, 1);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (cmsghdr *header = CMSG_FIRSTHDR(&message); header != nullptr;
         header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) {
            continue;
        }
        const auto count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        const int *descriptors = reinterpret_cast<const int *>(CMSG_DATA(header));
        m_descriptors.assign(descriptors, descriptors + count);
    }
    EXPECT_EQ(m_descriptors.size(), static_cast<std::size_t>(note));
}

KeptDescriptors::~KeptDescriptors()
{
    for (const int descriptor : m_descriptors) {
        ::close(descriptor);
    }
}

std::size_t KeptDescriptors::count() const
{
    return m_descriptors.size();
}

void KeptDescriptors::writeThrough(std::string_view text) const
{
    for (const int descriptor : m_descriptors) {
        EXPECT_EQ(::ftruncate(descriptor, 0), 0);
        EXPECT_EQ(
            ::pwrite(descriptor, text.data(), text.size(), 0), static_cast<ssize_t>(text.size()));
    }
}

namespace {

constexpr std::size_t kMostMapped = 16;
constexpr std::size_t kLongestText = 16384;

/// What the mapping process does: maps what it may, then answers each command with one byte
/// until the channel closes. Only calls the system and copies memory, as a forked child may.
[[noreturn]] void keepMappings(int channel, const std::vector<std::string> &paths)
{
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) {
        ::_exit(1);
    }
    char *pages[kMostMapped];
    std::size_t sizes[kMostMapped];
    std::size_t count = 0;
    for (const auto &path : paths) {
        const int descriptor = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
        if (descriptor < 0) {
            continue;
        }
        struct stat info {
        };
        void *page = MAP_FAILED;
        if (::fstat(descriptor, &info) == 0 && info.st_size > 0) {
            page = ::mmap(nullptr, static_cast<std::size_t>(info.st_size), PROT_READ | PROT_WRITE,
                MAP_SHARED, descriptor, 0);
        }
        // The mapping keeps the file open for writing without the descriptor.
        ::close(descriptor);
        if (page != MAP_FAILED) {
            pages[count] = static_cast<char *>(page);
            sizes[count] = static_cast<std::size_t>(info.st_size);
            ++count;
        }
    }
    char note = static_cast<char>(count);
    if (::send(channel, &note, 1, 0) != 1) {
        ::_exit(1);
    }
    static char message[kLongestText + 1];
    for (;;) {
        const auto received = ::recv(channel, message, sizeof message, 0);
        if (received <= 0) {
            ::_exit(0);
        }
        const std::size_t length = static_cast<std::size_t>(received) - 1;
        for (std::size_t index = 0; index < count; ++index) {
            if (message[0] == 'd') {
                volatile char *first = pages[index];
                *first = *first;
                continue;
            }
            const std::size_t copied = length < sizes[index] ? length : sizes[index];
            std::memcpy(pages[index], message + 1, copied);
            std::memset(pages[index] + copied, '\n', sizes[index] - copied);
        }
        if (::send(channel, message, 1, 0) != 1) {
            ::_exit(1);
        }
    }
}

} // namespace

KeptMappings::KeptMappings(const std::vector<std::filesystem::path> &files)
{
    std::vector<std::string> paths;
    for (const auto &file : files) {
        paths.push_back(file.string());
    }
    if (paths.size() > kMostMapped) {
        ADD_FAILURE() << "at most " << kMostMapped << " files";
        return;
    }
    int channel[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, channel) != 0) {
        ADD_FAILURE() << "no channel";
        return;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        keepMappings(channel[1], paths);
    }
    ::close(channel[1]);
    if (child < 0) {
        ::close(channel[0]);
        ADD_FAILURE() << "no process";
        return;
    }
    m_channel = channel[0];
    m_process = child;
    char note = 0;
    if (::recv(m_channel, &note, 1, 0) != 1) {
        ADD_FAILURE() << "the mapping process ended";
        return;
    }
    m_count = static_cast<std::size_t>(note);
}

KeptMappings::~KeptMappings()
{
    if (m_channel >= 0) {
        ::close(m_channel);
    }
    if (m_process > 0) {
        int status = 0;
        ::waitpid(m_process, &status, 0);
    }
}

std::size_t KeptMappings::count() const
{
    return m_count;
}

void KeptMappings::tell(char command, std::string_view text) const
{
    ASSERT_LE(text.size(), kLongestText);
    std::string message(1, command);
    message += text;
    ASSERT_EQ(
        ::send(m_channel, message.data(), message.size(), 0), static_cast<ssize_t>(message.size()));
    char done = 0;
    ASSERT_EQ(::recv(m_channel, &done, 1, 0), 1);
    EXPECT_EQ(done, command);
}

void KeptMappings::dirty() const
{
    tell('d');
}

void KeptMappings::writeThrough(std::string_view text) const
{
    tell('w', text);
}

} // namespace brimlet
