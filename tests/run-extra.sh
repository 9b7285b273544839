#!/usr/bin/env bash
# Tests that `./brindel test` runs after ctest: the entry script on the phone build, then the browser tests.
set -euo pipefail
here=$(dirname "$(readlink -f "$0")")
"$here/cli/entry_script.sh" "$here/.." --dist
exec "$here/e2e/run.sh" "$@"
