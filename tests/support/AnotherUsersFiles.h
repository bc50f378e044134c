#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace brimlet {

/// Hands \p path (a link itself, not its target) and, when it is a folder, everything in it to
/// the user nobody, as another local user's files would be. Only root may; the tests run as root
/// in CI.
void giveAwayAll(const std::filesystem::path &path);

/// What is under \p folder, links not followed: each entry's kind, mode and owner, and a file's
/// contents or a link's target, by path. Two snapshots differ when anything there was written,
/// deleted, added or had its mode or owner changed.
std::map<std::filesystem::path, std::string> snapshotOf(const std::filesystem::path &folder);

} // namespace brimlet
