#!/usr/bin/env bash
# Wake-ups of the desktop program while a countdown runs, under Xvfb: the window is driven by real X
# input from the title screen to a revealed prompt (taps placed by StatesBench --countdown-taps), then
# over 12 seconds of a 20-second countdown three counts are taken:
#   - the main loop's wake-ups, from the line the loop logs for each one (BRINDEL_STATS): a loop pass
#     is one, and a pass whose wait slept more than once (SDL woke for something it kept to itself)
#     counts each of those sleeps;
#   - every sleep of the main thread (its voluntary context switches), which also holds the waits
#     inside a present: X round trips and, with a GL driver drawing on the CPU, its worker threads;
#   - the same for every thread of the process;
# and, from the same log, the frame rate where frames are wanted (a new turn's first moments).
# Prints four JSON figure lines; the anchor is a frame loop at 60 a second.
# usage: bench/desktop_wakeups.sh   (needs the release build: ./brindel bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
desktop=$root/build/release/brindel-desktop
states=$root/build/release/bench/StatesBench
for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "desktop_wakeups: $tool is missing (apt-get install xvfb xdotool)" >&2; exit 1; }
done
[ -x "$desktop" ] && [ -x "$states" ] || { echo "desktop_wakeups: build the release preset first" >&2; exit 1; }

if [ -z "${BRINDEL_BENCH_IN_X:-}" ]; then
    BRINDEL_BENCH_IN_X=1 exec xvfb-run -a -s "-noreset -screen 0 1280x1600x24" "$0"
fi

tmp=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
"$states" --countdown-taps 540 1200 >"$tmp/taps"
where() { awk -v n="$1" '$1 == n {print $2, $3}' "$tmp/taps"; }

# The longest time to answer, so the count spans many digits (a 4 s window holds 4 or 5 wake-ups).
mkdir -p "$tmp/data"
printf '{"countdown":{"__type":"int","value":20}}' >"$tmp/data/brindel.sav"
SDL_AUDIODRIVER=dummy BRINDEL_STATS=1 BRINDEL_LOG=$tmp/log "$desktop" --size 540x1200 --data-dir "$tmp/data" >/dev/null 2>&1 &
pid=$!
wid=$(timeout 20 xdotool search --sync --name '^Brindel$' | head -n 1)
for ((i = 0; i < 200; i++)); do
    grep -q "first frame presented" "$tmp/log" 2>/dev/null && break
    sleep 0.05
done
click() { # NAME
    read -r x y < <(where "$1")
    xdotool mousemove --window "$wid" "$x" "$y" click 1
    sleep 0.6
}
click playerInput
xdotool type --delay 30 "Ana"
xdotool key Return
sleep 0.3
click playerInput
xdotool type --delay 30 "Bob"
xdotool key Return
sleep 0.3
for name in GoToMode GoToPlay CloseFirstPanel hiddenPanel; do click "$name"; done
sleep 0.8 # the reveal's animation

grep -q "timer_on : True" "$tmp/log" || { echo "desktop_wakeups: the countdown did not start" >&2; exit 1; }

# Voluntary switches of the main thread (its id is the process id), or of every thread with "all".
switches() {
    if [ "${1:-}" = all ]; then cat /proc/"$pid"/task/*/status; else cat /proc/"$pid"/task/"$pid"/status; fi 2>/dev/null |
        awk '/^voluntary_ctxt_switches/ {s += $2} END {print s}'
}
lines() { wc -l <"$tmp/log"; } # whole lines only: one being written is counted at the next look
seconds=${WAKE_SECONDS:-12}
n0=$(lines) m0=$(switches) a0=$(switches all) t0=$EPOCHREALTIME
sleep "$seconds"
n1=$(lines) m1=$(switches) a1=$(switches all) t1=$EPOCHREALTIME
grep -q "timer_on : False" "$tmp/log" && { echo "desktop_wakeups: the countdown ran out while counting" >&2; exit 1; }
w=$(sed -n "$((n0 + 1)),${n1}p" "$tmp/log" |
    awk '/^loop: woke/ { s = $0; sub(/.*sleeps: /, "", s); s += 0; w += s > 1 ? s : 1 } END { print w + 0 }')
# Full rate where frames are wanted: the runs of passes less than 40 ms apart (a new turn's first
# moments run frames before the countdown sleeps), passes a second over their whole length.
rate=$(awk '/^loop: woke at/ { t = $4; if (n && t - last < 40) { k++ } else { if (k >= 10) { f += k; d += last - first } first = t; k = 0 } last = t; n++ }
    END { if (k >= 10) { f += k; d += last - first } if (d > 0) printf "%.2f", f * 1000 / d; else print 0 }' "$tmp/log")
LC_ALL=C awk -v r="$rate" -v w="$w" -v m0="$m0" -v m1="$m1" -v a0="$a0" -v a1="$a1" -v t0="$t0" -v t1="$t1" 'BEGIN {
    d = t1 - t0; l = w / d; m = (m1 - m0) / d; a = (a1 - a0) / d
    printf "{\"figure\": \"desktop main-loop wake-ups a second during a countdown\", \"ours\": %.2f, \"anchor\": 60, \"ratio\": %.4f, \"unit\": \"per second\"}\n", l, l / 60
    printf "{\"figure\": \"desktop main thread sleeps a second during a countdown, presents included\", \"ours\": %.2f, \"anchor\": 60, \"ratio\": %.4f, \"unit\": \"per second\"}\n", m, m / 60
    printf "{\"figure\": \"desktop process wake-ups a second during a countdown, every thread\", \"ours\": %.2f, \"anchor\": 60, \"ratio\": %.4f, \"unit\": \"per second\"}\n", a, a / 60
    printf "{\"figure\": \"desktop frame loop passes a second while frames are wanted\", \"ours\": %.2f, \"anchor\": 60, \"ratio\": %.4f, \"unit\": \"per second\"}\n", r, r / 60 }'
