// Spool file names: whatever a name holds, an accepted one is rebuilt exactly from what was read,
// and every request id is safe as an answer file's name.

#include "FuzzSupport.h"

#include "core/agents/SpoolNames.h"

#include <string>

using namespace brimlet;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view name = fuzz::textOf(data, size);

    if (const auto claude = ClaudeSpoolName::parse(name)) {
        require(name.ends_with(".json"), "a Claude spool name ends in .json");
        switch (claude->kind) {
        case ClaudeSpoolName::Kind::Permission:
            require(name == permissionSpoolName(claude->id),
                "a Claude request's file is named again from its id");
            require(isAnswerableRequestId(claude->id), "a Claude request id is answerable");
            break;
        case ClaudeSpoolName::Kind::InvalidPermission:
            require(name.starts_with("perm-"), "only perm- names are invalid permissions");
            break;
        case ClaudeSpoolName::Kind::Event:
            require(!name.starts_with("perm-"), "a perm- name is no event");
            break;
        }
    }

    if (const auto codex = CodexSpoolName::parse(name)) {
        const std::string prefix = codex->kind == CodexSpoolName::Kind::Event ? "ev-" : "perm-";
        require(name == prefix + codex->id + ".json", "a Codex id is the whole name");
        require(
            codex->kind == CodexSpoolName::Kind::Event || name == permissionSpoolName(codex->id),
            "a Codex request's file is named again from its id");
        require(isAnswerableRequestId(codex->id), "a Codex request id is answerable");
        require(!codex->pid || *codex->pid > 0, "a Codex pid is positive or absent");
    }
    return 0;
}
