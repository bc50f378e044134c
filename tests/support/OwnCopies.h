#pragma once

#include "core/agents/supportfolder/HookScripts.h"

#include <array>
#include <string_view>

namespace brimlet {

/// A file of the support folder that Brimlet writes again from its own copy, with that copy.
struct OwnCopy {
    const char *name;
    std::string_view ours;
};

/// Every script, and the value tool with \p builtTool standing in for its built bytes.
inline std::array<OwnCopy, 6> ownCopies(std::string_view builtTool)
{
    return {{
        {"claude-hook.sh", HookScripts::kClaudeHook},
        {"claude-permission.sh", HookScripts::kClaudePermission},
        {"claude-statusline.sh", HookScripts::kClaudeStatusLine},
        {"codex-hook.sh", HookScripts::kCodexHook},
        {"codex-permission.sh", HookScripts::kCodexPermission},
        {"brimlet-json-get", builtTool},
    }};
}

} // namespace brimlet
