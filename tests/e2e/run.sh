#!/usr/bin/env bash
# Browser tests of the phone build: builds the "web" preset, then plays it in the three engines players
# bring, one after the other (tests/e2e/*.test.mjs, node's test runner): Debian's Chromium, Firefox ESR
# and WebKit (WebKitWebDriver and MiniBrowser, on an Xvfb display). A null sound sink of PulseAudio, started
# and stopped here, lets every engine really play the buzzer. Prints each engine's time.
#   tests/e2e/run.sh [ENGINE...]     chromium firefox webkit by default
# Installs what is missing when run as root: Debian's packages, then the npm lockfile (npm ci).
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/../.."

engines=("$@")
[ ${#engines[@]} -gt 0 ] || engines=(chromium firefox webkit)

debs=(emscripten zopfli node-terser chromium firefox-esr webkit2gtk-driver libwebkit2gtk-4.1-0 gstreamer1.0-plugins-base
      gstreamer1.0-plugins-good pulseaudio xvfb)
need=()
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
for p in "${debs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if [ ${#need[@]} -gt 0 ]; then
    if [ "$(id -u)" = 0 ]; then
        echo "e2e: installing ${need[*]}" >&2
        export DEBIAN_FRONTEND=noninteractive
        apt-get -o DPkg::Lock::Timeout=600 update -qq >&2 || true
        apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${need[@]}" >&2
    else
        echo "e2e: missing Debian packages; run: sudo apt-get install -y ${need[*]}" >&2
        exit 1
    fi
fi
# The npm packages only drive the browsers; none is downloaded (no install scripts run). They are
# installed again only when one is missing or the lockfile changed since (webdriverio exports no
# package.json, so the files are looked for, not resolved).
npm_ok=1
for m in playwright-core puppeteer-core webdriverio; do [ -f "node_modules/$m/package.json" ] || npm_ok=0; done
[ node_modules/.package-lock.json -nt package-lock.json ] || npm_ok=0
if [ "$npm_ok" = 0 ]; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund >&2
fi

web/serve.sh --build-only

# The null sink: a PulseAudio of our own, in a folder of our own; and the display WebKit's MiniBrowser
# needs, 2 device pixels per CSS pixel as on a phone. Both are gone when this script ends.
tmp=$(mktemp -d)
pids=()
stop_services() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
    rm -rf "$tmp"
}
trap stop_services EXIT
export XDG_RUNTIME_DIR=$tmp PULSE_RUNTIME_PATH=$tmp/pulse PULSE_SERVER=unix:$tmp/pulse/native
mkdir -p "$PULSE_RUNTIME_PATH"
HOME=$tmp pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no -n \
    --load="module-native-protocol-unix socket=$tmp/pulse/native auth-anonymous=1" \
    --load="module-null-sink sink_name=brindel_null" >"$tmp/pulse.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$tmp/pulse/native" ] && break; sleep 0.1; done
if [ ! -S "$tmp/pulse/native" ]; then
    echo "e2e: the null sound sink did not start:" >&2
    cat "$tmp/pulse.log" >&2
    exit 1
fi
display=""
if [[ " ${engines[*]} " == *" webkit "* ]]; then
    Xvfb -displayfd 3 -screen 0 2000x2000x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
    pids+=($!)
    for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
    [ -s "$tmp/display" ] || { echo "e2e: Xvfb did not start:" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
    display=:$(head -n1 "$tmp/display")
fi

status=0
times=()
for engine in "${engines[@]}"; do
    start=$(date +%s)
    run=(node --test --test-concurrency=1 tests/e2e/)
    [ "$engine" = webkit ] && run=(env DISPLAY="$display" GDK_SCALE=2 "${run[@]}")
    echo "e2e: $engine" >&2
    if ! BRINDEL_ENGINE=$engine "${run[@]}" 2>&1 | tee "$tmp/$engine.log"; then
        # On a machine under load WebKit now and then traps at start-up ("Out of bounds memory access" in
        # main). The fault is WebKit's own: WebKitGTK 2.50's JavaScriptCore now and then runs the first
        # frame wrongly while it compiles the program on its background threads. That frame is the same
        # on every start and in every engine, pixel for pixel, yet tests/e2e/startups.mjs, on a build
        # linked with -sSAFE_HEAP=1 (every access checked), sees WebKit reach memory through a wild
        # pointer in the glyph rasterizer (FontFace::bitmap, from drawText in main) or draw another
        # picture in about 1 start in 15 (51 of 800), never with JSC_useConcurrentJIT=false (0 of 600),
        # never in Chromium or Firefox (0 of 400 each); valgrind and ASan find nothing natively on the
        # same start. The release build traps there about once in 1000 starts (3 of 3500). Under load its
        # web process also now and then dies: the kernel logged, at the very seconds of three such runs, a
        # segfault in Mesa's software GL (swrast_dri.so) on WebKit's Skia painting thread once and a GLib
        # fatal error (a trap in libglib) twice; WebDriver then says "page crash or hang" (browser.mjs
        # names a script cut short by it so). Those two failures, and only those, get a second run, said aloud.
        if [ "$engine" = webkit ] && grep -q -e "Out of bounds memory access" -e "page crash or hang" "$tmp/$engine.log"; then
            echo "e2e: webkit trapped or lost its page ($(grep -o -m1 -e "Out of bounds memory access" -e "page crash or hang" "$tmp/$engine.log")); running its tests once more, as for a fault of its own" >&2
            BRINDEL_ENGINE=$engine "${run[@]}" || { echo "e2e: FAILED in $engine" >&2; status=1; }
        else
            echo "e2e: FAILED in $engine" >&2
            status=1
        fi
    fi
    times+=("$engine $(($(date +%s) - start)) s")
done
echo "e2e times: ${times[*]}" >&2
exit $status
