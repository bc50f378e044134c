/*
 * Classifies spool file names for both agents and checks ids before they become file names. Both
 * parsers first strip ".json" and give nothing without it. Claude's takes any other name as an
 * event and checks a permission's id against the mktemp alphabet; Codex's needs "ev-" or "perm-"
 * and splits the rest into a pid and a suffix.
 */
#include "core/agents/SpoolNames.h"

#include <charconv>
#include <limits>

namespace brimlet {
namespace {

constexpr std::string_view kJsonSuffix = ".json";

bool isAsciiAlphanumeric(char character)
{
    return (character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')
        || (character >= '0' && character <= '9');
}

// Letters, digits and "-" only; an empty id is refused.
bool isMktempId(std::string_view id)
{
    if (id.empty()) {
        return false;
    }
    for (const char character : id) {
        if (!isAsciiAlphanumeric(character) && character != '-') {
            return false;
        }
    }
    return true;
}

std::optional<std::string_view> withoutJsonSuffix(std::string_view name)
{
    if (!name.ends_with(kJsonSuffix)) {
        return std::nullopt;
    }
    name.remove_suffix(kJsonSuffix.size());
    return name;
}

} // namespace

// Wider than isMktempId by "+", which a Codex id keeps from its pid text, as in "+12-abc123".
bool isAnswerableRequestId(std::string_view id)
{
    if (id.empty()) {
        return false;
    }
    for (const char character : id) {
        if (!isAsciiAlphanumeric(character) && character != '-' && character != '+') {
            return false;
        }
    }
    return true;
}

std::string permissionSpoolName(std::string_view id)
{
    return "perm-" + std::string(id) + std::string(kJsonSuffix);
}

std::optional<ClaudeSpoolName> ClaudeSpoolName::parse(std::string_view name)
{
    const auto stem = withoutJsonSuffix(name);
    if (!stem) {
        return std::nullopt;
    }
    constexpr std::string_view kPermissionPrefix = "perm-";
    if (!stem->starts_with(kPermissionPrefix)) {
        return ClaudeSpoolName{Kind::Event, {}};
    }
    const auto id = stem->substr(kPermissionPrefix.size());
    // "perm-.json" leaves an empty id and so lands here too.
    if (!isMktempId(id)) {
        return ClaudeSpoolName{Kind::InvalidPermission, {}};
    }
    return ClaudeSpoolName{Kind::Permission, std::string(id)};
}

std::optional<CodexSpoolName> CodexSpoolName::parse(std::string_view name)
{
    const auto stem = withoutJsonSuffix(name);
    if (!stem) {
        return std::nullopt;
    }
    CodexSpoolName result;
    std::string_view rest;
    if (stem->starts_with("ev-")) {
        result.kind = Kind::Event;
        rest = stem->substr(3);
    } else if (stem->starts_with("perm-")) {
        result.kind = Kind::Permission;
        rest = stem->substr(5);
    } else {
        return std::nullopt;
    }

    // Leading dashes are skipped to find the pid but stay in the id: "perm--12-abc.json" gives pid
    // 12 and id "-12-abc".
    const auto pieceStart = rest.find_first_not_of('-');
    if (pieceStart == std::string_view::npos) {
        return std::nullopt;
    }
    const auto dash = rest.find('-', pieceStart);
    // A dash at the very end would leave an empty suffix.
    if (dash == std::string_view::npos || dash + 1 == rest.size()) {
        return std::nullopt;
    }
    auto pidText = rest.substr(pieceStart, dash - pieceStart);
    const auto suffix = rest.substr(dash + 1);

    // from_chars takes no "+" sign, so one is dropped here; a second one, as in "++5", is refused
    // below.
    if (pidText.starts_with('+')) {
        pidText.remove_prefix(1);
    }
    if (pidText.empty() || pidText.front() == '-' || pidText.front() == '+') {
        return std::nullopt;
    }
    std::int32_t pid = 0;
    const auto [end, error] = std::from_chars(pidText.data(), pidText.data() + pidText.size(), pid);
    // Refuses overflow and trailing junk, e.g. "12a" stops parsing at "a".
    if (error != std::errc() || end != pidText.data() + pidText.size() || pid < 0) {
        return std::nullopt;
    }
    if (!isMktempId(suffix)) {
        return std::nullopt;
    }
    // Pid 0 means the script could not tell: "ev-0-abc123.json" gives no pid and id "0-abc123".
    if (pid != 0) {
        result.pid = pid;
    }
    result.id = std::string(rest);
    return result;
}

} // namespace brimlet
