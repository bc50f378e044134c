#include "core/agents/supportfolder/HookScripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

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
    // The status line runs the extractor only once it and its folder are the user's alone.
    constexpr std::string_view kExtractorLine =
        "get() { [ \"$tool\" = yes ] && printf '%s' \"$in\" | \"$here/brimlet-json-get\" \"$1\" "
        "2>/dev/null; }\n";
    constexpr std::string_view kSystemExtractorLine =
        "get() { printf '%s' \"$in\" | /usr/bin/plutil -extract \"$1\" raw -o - - 2>/dev/null; }\n";
    // Every script uses only files and folders of the user's alone.
    constexpr std::string_view kMine = "me=$(id -u)\n"
                                       "mine() { [ ! -L \"$1\" ] && set -- $(ls -ldn \"$1\" "
                                       "2>/dev/null) && [ \"$3\" = \"$me\" ] && "
                                       "case \"$1\" in ?????w*|????????w*) return 1 ;; esac; }\n"
                                       "mine \"$here/.\" || exit 0\n";
    // The scripts make their folders private whatever the umask, so their own check passes them.
    constexpr std::string_view kPrivateSpool[2] = {
        "mkdir -p \"$dir\" 2>/dev/null\n", "mkdir -p -m 700 \"$dir\" 2>/dev/null\n"};
    // The event scripts name their folder to check it, and remove their temporary file also
    // when the rename fails.
    constexpr std::string_view kClaudeEventChanges[][2] = {
        {"dir=\"$(dirname \"$0\")/claude-spool\"\n",
            "here=\"$(dirname \"$0\")\"\ndir=\"$here/claude-spool\"\n"},
        {kPrivateSpool[0], kPrivateSpool[1]},
        {"", "mine \"$dir\" || exit 0\n"},
        {"if cat > \"$tmp\"; then mv \"$tmp\" \"$tmp.json\"; else rm -f \"$tmp\"; fi\n",
            "cat > \"$tmp\" && mv \"$tmp\" \"$tmp.json\" || rm -f \"$tmp\"\n"},
    };
    constexpr std::string_view kCodexEventChanges[][2] = {
        {"dir=\"$(dirname \"$0\")/codex-spool\"\n",
            "here=\"$(dirname \"$0\")\"\ndir=\"$here/codex-spool\"\n"},
        {kPrivateSpool[0], kPrivateSpool[1]},
        {"", "mine \"$dir\" || exit 0\n"},
        {"if cat > \"$tmp\"; then mv \"$tmp\" \"$dir/ev-$pid-${tmp##*.}.json\"; else rm -f "
         "\"$tmp\"; fi\n",
            "cat > \"$tmp\" && mv \"$tmp\" \"$dir/ev-$pid-${tmp##*.}.json\" || rm -f \"$tmp\"\n"},
    };
    // The permission scripts check the heartbeat before reading it, their folders before
    // spooling and each answer before taking it, and remove the request they could not write.
    // They keep the digest of what their agent gave them, taken as they read it, and take only
    // an answer naming it; they hold a lock on the request while they wait, which nothing they
    // run to publish it or while they wait holds with them.
    const auto permissionChanges = [](std::string_view spool, std::string_view answers) {
        const std::string folders = "mine \"$here/" + std::string(spool) + "\" && mine \"$here/"
            + std::string(answers) + "\" || exit 0\n";
        const std::string test = "  if [ -f \"$here/" + std::string(answers) + "/$id\" ]";
        const std::string made = " \"$here/" + std::string(spool) + "\" \"$here/"
            + std::string(answers) + "\" 2>/dev/null\n";
        return std::vector<std::pair<std::string, std::string>>{{"", folders},
            {"", "mine \"$here/heartbeat\" || exit 0\n"},
            {"mkdir -p" + made, "mkdir -p -m 700" + made},
            {" || exit 0\n", " || { rm -f \"$tmp\"; exit 0; }\n"},
            {test + "; then",
                test + " && mine \"$here/" + std::string(answers) + "\" && mine \"$here/"
                    + std::string(answers) + "/$id\"; then"},
            {"cat > \"$tmp\" && ",
                "sum=$( { { tee \"$tmp\" || echo failed >&3; } | sha256sum; } 3>&1 ) && "
                "sum=${sum%  -} && [ ${#sum} -eq 64 ] &&\n  command exec 9< \"$tmp\" && "
                "flock -s -n 9 &&\n  "},
            {"/perm-$id.json\" || ", "/perm-$id.json\" 9<&- || "},
            {"      allow)", "      \"allow $sum\")"}, {"      deny)", "      \"deny $sum\")"},
            {"end=$(( $(date +%s) + wait ))\n", "end=$(( $(date +%s 9<&-) + wait ))\n"},
            {"done\n", "done 9<&-\n"}};
    };
    // The status line saves its snapshot only into a folder of the user's alone and runs the
    // saved command only from a file of theirs alone.
    constexpr std::string_view kStatusLineChanges[][2] = {
        {"mkdir -p \"$dir\" 2>/dev/null\n", ""},
        {"if tmp=$(mktemp \"$dir/tmp.XXXXXX\"); then\n",
            "if mine \"$here/.\" && mkdir -p -m 700 \"$dir\" 2>/dev/null && mine \"$dir\" && "
            "tmp=$(mktemp \"$dir/tmp.XXXXXX\"); then\n"},
        {"  if printf '%s' \"$in\" > \"$tmp\"; then mv \"$tmp\" \"$dir/$id.json\"; else rm -f "
         "\"$tmp\"; fi\n",
            "  printf '%s' \"$in\" > \"$tmp\" && mv \"$tmp\" \"$dir/$id.json\" || rm -f "
            "\"$tmp\"\n"},
        {"if [ -f \"$here/statusline-wrapped\" ]; then\n",
            "if mine \"$here/.\" && [ -f \"$here/statusline-wrapped\" ] && mine "
            "\"$here/statusline-wrapped\"; then\n"},
        {"", "tool=no\nmine \"$here/.\" && mine \"$here/brimlet-json-get\" && tool=yes\n"},
    };
    // Each body is one group, read whole before any of it runs.
    constexpr std::string_view kGroup[2] = {"#!/bin/sh\n{\n", "exit 0\n}\n"};
    // Sizes and line counts after the changes; each new piece must be there.
    const auto changed = [&kGroup](std::size_t bytes, long lines, std::string_view text,
                             const auto &changes, std::string_view mine) {
        bytes += mine.size() + 4;
        lines += std::count(mine.begin(), mine.end(), '\n') + 2;
        EXPECT_TRUE(text.starts_with(kGroup[0]));
        EXPECT_TRUE(text.ends_with(kGroup[1]));
        EXPECT_NE(text.find(mine), std::string_view::npos);
        for (const auto &change : changes) {
            const std::string_view from = change[0];
            const std::string_view to = change[1];
            bytes += to.size() - from.size();
            lines +=
                std::count(to.begin(), to.end(), '\n') - std::count(from.begin(), from.end(), '\n');
            EXPECT_NE(text.find(to), std::string_view::npos) << to;
        }
        return std::pair{bytes, lines};
    };
    const auto asArrays = [](const std::vector<std::pair<std::string, std::string>> &changes) {
        std::vector<std::array<std::string, 2>> arrays;
        for (const auto &[from, to] : changes) {
            arrays.push_back({from, to});
        }
        return arrays;
    };
    // The statusline script checks its own folder only where it writes or runs, not up front.
    const std::string statusLineMine(kMine.substr(0, kMine.rfind("mine \"$here/.\"")));
    const auto claudeHook = changed(189, 6, HookScripts::kClaudeHook, kClaudeEventChanges, kMine);
    const auto claudePermission =
        changed(937 + kPermissionChanges, 24, HookScripts::kClaudePermission,
            asArrays(permissionChanges("claude-spool", "answers")), kMine);
    const auto statusLine = changed(872 - kSystemExtractorLine.size() + kExtractorLine.size(), 23,
        HookScripts::kClaudeStatusLine, kStatusLineChanges, statusLineMine);
    const auto codexHook = changed(266, 7, HookScripts::kCodexHook, kCodexEventChanges, kMine);
    const auto codexPermission =
        changed(1024 + kPermissionChanges, 25, HookScripts::kCodexPermission,
            asArrays(permissionChanges("codex-spool", "codex-answers")), kMine);
    const struct {
        const char *name;
        std::string_view text;
        std::pair<std::size_t, long> size;
    } rows[] = {
        {"claude-hook.sh", HookScripts::kClaudeHook, claudeHook},
        {"claude-permission.sh", HookScripts::kClaudePermission, claudePermission},
        {"claude-statusline.sh", HookScripts::kClaudeStatusLine, statusLine},
        {"codex-hook.sh", HookScripts::kCodexHook, codexHook},
        {"codex-permission.sh", HookScripts::kCodexPermission, codexPermission},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.text.size(), row.size.first);
        EXPECT_EQ(std::count(row.text.begin(), row.text.end(), '\n'), row.size.second);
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
