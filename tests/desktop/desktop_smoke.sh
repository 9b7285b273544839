#!/usr/bin/env bash
# The desktop program in a real X server, driven by real X input (xdotool), as a player would:
#   typing  - the title screen appears with the game's icon; one click on the name field, then three
#             names each ended by Return, no click between them: the field keeps the typing focus (the
#             window must show what the headless runner draws for the same input, "3 / 8 joueurs"
#             included); Tab rings a control, Escape closes the rules; the window is resized and still
#             maps clicks, then "Quitter" ends the program. Xvfb's GL draws on the CPU, so this shows
#             the window surface;
#   renderer - the same through SDL's GL renderer and its texture, asked for by name;
#   silent  - no audio driver at all: the game starts, says so once, pauses while its window is
#             unmapped, and ends cleanly on SIGTERM;
#   link    - a friend's list of « Mes catégories » given as the program's argument is offered at start;
#   opener  - after a whole game "Partager" writes the picture and hands its file:// address to the
#             system opener (a stand-in xdg-open that writes down what it was given).
# usage: desktop_smoke.sh CASE DESKTOP HEADLESS WORKDIR   (exit 77: a needed tool is missing)
set -euo pipefail
case_name=$1 desktop=$2 headless=$3 work=$4
here=$(cd "$(dirname "$0")" && pwd)

for tool in xvfb-run xdotool xwd xprop setxkbmap python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "skipped: $tool is not installed (Debian: xvfb xdotool x11-apps x11-utils)"
        exit 77
    fi
done

if [ -z "${BRINDEL_SMOKE_IN_X:-}" ]; then
    rm -rf "$work"
    mkdir -p "$work"
    # -noreset: the server would otherwise forget the keyboard layout when its last client leaves.
    BRINDEL_SMOKE_IN_X=1 exec xvfb-run -a -s "-noreset -screen 0 1280x1600x24" "$0" "$@"
fi

log=$work/log.txt
fail() {
    echo "FAIL ($case_name): $*"
    echo "--- program log"; cat "$log" 2>/dev/null || true
    echo "--- program stderr"; tail -n 40 "$work/stderr.txt" 2>/dev/null || true
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
    exit 1
}

# Polls (at most ~20 s) until the log holds at least N lines matching PATTERN.
wait_for_log() {
    local pattern=$1 n=${2:-1} i
    for ((i = 0; i < 200; i++)); do
        [ "$(grep -c -- "$pattern" "$log" 2>/dev/null || true)" -ge "$n" ] && return 0
        kill -0 "$pid" 2>/dev/null || fail "the program ended while waiting for \"$pattern\""
        sleep 0.1
    done
    fail "no \"$pattern\" in the log"
}

# Polls until the window shows the expected picture; keeps the last grab for a failure report.
wait_for_picture() {
    local expected=$1 name=$2 i
    for ((i = 0; i < 50; i++)); do
        xwd -silent -id "$wid" >"$work/$name.xwd"
        if python3 "$here/shots.py" compare "$work/$name.xwd" "$expected" "$work/$name-actual.png" >"$work/$name.txt"; then
            cat "$work/$name.txt"
            return 0
        fi
        sleep 0.2
    done
    fail "window never showed $expected: $(cat "$work/$name.txt")"
}

# What the headless runner draws for the same input, at a given size.
expected_picture() {
    local size=$1 out=$2 lines=$3
    printf '%b\nshot %s\n' "$lines" "$out" >"$work/expect-$size.txt"
    "$headless" script "$work/expect-$size.txt" --save-dir "$work/headless-$size" --size "$size" >/dev/null ||
        fail "headless run for $size failed"
}

start_desktop() {
    # The system opener is a stand-in: it writes down what it was asked to open.
    mkdir -p "$work/bin"
    printf '#!/bin/sh\nprintf "%%s\\n" "$1" >>"%s"\n' "$work/opened.txt" >"$work/bin/xdg-open"
    chmod +x "$work/bin/xdg-open"
    # SDL's X11 and D-Bus libraries are unloaded at exit with a few allocations LSan cannot name;
    # leaks in our own code are checked by the unit tests and the headless suites.
    PATH=$work/bin:$PATH ASAN_OPTIONS=detect_leaks=0 BRINDEL_LOG=$log BRINDEL_TRACE=1 XDG_CACHE_HOME=$work/cache LANG=C.UTF-8 \
        "$desktop" --size 540x1200 --data-dir "$work/data" "$@" >"$work/stdout.txt" 2>"$work/stderr.txt" &
    pid=$!
    wid=$(timeout 20 xdotool search --sync --name '^Brindel$' | head -n 1) || fail "no window appeared"
    wait_for_log "first frame presented"
}

