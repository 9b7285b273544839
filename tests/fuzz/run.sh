#!/bin/sh
# Builds the fuzz targets with clang in their own build directory and runs each for SECONDS.
# usage: tests/fuzz/run.sh [SECONDS=60] [extra libFuzzer options...]
# The build directory is build/fuzz under the project (BRINDEL_FUZZ_BUILD overrides). New inputs go to
# its corpus/ folder, a crashing input to its artifacts/ folder (and the script fails); the seed corpus
# in the tree is only read.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
build=${BRINDEL_FUZZ_BUILD:-$here/../../build/fuzz}

mkdir -p "$build"
if ! { cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo &&
       cmake --build "$build" -j "$(nproc)"; } >"$build/build.log" 2>&1; then
    cat "$build/build.log" >&2
    echo "fuzz target did not build" >&2
    exit 1
fi
# Each target for SECONDS, with its own corpus folder beside the seed corpus in the tree.
mkdir -p "$build/artifacts"
run() { # target seeds dict...
    target=$1 seeds=$2
    shift 2
    mkdir -p "$build/corpus-$target"
    echo "== $target"
    "$build/$target" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 "$@" "$build/corpus-$target" "$seeds"
}
run SaveReaderFuzz "$here/corpus" -dict="$here/save.dict" "$@"
run TextFuzz "$here/corpus-text" "$@"
# Seeds: 8 bytes choosing the session, then a save file; kept inputs all reach the pack screen.
run SessionFuzz "$here/corpus-session" -dict="$here/save.dict" "$@"
