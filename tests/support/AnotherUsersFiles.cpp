#include "support/AnotherUsersFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

namespace brimlet {
namespace {

/// Root's rights that pass over a file's owner and mode.
constexpr int kOverridingModes[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};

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

} // namespace brimlet
