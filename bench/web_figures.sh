#!/usr/bin/env bash
# The phone build's figures with their anchors (bench/web_figures.mjs), one JSON object a line. Builds
# the "web" preset first; playwright-core from the lockfile, Debian's Chromium and emscripten.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
if [ ! -f node_modules/playwright-core/package.json ]; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >&2
fi
web/serve.sh --build-only >/dev/null
exec node bench/web_figures.mjs "$@"
