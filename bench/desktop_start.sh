#!/usr/bin/env bash
# Desktop figures under Xvfb:
#   1. time from launch to the first presented title frame, brindel-desktop against a bare SDL
#      window (bench/bare_sdl_window.cpp), median of RUNS runs each, and their ratio;
#   2. frames presented and CPU time used while the title screen sits with no input.
# usage: bench/desktop_start.sh [DESKTOP_BINARY]
#   default binary: a Release build made in build/bench-desktop. RUNS=15 by default.
set -euo pipefail
export LC_ALL=C # $EPOCHREALTIME with a decimal point
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-15}

if [ -z "${BRINDEL_BENCH_IN_X:-}" ]; then
    out=$root/build/bench-desktop
    mkdir -p "$out"
    desktop=${1:-}
    if [ -z "$desktop" ]; then
        cmake -S "$root" -B "$out" -DCMAKE_BUILD_TYPE=Release -DBRINDEL_TESTS=OFF >/dev/null
        cmake --build "$out" --target brindel-desktop -j"$(nproc)" >/dev/null
        desktop=$out/brindel-desktop
    fi
    bare=$out/bare_sdl_window
    # shellcheck disable=SC2046
    c++ -O2 -std=c++20 "$root/bench/bare_sdl_window.cpp" -o "$bare" $(pkg-config --cflags --libs sdl2)
    BRINDEL_BENCH_IN_X=1 exec xvfb-run -a -s "-noreset -screen 0 1280x1600x24" "$0" "$desktop" "$bare"
fi

desktop=$1 bare=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export SDL_AUDIODRIVER=dummy

first_frame() { # prints the program's "first frame: X ms" figure
    BRINDEL_LAUNCHED_AT=$EPOCHREALTIME BRINDEL_EXIT_AFTER_FIRST_FRAME=1 "$@" 2>/dev/null | sed -n 's/^first frame: //p'
}
median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# One warm-up each (disk cache, the X server's first client), then alternate so drift hits both.
first_frame "$bare" >/dev/null
first_frame "$desktop" --size 540x1200 --data-dir "$tmp/data" >/dev/null
for ((i = 0; i < runs; i++)); do
    first_frame "$bare" >>"$tmp/bare"
    first_frame "$desktop" --size 540x1200 --data-dir "$tmp/data" >>"$tmp/desktop"
done
b=$(median <"$tmp/bare")
d=$(median <"$tmp/desktop")
renderer=$(SDL_AUDIODRIVER=dummy BRINDEL_EXIT_AFTER_FIRST_FRAME=1 "$desktop" --size 540x1200 --data-dir "$tmp/data" 2>&1 >/dev/null |
    sed -n 's/.*renderer //p')
echo "launch to first presented frame, median of $runs (540x1200, renderer $renderer):"
printf '  bare SDL window:        %8.1f ms\n' "$b"
printf '  brindel-desktop title:  %8.1f ms\n' "$d"
awk -v b="$b" -v d="$d" 'BEGIN {printf "  ratio:                  %8.2f x\n", d / b}'

# Idle: the title screen with no input. Frames presented after the loop first went to sleep, and
# the CPU time the process used, over the same stretch.
BRINDEL_STATS=1 BRINDEL_LOG=$tmp/log "$desktop" --size 540x1200 --data-dir "$tmp/data" >"$tmp/stats" 2>/dev/null &
pid=$!
for ((i = 0; i < 200; i++)); do
    grep -q "first frame presented" "$tmp/log" 2>/dev/null && break
    sleep 0.05
done
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
t0=$(ticks)
s0=$EPOCHREALTIME
sleep "${IDLE_SECONDS:-2}"
t1=$(ticks)
s1=$EPOCHREALTIME
kill -TERM "$pid"
wait "$pid"
hz=$(getconf CLK_TCK)
frames=$(sed -n 's/.*after start-up: \([0-9]*\).*/\1/p' "$tmp/stats")
awk -v s="$s1" -v s0="$s0" -v f="$frames" -v c="$(((t1 - t0) * 1000 / hz))" 'BEGIN {
    printf "idle title screen for %.1f s: %d frames presented, %d ms of CPU\n", s - s0, f, c }'
echo "  ($(cat "$tmp/stats"))"
