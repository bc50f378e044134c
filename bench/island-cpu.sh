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
#   metronome        the metronome plays into a sound server of its own (pulseaudio with a null
#                    sink), started with the Start key of its tile: the closed island's metronome
#                    activity
#   metronome-open   the same with the pointer kept over the island: the open rack while the
#                    metronome's pads light
# SECONDS is the window, 20 unless given (15 for alert, whose request lasts 20 s): the kernel
# counts CPU time in hundredths of a second, and a shorter window leaves a figure near 1 % a
# tenth of itself in doubt.
# Prints the share of one core (user and system time of all the program's threads) and the
# wake-ups a second (context switches of all its threads), then the same for the main thread.
set -eu
brimlet=$1
situation=$2
default_seconds=20
[ "$situation" != alert ] || default_seconds=15
seconds=${3:-$default_seconds}
if [ "$situation" = alert ] && [ "$seconds" -gt 18 ]; then
    echo "an alert's request lasts 20 s: measure it for 18 s at the most" >&2
    exit 2
fi
centre=640

pid=""
player=""
sound=""
pulse=""
song=""
trap 'kill $pid $player $sound 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$pulse" "$song"' \
    EXIT INT TERM

# The metronome plays only while a sound server takes its clicks: a private one, so nothing is
# heard and nothing of the user's own is touched.
case $situation in
metronome | metronome-open)
    pulse=$(mktemp -d)
    cat >"$pulse/server.pa" <<EOF
load-module module-null-sink sink_name=brimlet_measure format=float32le rate=48000 channels=1
load-module module-native-protocol-unix auth-anonymous=1 socket=$pulse/native
set-default-sink brimlet_measure
EOF
    HOME=$pulse XDG_RUNTIME_DIR=$pulse XDG_CONFIG_HOME=$pulse PULSE_RUNTIME_PATH=$pulse \
        PULSE_STATE_PATH=$pulse pulseaudio -n --daemonize=no --system=false --exit-idle-time=-1 \
        --use-pid-file=no --log-target=stderr -F "$pulse/server.pa" 2>"$pulse/server.log" &
    sound=$!
    export PULSE_SERVER="unix:$pulse/native"
    tries=0
    until pactl info >/dev/null 2>&1; do
        tries=$((tries + 1))
        [ $tries -le 100 ] || { echo "pulseaudio did not start" >&2; exit 1; }
        sleep 0.05
    done
    ;;
esac

"$brimlet" >/dev/null 2>&1 &
pid=$!
support="$XDG_DATA_HOME/Brimlet"
tries=0
until [ -f "$support/heartbeat" ]; do
    tries=$((tries + 1))
    [ $tries -le 200 ] || { echo "the program did not start" >&2; exit 1; }
    sleep 0.05
done
sleep 2

# Of the whole program, or of the one thread whose task folder is given.
cpu_ticks() {
    awk '{ print $14 + $15 }' "${1:-/proc/$pid}/stat"
}
switches() {
    cat ${1:-/proc/$pid/task/*}/status | awk '/ctxt_switches/ { sum += $2 } END { print sum }'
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
    # Held, as the waiting script holds it, until this script ends: the request is shown only
    # while someone waits for it.
    exec 9<"$support/claude-spool/tmp.measure"
    flock -s -n 9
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
metronome | metronome-open)
    # The tile sits at the right of the default rack's first page, its Start key bottom right.
    move_pointer $centre 5
    sleep 1.5
    xdotool mousemove $((centre + 336)) 140 click 1
    sleep 0.5
    pactl list short sink-inputs | grep -q . || { echo "the metronome did not start" >&2; exit 1; }
    if [ "$situation" = metronome ]; then
        move_pointer $centre 600
    else
        move_pointer $centre 110 # between the music tile's cover and its key
    fi
    sleep 2
    ;;
*)
    echo "unknown situation: $situation" >&2
    exit 2
    ;;
esac

main_thread=/proc/$pid/task/$pid
ticks_before=$(cpu_ticks)
switches_before=$(switches)
main_ticks_before=$(cpu_ticks $main_thread)
main_switches_before=$(switches $main_thread)
if [ "$situation" = hover ]; then
    hover_cycles &
    mover=$!
fi
sleep "$seconds"
ticks_after=$(cpu_ticks)
switches_after=$(switches)
main_ticks_after=$(cpu_ticks $main_thread)
main_switches_after=$(switches $main_thread)
[ -z "${mover:-}" ] || kill $mover 2>/dev/null || true

hertz=$(getconf CLK_TCK)
awk -v t=$((ticks_after - ticks_before)) -v s=$((switches_after - switches_before)) \
    -v hz="$hertz" -v secs="$seconds" -v what="$situation" \
    'BEGIN { printf "%s: %.1f %% of one core, %.0f wake-ups/s\n", what, 100 * t / hz / secs, s / secs }'
# The main thread alone draws the island; the others wait on X, D-Bus and the sound server.
awk -v t=$((main_ticks_after - main_ticks_before)) \
    -v s=$((main_switches_after - main_switches_before)) -v hz="$hertz" -v secs="$seconds" \
    'BEGIN { printf "  main thread: %.1f %% of one core, %.0f wake-ups/s\n", 100 * t / hz / secs, s / secs }'
