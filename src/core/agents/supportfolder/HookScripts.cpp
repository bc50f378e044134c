#include "core/agents/supportfolder/HookScripts.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace brimlet {
namespace {

// Every script writes only into folders of the user's that nobody else can write to, and reads
// or runs only such files, each checked with its folder before its first use: mine tells by the
// owner and the mode that ls shows (test -O and -w ask the kernel, which lets root write
// anywhere), and takes no link. Another user's folder could show them the tool inputs and hand
// an allow to the agent. A folder a script makes is 0700 whatever the agent's umask: under 002
// it would be 0775, and the script would refuse its own folder. A temporary file that cannot be
// completed is removed, so a full disk leaves nothing behind.
// Each body is one group, which the shell reads whole before it runs any of it, and which never
// ends but by exit: bash reads a script as it goes, so a file written over in place after it
// started would otherwise have its later lines run.
constexpr std::string_view kMine =
    R"SH(mine() { [ ! -L "$1" ] && set -- $(ls -ldn "$1" 2>/dev/null) && [ "$3" = "$me" ] && case "$1" in ?????w*|????????w*) return 1 ;; esac; })SH";

/// The id of the Codex process that ran the script, from the name the script is told of its
/// parent: 0 where the shell gives none that is all digits.
constexpr std::string_view kCodexPidLine =
    "case \"$PPID\" in ''|*[!0-9]*) pid=0 ;; *) pid=$PPID ;; esac\n";

/// One text for both agents' event scripts; each names its spool and the name a complete event
/// file takes there.
constexpr std::string_view kEventScript = R"SH(#!/bin/sh
{
here="$(dirname "$0")"
dir="$here/@SPOOL@"
me=$(id -u)
@MINE@
mine "$here/." || exit 0
mkdir -p -m 700 "$dir" 2>/dev/null
mine "$dir" || exit 0
@PID_LINE@tmp=$(mktemp "$dir/tmp.XXXXXX") || exit 0
cat > "$tmp" && mv "$tmp" @EVENT_FILE@ || rm -f "$tmp"
exit 0
}
)SH";

// The wait check keeps a malformed BRIMLET_PERMISSION_WAIT out of the arithmetic below: dash
// aborts there with status 2 (a blocking error to the agent) after the request is spooled, and
// bash would evaluate a crafted value as an expression. Leading zeros (octal) and ten or more
// digits (overflow) abort too, and so would a heartbeat with a leading zero, which Brimlet never
// writes. The wait is kept by the clock, not by counting sleeps, which run long on a busy machine;
// reading it in whole seconds, the script gives up in the second after the wait, never before
// Brimlet drops the request.
// The script takes only an answer that names the digest of the bytes its agent gave it, taken of
// the input as it is read: the temporary file could be written over before the rename by anyone
// who kept a descriptor on it. Brimlet writes the digest of the bytes it read and showed, so a
// request changed on its way through the spool is never answered with what the island showed, and
// any other answer hands the question back to the terminal. POSIX sh has no pipefail: a tee that
// fails (a full disk) writes a word beside the digest, so the output is no digest alone and the
// script steps aside.
// A shared lock, taken before the rename and held on a descriptor until the script ends however
// it ends, tells Brimlet that someone still waits for the request. Nothing the script runs to
// publish the request or while it waits is given the descriptor (the shell keeps it through the
// wait loop on a copy no command inherits), so a killed script's lock goes with the script.
// The script is one text for both agents; each names its own folders, and Codex names a request
// also for the process that asked.
constexpr std::string_view kPermissionScript = R"SH(#!/bin/sh
{
here="$(dirname "$0")"
wait="${BRIMLET_PERMISSION_WAIT:-20}"
case "$wait" in ''|*[!0-9]*|0?*|??????????*) wait=20 ;; esac
me=$(id -u)
@MINE@
mine "$here/." || exit 0
mine "$here/heartbeat" || exit 0
beat=$(cat "$here/heartbeat" 2>/dev/null) || exit 0
case "$beat" in ''|*[!0-9]*|0?*) exit 0 ;; esac
[ $(( $(date +%s) - ${beat:-0} )) -le 6 ] 2>/dev/null || exit 0
@PID_LINE@mkdir -p -m 700 "$here/@SPOOL@" "$here/@ANSWERS@" 2>/dev/null
mine "$here/@SPOOL@" && mine "$here/@ANSWERS@" || exit 0
tmp=$(mktemp "$here/@SPOOL@/tmp.XXXXXX") || exit 0
id=@ID@
sum=$( { { tee "$tmp" || echo failed >&3; } | sha256sum; } 3>&1 ) && sum=${sum%  -} && [ ${#sum} -eq 64 ] &&
  command exec 9< "$tmp" && flock -s -n 9 &&
  mv "$tmp" "$here/@SPOOL@/perm-$id.json" 9<&- || { rm -f "$tmp"; exit 0; }
end=$(( $(date +%s 9<&-) + wait ))
while [ $wait -gt 0 ] && [ $(date +%s) -le $end ]; do
  if [ -f "$here/@ANSWERS@/$id" ] && mine "$here/@ANSWERS@" && mine "$here/@ANSWERS@/$id"; then
    answer=$(cat "$here/@ANSWERS@/$id"); rm -f "$here/@ANSWERS@/$id"
    case "$answer" in
      "allow $sum") printf '%s' '{"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"allow"}}}' ;;
      "deny $sum") printf '%s' '{"hookSpecificOutput":{"hookEventName":"PermissionRequest","decision":{"behavior":"deny","message":"Declined from Brimlet"}}}' ;;
    esac
    exit 0
  fi
  sleep 0.2
