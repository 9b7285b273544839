#!/bin/sh
# Builds the save reader's fuzz target with clang in its own build directory and runs it for SECONDS.
# usage: tests/fuzz/run.sh [SECONDS=60] [extra libFuzzer options...]
# The build directory is build/fuzz under the project (BRINDEL_FUZZ_BUILD overrides). New inputs go to
# its corpus/ folder; the seed corpus in the tree is only read. A crash leaves its input there and fails.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
seconds=${1:-60}
[ $# -gt 0 ] && shift
build=${BRINDEL_FUZZ_BUILD:-$here/../../build/fuzz}

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
mkdir -p "$build/corpus" "$build/artifacts"
"$build/SaveReaderFuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
    -dict="$here/save.dict" -artifact_prefix="$build/artifacts/" -print_final_stats=1 "$@" \
    "$build/corpus" "$here/corpus"
