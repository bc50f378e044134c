#include "support/TemporaryFolder.h"

#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace brimlet {

TemporaryFolder::TemporaryFolder(std::string_view nameHint)
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(nameHint) + ".XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::abort();
    }
    m_path = pattern;
}

TemporaryFolder::~TemporaryFolder()
{
    std::error_code error;
    // Tests may leave read-only folders behind; give them write access back before removing.
    for (auto it = std::filesystem::recursive_directory_iterator(m_path, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                std::filesystem::perm_options::add, error);
        }
    }
    std::filesystem::permissions(
        m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
    std::filesystem::remove_all(m_path, error);
}

std::filesystem::path TemporaryFolder::write(
    std::string_view relative, std::string_view contents) const
{
    const auto file = m_path / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream stream(file, std::ios::binary | std::ios::trunc);
    stream.write(contents.data(), static_cast<std::streamsize>(contents.size()));
    return file;
}

void TemporaryFolder::setModificationTime(
    const std::filesystem::path &path, double secondsSinceEpoch)
{
    const double whole = std::floor(secondsSinceEpoch);
    timespec times[2];
    times[0].tv_sec = static_cast<time_t>(whole);
    times[0].tv_nsec = static_cast<long>((secondsSinceEpoch - whole) * 1e9);
    times[1] = times[0];
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

} // namespace brimlet
