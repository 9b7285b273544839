#!/usr/bin/env bash
# Figures of the phone build (bench/web_bench.mjs): first-visit bytes, load to first frame, full-screen
# redraw and blit in Debian's Chromium. Builds the "web" preset first; playwright-core from the lockfile.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
if [ ! -f node_modules/playwright-core/package.json ]; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >&2
fi
web/serve.sh --build-only >/dev/null
exec node bench/web_bench.mjs "$@"
