#!/usr/bin/env bash
# Builds the phone build (the "web" preset, Debian's emscripten) and serves it, or writes it out.
#   web/serve.sh [--port N] [--host ADDR]  build, then serve on 127.0.0.1:8080 (or the port and address given)
#   web/serve.sh --dist DIR                build, then copy the static files, ready to host anywhere, to DIR
#   web/serve.sh --build-only              build only (tests and benchmarks)
set -euo pipefail
CALLER=$PWD
cd "$(dirname "$(readlink -f "$0")")/.."

port=8080
host=127.0.0.1
dist=""
build_only=0
usage() {
    sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//' >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case "$1" in
    --port) [ $# -ge 2 ] && [[ $2 =~ ^[0-9]+$ ]] || usage; port=$2; shift 2 ;;
    --host) [ $# -ge 2 ] || usage; host=$2; shift 2 ;;
    --dist) # relative to the caller's folder, not the repository
        [ $# -ge 2 ] && [ -n "$2" ] || usage
        case "$2" in /*) dist=$2 ;; *) dist=$CALLER/$2 ;; esac
        shift 2 ;;
    --build-only) build_only=1; shift ;;
    -h | --help) sed -n '2,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "serve.sh: unknown option $1" >&2; usage ;;
    esac
done

for tool in em++ node cmake; do
    command -v "$tool" >/dev/null || { echo "serve.sh: $tool is missing (apt-get install emscripten nodejs cmake)" >&2; exit 1; }
done

if [ ! -f build/web/CMakeCache.txt ]; then
    cmake --preset web >/dev/null
fi
cmake --build --preset web -j "$(nproc 2>/dev/null || echo 2)" --target brindel-web-dist >&2
out=build/web/dist

if [ -n "$dist" ]; then
    mkdir -p "$dist"
    cp -R "$out"/. "$dist"/
    echo "Brindel's phone build is in $dist: serve that folder over https."
    exit 0
fi
[ "$build_only" = 1 ] && exit 0

if [ "$host" = 127.0.0.1 ]; then
    echo "This computer only. For a phone on the same network: --host 0.0.0.0 (over plain http the phone" \
         "skips the offline cache, sharing and the wake lock; host the --dist folder over https for those)." >&2
fi
exec node web/server.mjs --root "$out" --port "$port" --host "$host"
