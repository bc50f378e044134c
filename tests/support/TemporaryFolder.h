#pragma once

#include <filesystem>
#include <string_view>

namespace brimlet {

/// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TemporaryFolder
{
public:
    /// \p nameHint becomes part of the folder's name (spaces and quotes are allowed).
    explicit TemporaryFolder(std::string_view nameHint = "brimlet-test");
    TemporaryFolder(const TemporaryFolder &) = delete;
    TemporaryFolder &operator=(const TemporaryFolder &) = delete;
    ~TemporaryFolder();

    const std::filesystem::path &path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

    /// Writes \p contents to \p relative (creating folders) and returns its full path.
    std::filesystem::path write(std::string_view relative, std::string_view contents) const;
    /// Sets the modification time of \p path to \p secondsSinceEpoch.
    static void setModificationTime(const std::filesystem::path &path, double secondsSinceEpoch);

private:
    std::filesystem::path m_path;
};

} // namespace brimlet