done 9<&-
exit 0
}
)SH";

// Values are extracted by our own helper that the installer places beside this script. It runs
// as the user at every refresh, so it runs only while it and its folder are the user's alone;
// otherwise the line is the plain one printed when nothing could be read.
constexpr std::string_view kStatusLineScript = R"SH(#!/bin/sh
{
here="$(dirname "$0")"
in=$(cat)
me=$(id -u)
@MINE@
tool=no
mine "$here/." && mine "$here/brimlet-json-get" && tool=yes
get() { [ "$tool" = yes ] && printf '%s' "$in" | "$here/brimlet-json-get" "$1" 2>/dev/null; }
dir="$here/statusline"
id=$(get session_id)
case "$id" in ''|*[!A-Za-z0-9-]*) id=unknown ;; esac
if mine "$here/." && mkdir -p -m 700 "$dir" 2>/dev/null && mine "$dir" && tmp=$(mktemp "$dir/tmp.XXXXXX"); then
  printf '%s' "$in" > "$tmp" && mv "$tmp" "$dir/$id.json" || rm -f "$tmp"
fi
if mine "$here/." && [ -f "$here/statusline-wrapped" ] && mine "$here/statusline-wrapped"; then
  printf '%s' "$in" | /bin/sh -c "$(cat "$here/statusline-wrapped")"
  exit 0
fi
line=$(get model.display_name)
ctx=$(get context_window.used_percentage)
case "$ctx" in ''|*[!0-9.]*) ;; *) line="$line · ctx ${ctx%%.*}%" ;; esac
five=$(get rate_limits.five_hour.used_percentage)
[ -n "$five" ] || five=$(get rate_limits.five_hour.utilization)
case "$five" in ''|*[!0-9.]*) ;; *) line="$line · 5h ${five%%.*}%" ;; esac
printf '%s' "$line"
exit 0
}
)SH";

/// Text that stands for @NAME@ in a script's template.
struct ScriptPiece {
    std::string_view name;
    std::string_view text;
};