finish() {
    local rc=0
    for ((i = 0; i < 200; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && fail "the program did not end"
    wait "$pid" || rc=$?
    pid=
    [ "$rc" = 0 ] || fail "the program ended with status $rc"
}

# A French keyboard, as the players have: é is a key of its own, so it goes through the input method.
setxkbmap fr

case $case_name in
typing | renderer)
    names='tap playerInput\ntype Chloé\nkey return\ntype Bob\nkey return\ntype Zoé\nkey return'
    expected_picture 540x1200 "$work/title.png" "screen Title"
    expected_picture 540x1200 "$work/roster.png" "$names\nexpect nombrePlayersText 3 / 8 joueurs"
    expected_picture 540x1200 "$work/rules.png" "$names\nkey escape\ntap DisplayRules\nkey escape\nkey tab"
    expected_picture 600x1000 "$work/roster-600.png" "$names\nkey escape\ntap DisplayRules\nkey escape\nkey tab"

    if [ "$case_name" = renderer ]; then
        SDL_RENDER_DRIVER=opengl SDL_AUDIODRIVER=dummy start_desktop
        grep -q "renderer opengl" "$log" || fail "the renderer asked for was not used"
    else
        SDL_AUDIODRIVER=dummy start_desktop
        grep -q "renderer window surface" "$log" || fail "GL drawing on the CPU still presented through it"
    fi
    xprop -id "$wid" _NET_WM_ICON | grep -q "Icon (192 x 192)" || fail "the window has no 192 px icon"
    wait_for_picture "$work/title.png" title
    # The name field spans x 60..830, y 400..560 of the 1080-wide design: half that in points.
    xdotool mousemove --window "$wid" 222 240 click 1
    wait_for_log "text input on"
    for name in Chloé Bob Zoé; do
        xdotool type --delay 30 "$name"
        xdotool key Return
    done
    wait_for_picture "$work/roster.png" roster
    [ "$(grep -c "text input off" "$log")" = 0 ] || fail "Return took the typing focus away from the field"

    # Escape ends the editing; the rules open with a click and close with Escape; Tab rings the first control.
    xdotool key Escape
    wait_for_log "text input off"
    # "Règles du jeu" spans y -380..-230 from the bottom of the 2400-high design.
    xdotool mousemove --window "$wid" 270 1047 click 1
    sleep 0.3
    xdotool key Escape
    xdotool key Tab
    wait_for_picture "$work/rules.png" rules

    xdotool windowsize "$wid" 600 1000
    wait_for_picture "$work/roster-600.png" roster-600
    # "Quitter" sits at design (960, 120): (533, 67) at the new scale.
    xdotool mousemove --window "$wid" 533 67 click 1
    finish
    grep -q "audio: no sound" "$log" && fail "the dummy audio driver was reported missing"
    ;;
silent)
    SDL_AUDIODRIVER=brindel-no-such-driver start_desktop
    wait_for_log "audio: no sound"
    paused=$(grep -c "game paused" "$log" || true)
    resumed=$(grep -c "game resumed" "$log" || true)
    xdotool windowunmap "$wid"
    wait_for_log "game paused" $((paused + 1))
    xdotool windowmap "$wid"
    wait_for_log "game resumed" $((resumed + 1))
    kill -TERM "$pid"
    finish
    [ "$(grep -c "audio: no sound" "$log")" = 1 ] || fail "the missing sound was not said exactly once"
    ;;
link)
    SDL_AUDIODRIVER=dummy start_desktop 'https://example.org/brindel/#c=1.c3Vybm9tcyBkZSBKdWxpZW4'
    wait_for_log "lien de catégories : Ajouter 1 catégorie de tes amis ?"
    kill -TERM "$pid"
    finish
    ;;
opener)
    SDL_AUDIODRIVER=dummy start_desktop
    # This build sets no link address, so the title screen has no link button: the share path below
    # is what reaches the opener.

    # Two players, then every turn judged Valide until the final ranking.
    xdotool mousemove --window "$wid" 222 240 click 1
    wait_for_log "text input on"
    for name in Ann Bob; do # Return keeps the field ready for the next name
        xdotool type "$name"
        xdotool key Return
    done
    xdotool mousemove --window "$wid" 270 942 click 1  # Jouer: a press away ends the editing
    wait_for_log "text input off"
    wait_for_log "screen: Modes"
    xdotool mousemove --window "$wid" 270 1012 click 1 # the packs as they are
    wait_for_log "screen: Play"
    xdotool mousemove --window "$wid" 270 867 click 1  # C'est parti !
    for ((turn = 1; turn <= 16; turn++)); do # 8 rounds of 2 players
        wait_for_log "current player" "$turn"
        xdotool mousemove --window "$wid" 270 492 click 1  # the hidden card
        sleep 0.5 # a verdict counts once the turn has been on screen 0.4 s
        xdotool mousemove --window "$wid" 142 1077 click 1 # Valide
    done
    xdotool mousemove --window "$wid" 146 1020 click 1 # Partager
    wait_for_log "share: opened"
    wait_for_log "share: message copied"
    url=$(python3 -c 'import sys, urllib.parse; print("file://" + urllib.parse.quote(sys.argv[1]))' \
        "$work/cache/brindel/shared img.png")
    [ "$(tail -n 1 "$work/opened.txt")" = "$url" ] ||
        fail "the opener got \"$(tail -n 1 "$work/opened.txt")\", not $url"
    [ "$(head -c 4 "$work/cache/brindel/shared img.png" | od -An -c | tr -d ' ')" = '211PNG' ] ||
        fail "no PNG picture in the cache folder"
    kill -TERM "$pid"
    finish
    ;;
*)
    echo "unknown case $case_name" >&2
    exit 2
    ;;
esac
echo "ok ($case_name)"
