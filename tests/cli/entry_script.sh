#!/usr/bin/env bash
# The entry script called from another folder: relative paths mean the caller's folder, help lists every
# command and option, an unknown command says so, and demo and soak keep their saves out of the caller's folder.
#   entry_script.sh ROOT HEADLESS   the headless commands, through the headless program already built
#   entry_script.sh ROOT --dist     the phone build written to a relative --dist (builds the web preset)
set -euo pipefail
ROOT=$(readlink -f "$1")
work=$(mktemp -d)
made=()
trap 'rm -rf "$work" "${made[@]}"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
cd "$work"

if [ "$2" = --dist ]; then
    mkdir caller
    (cd caller && "$ROOT/brindel" web --dist mydist >/dev/null)
    [ -f caller/mydist/index.html ] || fail "web --dist mydist did not write into the caller's folder"
    [ ! -e "$ROOT/mydist" ] || fail "web --dist mydist wrote into the repository"
    # a taken port says what to do
    node -e 'const s=require("net").createServer().listen(0,"127.0.0.1",()=>console.log(s.address().port))' >port.txt &
    holder=$!
    for _ in $(seq 50); do [ -s port.txt ] && break; sleep 0.1; done
    if "$ROOT/brindel" web --port "$(cat port.txt)" >/dev/null 2>err.txt; then
        kill "$holder"
        fail "web on a taken port exited 0"
    fi
    kill "$holder"
    grep -q -- "--port" err.txt || fail "a taken port does not point to --port: $(tail -1 err.txt)"
    echo "entry script: --dist relative to the caller; a taken port names --port"
    exit 0
fi
export BRINDEL_HEADLESS=$2

# help and unknown commands
"$ROOT/brindel" help >help.txt || fail "help exited $?"
"$ROOT/brindel" --help >help2.txt || fail "--help exited $?"
cmp -s help.txt help2.txt || fail "help and --help differ"
for word in play test script demo catalogue bench soak web help --seed --players --packs --save-dir --cache-dir \
    --log --effects --size --data-dir --games --every --draw --port --host --dist; do
    grep -qw -- "$word" help.txt || fail "help does not list $word"
done
if "$ROOT/brindel" frobnicate >out.txt 2>err.txt; then fail "an unknown command exited 0"; else rc=$?; fi
[ "$rc" = 2 ] || fail "an unknown command exited $rc, not 2"
grep -q "unknown command 'frobnicate'" err.txt || fail "an unknown command is not named: $(head -1 err.txt)"
if grep -q "set -euo" err.txt; then fail "the usage shows the script's own lines"; fi

# script, shot, --log, --effects and --save-dir relative to the caller's folder
mkdir -p caller/scripts
printf 'screen Title\nshot pictures/title.png\n' >caller/scripts/shot.txt
mkdir caller/pictures
(cd caller && "$ROOT/brindel" script scripts/shot.txt --save-dir saves --log run.log --effects effects.txt \
    >/dev/null 2>&1) || fail "script scripts/shot.txt from the caller's folder failed"
[ "$(head -c 8 caller/pictures/title.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "shot pictures/title.png is not a PNG in the caller's folder"
[ -f caller/run.log ] || fail "--log run.log not written in the caller's folder"
grep -q "Title" caller/effects.txt || fail "--effects effects.txt does not record the screen load"
[ -d caller/saves ] || fail "--save-dir saves not made in the caller's folder"

# demo and soak leave nothing where they are called, and print where their saves went
for run in "demo" "soak --games 3"; do
    rm -rf here && mkdir here
    # shellcheck disable=SC2086
    (cd here && "$ROOT/brindel" $run >../out.txt 2>../err.txt) || fail "$run failed: $(cat err.txt)"
    [ -z "$(ls -A here)" ] || fail "$run left $(ls -A here) in the caller's folder"
    dir=$(sed -n 's/^brindel: saves in //p' err.txt)
    [ -n "$dir" ] || fail "$run does not print where its saves go"
    made+=("$dir")
    [ -f "$dir/brindel.sav" ] || fail "$run printed $dir, which holds no save file"
    case "$dir" in "$ROOT"/*) fail "$run saved inside the repository" ;; esac
done
grep -q "kB at game 3 (the last); peak" out.txt || fail "soak's memory line: $(grep resident out.txt)"
echo "entry script: relative paths, help, unknown command, saves out of the caller's folder"