/// Writes \p text with its pieces in place into \p out, unless it is null, and returns its
/// length. An @NAME@ with no piece is kept as it is, for the check below to find.
template <std::size_t N>
constexpr std::size_t compose(
    std::string_view text, const std::array<ScriptPiece, N> &pieces, char *out)
{
    std::size_t length = 0;
    const auto put = [&](std::string_view part) {
        if (out) {
            std::copy(part.begin(), part.end(), out + length);
        }
        length += part.size();
    };
    for (std::string_view rest = text; !rest.empty();) {
        const auto at = rest.find('@');
        const auto end = at == std::string_view::npos ? at : rest.find('@', at + 1);
        if (end == std::string_view::npos) {
            put(rest);
            break;
        }
        put(rest.substr(0, at));
        const auto name = rest.substr(at + 1, end - at - 1);
        const auto piece = std::find_if(pieces.begin(), pieces.end(),
            [&](const ScriptPiece &each) { return each.name == name; });
        put(piece != pieces.end() ? piece->text : rest.substr(at, end - at + 1));
        rest.remove_prefix(end + 1);
    }
    return length;
}

template <const std::string_view &text, const auto &pieces> constexpr auto composed()
{
    std::array<char, compose(text, pieces, nullptr)> script{};
    compose(text, pieces, script.data());
    return script;
}

constexpr bool hasEveryPiece(const auto &script)
{
    return std::string_view(script.data(), script.size()).find('@') == std::string_view::npos;
}

constexpr std::array kClaudeEventPieces{ScriptPiece{"MINE", kMine},
    ScriptPiece{"SPOOL", "claude-spool"}, ScriptPiece{"PID_LINE", ""},
    ScriptPiece{"EVENT_FILE", "\"$tmp.json\""}};
constexpr std::array kCodexEventPieces{ScriptPiece{"MINE", kMine},
    ScriptPiece{"SPOOL", "codex-spool"}, ScriptPiece{"PID_LINE", kCodexPidLine},
    ScriptPiece{"EVENT_FILE", "\"$dir/ev-$pid-${tmp##*.}.json\""}};
// PID_LINE: whole lines run before the folders are made; ID: the request's id, from the name of
// the temporary file in $tmp.
constexpr std::array kClaudePermissionPieces{ScriptPiece{"MINE", kMine},
    ScriptPiece{"SPOOL", "claude-spool"}, ScriptPiece{"ANSWERS", "answers"},
    ScriptPiece{"PID_LINE", ""}, ScriptPiece{"ID", "${tmp##*.}"}};
constexpr std::array kCodexPermissionPieces{ScriptPiece{"MINE", kMine},
    ScriptPiece{"SPOOL", "codex-spool"}, ScriptPiece{"ANSWERS", "codex-answers"},
    ScriptPiece{"PID_LINE", kCodexPidLine}, ScriptPiece{"ID", "\"$pid-${tmp##*.}\""}};
constexpr std::array kStatusLinePieces{ScriptPiece{"MINE", kMine}};

constexpr auto kClaudeHookText = composed<kEventScript, kClaudeEventPieces>();
constexpr auto kCodexHookText = composed<kEventScript, kCodexEventPieces>();
constexpr auto kClaudePermissionText = composed<kPermissionScript, kClaudePermissionPieces>();
constexpr auto kCodexPermissionText = composed<kPermissionScript, kCodexPermissionPieces>();
constexpr auto kStatusLineText = composed<kStatusLineScript, kStatusLinePieces>();
static_assert(hasEveryPiece(kClaudeHookText) && hasEveryPiece(kCodexHookText));
static_assert(hasEveryPiece(kClaudePermissionText) && hasEveryPiece(kCodexPermissionText));
static_assert(hasEveryPiece(kStatusLineText));

} // namespace

// Constant-initialised, so that tables in other files copy them whole whatever their order.
constinit const std::string_view HookScripts::kClaudeHook{
    kClaudeHookText.data(), kClaudeHookText.size()};
constinit const std::string_view HookScripts::kClaudePermission{
    kClaudePermissionText.data(), kClaudePermissionText.size()};
constinit const std::string_view HookScripts::kClaudeStatusLine{
    kStatusLineText.data(), kStatusLineText.size()};
constinit const std::string_view HookScripts::kCodexHook{
    kCodexHookText.data(), kCodexHookText.size()};
constinit const std::string_view HookScripts::kCodexPermission{
    kCodexPermissionText.data(), kCodexPermissionText.size()};

} // namespace brimlet
