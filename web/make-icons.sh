#!/usr/bin/env bash
# Redraws web/icons/*.png with the game's own renderer: builds the native render library in a scratch
# directory, compiles web/make-icons.cpp against it and runs it, then recompresses the files with
# zopflipng (lossless, a fifth smaller: the browser fetches them on a first visit). The PNGs are
# committed; run this after changing the icon or the font.
set -euo pipefail
cd "$(dirname "$(readlink -f "$0")")/.."
work=${TMPDIR:-/tmp}/brindel-icons
cmake -S . -B "$work" -DCMAKE_BUILD_TYPE=Release -DBRINDEL_TESTS=OFF >/dev/null
cmake --build "$work" -j "$(nproc 2>/dev/null || echo 2)" --target brindel_render >/dev/null
c++ -std=c++20 -O2 -I. web/make-icons.cpp "$work/libbrindel_render.a" "$work/libbrindel_assets.a" \
    "$work/libbrindel_base.a" $(pkg-config --libs libdeflate zlib) -pthread -o "$work/make-icons"
mkdir -p web/icons
"$work/make-icons" web/icons
command -v zopflipng >/dev/null || { echo "make-icons: zopflipng not found: apt-get install zopfli" >&2; exit 1; }
for f in web/icons/*.png; do zopflipng -y -m "$f" "$f" >/dev/null; done
