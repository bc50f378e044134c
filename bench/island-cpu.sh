#!/bin/sh
# The running program's CPU use and wake-ups in one situation, measured from /proc over a fixed
# window, on the private X server of tests/x11/run-under-xvfb:
#
#   tests/x11/run-under-xvfb dbus-run-session -- bench/island-cpu.sh BRIMLET SITUATION [SECONDS]
#
# BRIMLET is the program (a release build: build-bench/src/app/brimlet). SITUATION is one of
#   idle     the closed island with nothing to show
#   hover    the pointer opens the island and leaves again, a whole cycle every two seconds
#   alert    an approval request waits in the island for an answer
#   music    mpv plays a tone on the session bus: the closed island's music activity
# Prints the share of one core (user and system time of all the program's threads) and the
# wake-ups a second (context switches of all its threads).
set -eu
brimlet=$1
situation=$2
seconds=${3:-10}
centre=640

"$brimlet" >/dev/null 2>&1 &
pid=$!
player=""
trap 'kill $pid $player 2>/dev/null || true; wait 2>/dev/null || true' EXIT INT TERM
support="$XDG_DATA_HOME/Brimlet"
tries=0
until [ -f "$support/heartbeat" ]; do
    tries=$((tries + 1))
    [ $tries -le 200 ] || { echo "the program did not start" >&2; exit 1; }
    sleep 0.05
done
sleep 2

cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$pid/stat"
}
switches() {
    cat /proc/$pid/task/*/status | awk '/ctxt_switches/ { sum += $2 } END { print sum }'
}

# A warp alone moves no device: a nudge to and fro makes the motion the program listens for.
move_pointer() {
    xdotool mousemove "$1" "$2" mousemove_relative -- 1 0 mousemove_relative -- -1 0
}

hover_cycles() {
    end=$(($(date +%s) + seconds + 1))
    while [ "$(date +%s)" -lt $end ]; do
        move_pointer $centre 5
        sleep 1
        move_pointer $centre 600
        sleep 1
    done
}

case $situation in
idle) ;;
hover) move_pointer $centre 600 ;;
alert)
    mkdir -p "$support/claude-spool"
    printf '%s' '{"session_id":"s-measure","cwd":"/home/ann/proj","hook_event_name":"PermissionRequest","tool_name":"Bash","tool_input":{"command":"make -j3 all"}}' \
        >"$support/claude-spool/tmp.measure"
    mv "$support/claude-spool/tmp.measure" "$support/claude-spool/perm-measure.json"
    # A request lasts 20 s: measure well inside it, after the island has dropped down.
    sleep 1
    ;;
music)
    song=$(mktemp --suffix=.flac)
    sox -n -r 8000 -c 1 --comment "TITLE=Test Tone" "$song" synth 60 sine 440
    mpv --no-config --script=/usr/lib/mpv-mpris/mpris.so --ao=null --no-video \
        --loop-file=inf "$song" >/dev/null 2>&1 &
    player=$!
    sleep 3
    ;;
*)
    echo "unknown situation: $situation" >&2
    exit 2
    ;;
esac

ticks_before=$(cpu_ticks)
switches_before=$(switches)
if [ "$situation" = hover ]; then
    hover_cycles &
    mover=$!
fi
sleep "$seconds"
ticks_after=$(cpu_ticks)
switches_after=$(switches)
[ -z "${mover:-}" ] || kill $mover 2>/dev/null || true

hertz=$(getconf CLK_TCK)
awk -v t=$((ticks_after - ticks_before)) -v s=$((switches_after - switches_before)) \
    -v hz="$hertz" -v secs="$seconds" -v what="$situation" \
    'BEGIN { printf "%s: %.1f %% of one core, %.0f wake-ups/s\n", what, 100 * t / hz / secs, s / secs }'
