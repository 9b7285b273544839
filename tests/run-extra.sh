#!/usr/bin/env bash
# Tests that `./brindel test` runs after ctest: the browser tests of the phone build.
set -euo pipefail
exec "$(dirname "$(readlink -f "$0")")/e2e/run.sh" "$@"
