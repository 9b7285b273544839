#!/usr/bin/env bash
# Prints the performance figures in one run; `./brindel bench` builds the release preset first.
set -euo pipefail
cd "$(dirname "$0")/.."
BIN=build/release/bench
[ -x "$BIN/ScreenBench" ] || { echo "bench: build the release preset first (./brindel bench)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for b in GameBench ScreenBench; do
    "$BIN/$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_format=json --benchmark_out="$out/$b.json" --benchmark_out_format=json >/dev/null 2>&1
done

/usr/bin/python3 - "$out" <<'PY'
import json, sys, os
d = sys.argv[1]
med = {}
for f in os.listdir(d):
    for b in json.load(open(os.path.join(d, f)))["benchmarks"]:
        if b.get("aggregate_name") == "median":
            med[b["run_name"].split("/")[0]] = b
def ms(n): return med[n]["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[med[n]["time_unit"]]
print("Game (median of 5)")
print(f"  build the pool of all packs   {ms('BM_BuildPoolOfAllPacks')*1000:8.1f} us ({int(med['BM_BuildPoolOfAllPacks']['entries'])} entries)")
print(f"  fill the catalogue            {ms('BM_FillCatalogue')*1000:8.1f} us")
print(f"  present one turn              {ms('BM_PresentOneTurn')*1e6:8.0f} ns")
s, p = ms("BM_ShareCaptureEncode"), ms("BM_LibpngDefaults")
sb, pb = med["BM_ShareCaptureEncode"]["bytes"], med["BM_LibpngDefaults"]["bytes"]
print("Share of the 1080 x 2400 end panel (goal: at least 3x faster than libpng, no larger)")
print(f"  capture + encode {s:6.1f} ms, {sb/1024:6.1f} KiB; libpng defaults {p:6.1f} ms, {pb/1024:6.1f} KiB -> {p/s:4.1f}x faster, {sb/pb:4.2f} of the size")
r, c = ms("BM_PlayScreenFullRedraw"), ms("BM_PlainClear")
print("Full redraw of the play screen at 1080 x 2400 (goal: at most 5x a plain clear)")
print(f"  redraw {r:6.2f} ms, clear {c:6.2f} ms -> {r/c:4.1f}x")
print("Idle (goal: 0 frames drawn)")
print(f"  frames drawn in 2 s of idle frames: {int(med['BM_IdleTwoSeconds']['frames_drawn'])}")
PY

if [ -x bench/desktop_start.sh ]; then bench/desktop_start.sh || echo "desktop start-up figure unavailable" >&2; fi
if [ -x bench/web_bench.sh ]; then bench/web_bench.sh || echo "phone build figures unavailable" >&2; fi
