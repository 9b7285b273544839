#!/usr/bin/env bash
# Redraws web/icons/*.png with the game's own renderer: builds the native render library in a scratch
# directory, compiles web/make-icons.cpp against it and runs it. The PNGs are committed; run this after
# changing the icon or the font.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
work=${TMPDIR:-/tmp}/brindel-icons
cmake -S . -B "$work" -DCMAKE_BUILD_TYPE=Release -DBRINDEL_TESTS=OFF >/dev/null
cmake --build "$work" -j "$(nproc 2>/dev/null || echo 2)" --target brindel_render >/dev/null
c++ -std=c++20 -O2 -I. web/make-icons.cpp "$work/libbrindel_render.a" "$work/libbrindel_assets.a" \
    $(pkg-config --libs libdeflate) -o "$work/make-icons"
mkdir -p web/icons
"$work/make-icons" web/icons
