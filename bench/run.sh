#!/usr/bin/env bash
# Prints the performance figures in one run, each against its anchor measured alternately with it;
# `./brindel bench` builds the release preset first.
#   bench/run.sh [--json FILE] [--native-only]
# --json FILE writes every figure as a JSON array: one object per figure with ours, anchor and ratio.
# --native-only leaves out the phone build (Chromium, Firefox ESR, WebKit) and the desktop window (Xvfb).
set -euo pipefail
caller=$PWD
cd "$(dirname "$0")/.."
json=""
native_only=0
while [ $# -gt 0 ]; do
    case "$1" in
    --json) [ $# -ge 2 ] || { echo "bench: --json needs a file" >&2; exit 2; }
        case "$2" in /*) json=$2 ;; *) json=$caller/$2 ;; esac
        shift 2 ;;
    --native-only) native_only=1; shift ;;
    *) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
    esac
done
BIN=build/release/bench
[ -x "$BIN/StatesBench" ] || { echo "bench: build the release preset first (./brindel bench)" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

echo "bench: screen states, share and memory (native)..." >&2
"$BIN/StatesBench" >"$out/native.jsonl"
"$BIN/StatesBench" --memory >>"$out/native.jsonl"
"$BIN/GameBench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=json --benchmark_out="$out/game.json" --benchmark_out_format=json >/dev/null 2>&1

if [ "$native_only" = 0 ]; then
    echo "bench: desktop countdown wake-ups (Xvfb)..." >&2
    bench/desktop_wakeups.sh >>"$out/native.jsonl" || echo "bench: desktop wake-ups unavailable" >&2
    echo "bench: phone build figures (Chromium)..." >&2
    bench/web_figures.sh --native "$out/native.jsonl" --native-bin "$PWD/$BIN/StatesBench" >"$out/web.jsonl" || echo "bench: phone build figures unavailable" >&2
    echo "bench: phone build frames in Chromium, Firefox ESR and WebKit..." >&2
    bench/web_engines.sh --jsonl >>"$out/web.jsonl" || echo "bench: phone build frames per engine unavailable" >&2
fi

/usr/bin/python3 - "$out" "$json" <<'PY'
import json, os, sys
out, json_path = sys.argv[1], sys.argv[2]
figs = []
for name in ("native.jsonl", "web.jsonl"):
    p = os.path.join(out, name)
    if os.path.exists(p):
        figs += [json.loads(l) for l in open(p) if l.startswith("{")]
game = {b["run_name"]: b for b in json.load(open(os.path.join(out, "game.json")))["benchmarks"]
        if b.get("aggregate_name") == "median"}
for n, b in game.items():
    t = b["real_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[b["time_unit"]]
    figs.append({"figure": f"game: {n[3:]} (median of 5)", "ours": t, "anchor": None, "ratio": None, "unit": "ms"})

def num(v, unit=""):
    if v is None: return "-"
    if unit == "bytes": return f"{v/1000:.1f} kB"
    if unit == "ms": return f"{v:.2f} ms"
    if unit == "MiB": return f"{v:.1f} MiB"
    return f"{v:.2f}"
print(f"{'figure':<100} {'ours':>12} {'anchor':>12} {'ratio':>8}")
for f in figs:
    r = "-" if f.get("ratio") is None else f"{f['ratio']:.2f}"
    note = f"  ({f['note']})" if f.get("note") else ""
    if f.get("redrawRatio"):
        note += f"  (redraw alone {f['redraw']:.2f} ms, {f['redrawRatio']:.2f}x)"
    print(f"{f['figure']:<100} {num(f['ours'], f['unit']):>12} {num(f['anchor'], f['unit']):>12} {r:>8}{note}")

def worst(prefix, suffix):
    c = [f for f in figs if f["figure"].startswith(prefix) and f["figure"].endswith(suffix) and f.get("ratio")]
    return max(c, key=lambda f: f["ratio"]) if c else None
def one(start):
    return next((f for f in figs if f["figure"].startswith(start)), None)
print("\nGoals (ratios measured in this run)")
def goal(label, f, text, ok):
    if f is None or f.get("ratio") is None and f.get("ours") is None:
        print(f"  {label:<70} unavailable"); return
    print(f"  {label:<70} {text(f):<40} {'met' if ok(f) else 'NOT MET'}")
goal("worst state, full redraw / memset, 1080 x 2400, native (<= 5x)", worst("native full redraw", "1080x2400"),
     lambda f: f"{f['ratio']:.2f}x ({f['figure'].split(', ', 1)[1]})", lambda f: f["ratio"] <= 5)
goal("worst state, Chromium redraw + present / native (<= 1.8x)", worst("Chromium full redraw", "1080x2400"),
     lambda f: f"{f['ratio']:.2f}x ({f['figure'].split(', ', 1)[1]})", lambda f: f["ratio"] <= 1.8)
goal("share vs libpng defaults (>= 6x faster)", one("share capture + encode: times"),
     lambda f: f"{f['ratio']:.2f}x faster", lambda f: f["ratio"] >= 6)
goal("share size / libpng defaults (<= 0.9)", one("share file size"), lambda f: f"{f['ratio']:.3f}", lambda f: f["ratio"] <= 0.9)
goal("peak memory with a share / without (<= 1.2x)", one("headless peak memory"), lambda f: f"{f['ratio']:.2f}x", lambda f: f["ratio"] <= 1.2)
goal("first visit, bytes sent by ./brindel web (<= 190 kB)", one("first visit, bytes"),
     lambda f: f"{f['ours']/1000:.1f} kB", lambda f: f["ours"] <= 190000)
goal("later visit, the page/js/wasm from the network (0)", one("later visit"), lambda f: f"{f['ours']}", lambda f: f["ours"] == 0)
goal('first frame, "Fast 3G" + 4x CPU, cold (<= 2.0 s)', one('cold load to first frame, "Fast 3G"'),
     lambda f: f"{f['ours']/1000:.2f} s", lambda f: f["ours"] <= 2000)
goal("load to first frame / minimal emscripten page (<= 1.25x)", one("cold load to first frame /"),
     lambda f: f"{f['ratio']:.2f}x", lambda f: f["ratio"] <= 1.25)
goal("WebKit full frame at 3x / Chromium's, redraw + copy (<= 1.3x)", one("goal: WebKit full frame"),
     lambda f: f"{f['ratio']:.2f}x", lambda f: f["ratio"] <= 1.3)
goal("worst countdown second's copy / full copy, 3 engines, 1x and 3x (< 0.1)", worst("goal: ", "(< 0.1)"),
     lambda f: f"{f['ratio']:.3f} ({f['figure'].split(': ', 1)[1].split(' countdown')[0]})", lambda f: f["ratio"] < 0.1)
for who in ("desktop", "phone build"):
    goal(f"{who} wake-ups a second during a countdown (<= 3)", one(f"{who} main-loop wake-ups"),
         lambda f: f"{f['ours']:.1f}/s", lambda f: f["ours"] <= 3)
if json_path:
    with open(json_path, "w") as fh:
        json.dump(figs, fh, indent=1, ensure_ascii=False)
    print(f"\nwrote {len(figs)} figures to {json_path}")
PY

if [ "$native_only" = 0 ]; then
    echo
    echo "Other figures"
    if [ -x bench/desktop_start.sh ]; then bench/desktop_start.sh || echo "desktop start-up figure unavailable" >&2; fi
    if [ -x bench/web_bench.sh ]; then bench/web_bench.sh || echo "phone build figures unavailable" >&2; fi
fi
