#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace brimlet {

/// Hands \p path (a link itself, not its target) and, when it is a folder, everything in it to
/// the user nobody, as another local user's files would be. Only root may; the tests run as root
/// in CI.
void giveAwayAll(const std::filesystem::path &path);

/// While it lives, this thread meets other users' files as the user it runs as would meet them
/// without root's rights: reading, searching and changing them regardless of their modes is put
/// aside, and given back at its end. So another user's closed folder is closed to the test too.
class AsAnOrdinaryUser
{
public:
    AsAnOrdinaryUser();
    ~AsAnOrdinaryUser();
    AsAnOrdinaryUser(const AsAnOrdinaryUser &) = delete;
    AsAnOrdinaryUser &operator=(const AsAnOrdinaryUser &) = delete;

    /// False where there were no such rights to put aside (not root).
    bool isOrdinary() const { return m_putAside; }

private:
    bool m_putAside = false;
};

/// What is under \p folder, links not followed: each entry's kind, mode and owner, and a file's
/// contents or a link's target, by path. Two snapshots differ when anything there was written,
/// deleted, added or had its mode or owner changed.
std::map<std::filesystem::path, std::string> snapshotOf(const std::filesystem::path &folder);

/// Descriptors that the user nobody opened for writing on \p files, as another local user can
/// while the files and their folder are open to all, and keeps: they write into those files
/// whatever the files' owner and mode are by then, until the files are replaced. Only root may
/// open them; a file that could not be opened has none.
class KeptDescriptors
{
public:
    explicit KeptDescriptors(const std::vector<std::filesystem::path> &files);
    KeptDescriptors(const KeptDescriptors &) = delete;
    KeptDescriptors &operator=(const KeptDescriptors &) = delete;
    ~KeptDescriptors();

    /// How many of the files were opened.
    std::size_t count() const;
    /// Makes each file that a descriptor was kept on hold \p text alone.
    void writeThrough(std::string_view text) const;

private:
    void keep(const std::vector<std::filesystem::path> &files);

    std::vector<int> m_descriptors;
};

/// Shared writable mappings that a process of the user nobody made of \p files, as another local
/// user can while the files and their folder are open to all, and keeps while it lives: they
/// write into those files whatever the files' owner and mode are by then, until the files are
/// replaced. A write through a page that is already dirty moves none of the file's times. Only
/// root may make them; a file that could not be mapped has none.
class KeptMappings
{
public:
    explicit KeptMappings(const std::vector<std::filesystem::path> &files);
    KeptMappings(const KeptMappings &) = delete;
    KeptMappings &operator=(const KeptMappings &) = delete;
    /// Ends the process, and with it the mappings.
    ~KeptMappings();

    /// How many of the files were mapped.
    std::size_t count() const;
    /// Writes the first byte of each file back as it is, through its mapping: the page is
    /// dirty from then on, and the file's times move this once.
    void dirty() const;
    /// Makes each file hold \p text, cut to the file's size or padded with line feeds, through
    /// its mapping.
    void writeThrough(std::string_view text) const;

private:
    /// Sends \p command to the process and waits until it is done.
    void tell(char command, std::string_view text = {}) const;

    int m_channel = -1;
    int m_process = -1;
    std::size_t m_count = 0;
};

} // namespace brimlet
