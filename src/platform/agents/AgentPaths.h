#pragma once

#include <filesystem>
#include <optional>
#include <vector>

namespace brimlet {

/// Where the agent integration's folders are on this machine.
struct AgentPaths {
    /// $HOME, or the password database's home when HOME is unset or empty.
    static std::optional<std::filesystem::path> homeFolder();
    /// The support directory for this process's environment (XDG_DATA_HOME, then the home).
    static std::optional<std::filesystem::path> supportDirectory();
    /// Where Brimlet keeps the record of the status line it saved in the support folder:
    /// `.config/Brimlet` in the home folder the password database names, whatever
    /// XDG_CONFIG_HOME and HOME say, so that a start in another environment finds the same
    /// record; $HOME only when the database names no home that is there.
    static std::optional<std::filesystem::path> savedStatusLineRecord();
    /// Where earlier Brimlets kept that record, beside their settings: under XDG_CONFIG_HOME
    /// when it is an absolute path, and under `.config` in the home folder; the one above left
    /// out.
    static std::vector<std::filesystem::path> earlierSavedStatusLineRecords();
    /// The JSON value extractor shipped beside the running executable.
    static std::optional<std::filesystem::path> jsonValueToolBesideExecutable();
};

} // namespace brimlet
