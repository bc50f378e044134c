#pragma once

#include <cstdint>

namespace brimlet {

/// Which file a path or an open descriptor refers to: stays the same while a file grows or is
/// written in place, changes when another file takes its name.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

} // namespace brimlet
