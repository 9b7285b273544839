#!/usr/bin/python3
# Makes the line box that browsers read from a font hold every glyph it has, with a little room.
# A DOM text input clips its text to that box: with the font's own hhea ascent (881) the accents of
# É, È, À (up to 1065) were cut off while typing. Browsers read hhea (OS/2 usWin on Windows) unless
# USE_TYPO_METRICS is set, so hhea and usWin are raised and that flag is cleared. The OS/2 typo
# metrics keep the design's values: the game's own text renderer lays lines out with them, so canvas
# text does not move.
# Usage: FontLineBox.py IN.ttf OUT.ttf
import sys

from fontTools.ttLib import TTFont

USE_TYPO_METRICS = 1 << 7


def main(src, dst):
    font = TTFont(src)
    glyf = font["glyf"]
    top, bottom = 0, 0
    for name in font.getGlyphOrder():
        g = glyf[name]
        if g.numberOfContours == 0:
            continue
        g.recalcBounds(glyf)
        top, bottom = max(top, g.yMax), min(bottom, g.yMin)
    room = font["head"].unitsPerEm // 32  # antialiasing spills past the outline
    hhea, os2 = font["hhea"], font["OS/2"]
    hhea.ascent = max(hhea.ascent, top + room)
    hhea.descent = min(hhea.descent, bottom - room)
    os2.usWinAscent = max(os2.usWinAscent, hhea.ascent)
    os2.usWinDescent = max(os2.usWinDescent, -hhea.descent)
    os2.fsSelection &= ~USE_TYPO_METRICS
    font.save(dst)


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit("usage: FontLineBox.py IN.ttf OUT.ttf")
    main(sys.argv[1], sys.argv[2])
