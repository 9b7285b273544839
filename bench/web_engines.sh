#!/usr/bin/env bash
# Frames of the phone build in Chromium, Firefox ESR and WebKit (bench/web_engines.mjs), on an Xvfb display
# of their own: WebKit's MiniBrowser needs one, and Firefox offers WebGL only with one. Builds the "web"
# preset first; the browsers come from Debian (tests/e2e/run.sh installs them), the drivers from the
# lockfile.
#   bench/web_engines.sh [--jsonl] [--engines chromium,firefox,webkit]
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
if ! [ -f node_modules/playwright-core/package.json ] || ! [ -f node_modules/puppeteer-core/package.json ] ||
    ! [ -f node_modules/webdriverio/package.json ]; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund >&2
fi
web/serve.sh --build-only >/dev/null
command -v Xvfb >/dev/null || { echo "web engines: Xvfb is missing (apt-get install xvfb)" >&2; exit 1; }
tmp=$(mktemp -d)
# Tall enough for a 1341 x 2904 page and MiniBrowser's own bars.
Xvfb -displayfd 3 -screen 0 1800x3400x24 -nolisten tcp 3>"$tmp/display" 2>"$tmp/xvfb.log" &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do [ -s "$tmp/display" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || { echo "web engines: Xvfb did not start:" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
DISPLAY=:$(head -n1 "$tmp/display") node bench/web_engines.mjs "$@"
