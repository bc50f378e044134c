#pragma once

#include <filesystem>
#include <optional>

namespace brimlet {

/// Where the agent integration's folders are on this machine.
struct AgentPaths {
    /// $HOME, or the password database's home when HOME is unset or empty.
    static std::optional<std::filesystem::path> homeFolder();
    /// The support directory for this process's environment (XDG_DATA_HOME, then the home).
    static std::optional<std::filesystem::path> supportDirectory();
    /// The JSON value extractor shipped beside the running executable.
    static std::optional<std::filesystem::path> jsonValueToolBesideExecutable();
};

} // namespace brimlet
