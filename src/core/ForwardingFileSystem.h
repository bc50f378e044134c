#pragma once

#include "core/FileSystem.h"

namespace brimlet {

/// Passes every question on to another file system and leaves every change to the class that
/// derives from it, which must say what it does with each: a change added to the port later
/// cannot pass through such a decorator unseen, since it does not compile until it does.
class QueryForwardingFileSystem : public FileSystem
{
public:
    using FileSystem::linkStatus;
    using FileSystem::read;

    /// \p inner must outlive this file system; it is only kept here, never used, until a call.
    explicit QueryForwardingFileSystem(FileSystem &inner) : m_inner(inner) {}

    std::vector<std::string> list(const Path &folder) const override
    {
        return m_inner.list(folder);
    }
    std::optional<std::string> read(const Path &file, std::error_code &error) const override
    {
        return m_inner.read(file, error);
    }
    std::optional<Date> modificationTime(const Path &path) const override
    {
        return m_inner.modificationTime(path);
    }
    std::optional<FileMode> mode(const Path &path) const override { return m_inner.mode(path); }
    bool exists(const Path &path) const override { return m_inner.exists(path); }
    bool isOwnedByUs(const Path &path) const override { return m_inner.isOwnedByUs(path); }
    bool isDirectory(const Path &path) const override { return m_inner.isDirectory(path); }
    std::optional<FileStatus> linkStatus(const Path &path, std::error_code &error) const override
    {
        return m_inner.linkStatus(path, error);
    }
    std::optional<Path> linkTarget(const Path &link) const override
    {
        return m_inner.linkTarget(link);
    }
    bool isGroupSharedWithOthers(const Path &path) const override
    {
        return m_inner.isGroupSharedWithOthers(path);
    }
    std::optional<std::string> ownerName(const Path &path) const override
    {
        return m_inner.ownerName(path);
    }
    Writers writers(const Path &file) const override { return m_inner.writers(file); }
    LockHolders lockHolders(const Path &file) const override { return m_inner.lockHolders(file); }
    Path resolveLinks(const Path &path) const override { return m_inner.resolveLinks(path); }

protected:
    /// The file system every call is passed on to.
    FileSystem &inner() const { return m_inner; }

private:
    FileSystem &m_inner;
};

/// Passes every call on to another file system, so that a decorator overrides only what it
/// changes and a new call reaches every decorator through this one class.
class ForwardingFileSystem : public QueryForwardingFileSystem
{
public:
    using FileSystem::writeAtomically;
    using QueryForwardingFileSystem::QueryForwardingFileSystem;

    bool writeAtomically(const Path &file, std::string_view contents, FileMode mode,
        Durability durability, std::error_code &error) override
    {
        return inner().writeAtomically(file, contents, mode, durability, error);
    }
    bool rename(const Path &from, const Path &to) override { return inner().rename(from, to); }
    bool renameWithoutReplacing(const Path &from, const Path &to, std::error_code &error) override
    {
        return inner().renameWithoutReplacing(from, to, error);
    }
    bool remove(const Path &path) override { return inner().remove(path); }
    bool createFolders(const Path &folder, FileMode mode) override
    {
        return inner().createFolders(folder, mode);
    }
    bool setMode(const Path &path, FileMode mode) override { return inner().setMode(path, mode); }
    bool setModeWithoutFollowing(const Path &path, FileMode mode) override
    {
        return inner().setModeWithoutFollowing(path, mode);
    }
};

} // namespace brimlet
