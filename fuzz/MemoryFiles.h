#pragma once

#include "core/FileSystem.h"
#include "core/Scheduler.h"
#include "core/usage/TranscriptFiles.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>

namespace brimlet::fuzz {

/// One growing transcript held in memory, under any name.
class MemoryTranscriptFiles final : public TranscriptFiles
{
public:
    std::string contents;

    std::vector<FolderEntry> list(const Path &) const override { return {}; }
    std::optional<FolderEntry> details(const Path &) const override
    {
        return FolderEntry{{}, FolderEntry::Kind::File, Date(), contents.size(), kIdentity};
    }
    std::unique_ptr<OpenedFile> open(const Path &) const override
    {
        return std::make_unique<Opened>(contents);
    }

private:
    static constexpr FileIdentity kIdentity{1, 1};

    /// What the file held when it was opened.
    class Opened final : public OpenedFile
    {
    public:
        explicit Opened(std::string contents) : m_contents(std::move(contents)) {}
        std::optional<FileIdentity> identity() const override { return kIdentity; }
        std::optional<std::uint64_t> size() const override { return m_contents.size(); }
        std::optional<std::size_t> readAt(std::uint64_t offset, std::span<char> into) override
        {
            if (offset >= m_contents.size()) {
                return 0;
            }
            const auto count = std::min<std::size_t>(into.size(), m_contents.size() - offset);
            std::memcpy(into.data(), m_contents.data() + offset, count);
            return count;
        }

    private:
        std::string m_contents;
    };
};

/// Files and folders held in memory: enough for the settings store, which writes through links
/// and sets unreadable files aside.
class MemoryFileSystem final : public FileSystem
{
public:
    std::map<Path, std::string> files;

    std::vector<std::string> list(const Path &folder) const override
    {
        std::vector<std::string> names;
        for (const auto &[path, contents] : files) {
            if (path.parent_path() == folder) {
                names.push_back(path.filename().string());
            }
        }
        return names;
    }
    using FileSystem::linkStatus;
    using FileSystem::read;
    using FileSystem::writeAtomically;

    std::optional<std::string> read(const Path &file, std::error_code &error) const override
    {
        const auto found = files.find(file);
        if (found == files.end()) {
            error = std::make_error_code(std::errc::no_such_file_or_directory);
            return std::nullopt;
        }
        return found->second;
    }
    std::optional<Date> modificationTime(const Path &) const override { return std::nullopt; }
    std::optional<FileMode> mode(const Path &path) const override
    {
        return exists(path) ? std::optional<FileMode>(0600) : std::nullopt;
    }
    bool exists(const Path &path) const override { return files.contains(path); }
    bool isOwnedByUs(const Path &path) const override { return exists(path); }
    bool isDirectory(const Path &) const override { return false; }
    std::optional<FileStatus> linkStatus(const Path &path, std::error_code &error) const override
    {
        if (!exists(path)) {
            error = std::make_error_code(std::errc::no_such_file_or_directory);
            return std::nullopt;
        }
        return FileStatus{FileStatus::Kind::File, 0600, true, false, {}};
    }
    std::optional<Path> linkTarget(const Path &) const override { return std::nullopt; }
    bool isGroupSharedWithOthers(const Path &) const override { return true; }
    /// Every file here is the user's own.
    std::optional<std::string> ownerName(const Path &path) const override
    {
        return exists(path) ? std::optional<std::string>("user") : std::nullopt;
    }
    /// Nothing else holds these files.
    Writers writers(const Path &) const override { return Writers::None; }
    LockHolders lockHolders(const Path &) const override { return LockHolders::None; }
    bool writeAtomically(const Path &file, std::string_view contents, FileMode, Durability,
        std::error_code &) override
    {
        files[file] = std::string(contents);
        return true;
    }
    bool rename(const Path &from, const Path &to) override
    {
        const auto found = files.find(from);
        if (found == files.end()) {
            return false;
        }
        files[to] = std::move(found->second);
        files.erase(from);
        return true;
    }
    bool renameWithoutReplacing(const Path &from, const Path &to, std::error_code &error) override
    {
        if (exists(to)) {
            error = std::make_error_code(std::errc::file_exists);
            return false;
        }
        return rename(from, to);
    }
    bool remove(const Path &path) override
    {
        files.erase(path);
        return true;
    }
    bool createFolders(const Path &, FileMode) override { return true; }
    bool setMode(const Path &, FileMode) override { return true; }
    bool setModeWithoutFollowing(const Path &, FileMode) override { return true; }
    Path resolveLinks(const Path &path) const override { return path; }
};

/// A scheduler whose waits never end: what a store puts off happens when the store goes.
class IdleScheduler final : public Scheduler
{
public:
    Task after(Seconds, std::function<void()>) override
    {
        return Task(std::make_shared<TaskState>());
    }
    void post(std::function<void()>) override {}

protected:
    void runInBackground(
        std::shared_ptr<TaskState>, std::function<std::function<void()>()>) override
    {
    }
};

} // namespace brimlet::fuzz
