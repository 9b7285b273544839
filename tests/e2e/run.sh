#!/usr/bin/env bash
# Browser tests of the phone build: builds the "web" preset, then plays it in Debian's Chromium at a
# phone's size (tests/e2e/*.test.mjs, node's test runner, playwright-core from the lockfile). Installs
# what is missing when run as root: emscripten, node, npm, chromium (Debian), playwright-core (npm ci).
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/../.."

need=()
command -v em++ >/dev/null || need+=(emscripten)
command -v node >/dev/null || need+=(nodejs)
command -v npm >/dev/null || need+=(npm)
command -v chromium >/dev/null || command -v chromium-browser >/dev/null || need+=(chromium)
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
# playwright-core only drives the browser; it downloads none.
if [ ! -f node_modules/playwright-core/package.json ]; then
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund >&2
fi

web/serve.sh --build-only
exec node --test --test-concurrency=1 tests/e2e/
