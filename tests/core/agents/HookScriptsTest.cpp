#include "core/agents/HookScripts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace brimlet {
namespace {

// Sizes of the script texts the agents' side was designed around; ours differ only where noted.
TEST(HookScriptsTest, TextsHaveTheirKnownSizes)
{
    constexpr std::string_view kWaitCheck =
        "case \"$wait\" in ''|*[!0-9]*|0?*|??????????*) wait=20 ;; esac\n";
    constexpr std::string_view kBeatCheck = "case \"$beat\" in ''|*[!0-9]*|0?*) exit 0 ;; esac\n";
    constexpr std::string_view kBareBeatCheck = "case \"$beat\" in ''|*[!0-9]*) exit 0 ;; esac\n";
    // Waiting by the clock in place of counting rounds of sleep.
    constexpr std::string_view kClockWait =
        "end=$(( $(date +%s) + wait ))\n"
        "while [ $wait -gt 0 ] && [ $(date +%s) -le $end ]; do\n"
        "  sleep 0.2\n";
    constexpr std::string_view kCountedWait = "i=0\n"
                                              "while [ $i -lt $(( wait * 5 )) ]; do\n"
                                              "  sleep 0.2; i=$((i + 1))\n";
    constexpr std::size_t kPermissionChanges = kWaitCheck.size() + kBeatCheck.size()
        - kBareBeatCheck.size() + kClockWait.size() - kCountedWait.size();
    constexpr std::string_view kExtractorLine =
        "get() { printf '%s' \"$in\" | \"$here/brimlet-json-get\" \"$1\" 2>/dev/null; }\n";
    constexpr std::string_view kSystemExtractorLine =
        "get() { printf '%s' \"$in\" | /usr/bin/plutil -extract \"$1\" raw -o - - 2>/dev/null; }\n";
    const struct {
        const char *name;
        std::string_view text;
        std::size_t bytes;
        long lines;
    } rows[] = {
        {"claude-hook.sh", HookScripts::kClaudeHook, 189, 6},
        {"claude-permission.sh", HookScripts::kClaudePermission, 937 + kPermissionChanges, 24},
        {"claude-statusline.sh", HookScripts::kClaudeStatusLine,
            872 - kSystemExtractorLine.size() + kExtractorLine.size(), 23},
        {"codex-hook.sh", HookScripts::kCodexHook, 266, 7},
        {"codex-permission.sh", HookScripts::kCodexPermission, 1024 + kPermissionChanges, 25},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.text.size(), row.bytes);
        EXPECT_EQ(std::count(row.text.begin(), row.text.end(), '\n'), row.lines);
        EXPECT_TRUE(row.text.starts_with("#!/bin/sh\n"));
        EXPECT_TRUE(row.text.ends_with("exit 0\n"));
        EXPECT_EQ(row.text.find('\r'), std::string_view::npos);
    }
    for (const auto script : {HookScripts::kClaudePermission, HookScripts::kCodexPermission}) {
        EXPECT_NE(script.find(kWaitCheck), std::string_view::npos);
        EXPECT_NE(script.find(kBeatCheck), std::string_view::npos);
    }
    EXPECT_NE(HookScripts::kClaudeStatusLine.find(kExtractorLine), std::string_view::npos);
}

} // namespace
} // namespace brimlet
