#!/usr/bin/env python3
"""Screenshot tools for the desktop test, standard library only.

  shots.py topng SHOT.xwd OUT.png              an X window dump as PNG (to look at)
  shots.py compare SHOT.xwd EXPECTED.png OUT.png
      exit 0 when the window shows the expected picture, within a small tolerance;
      otherwise writes what the window showed to OUT.png and exits 1.
"""
import struct
import sys
import zlib


def read_xwd(path):
    """Returns (width, height, rgb bytes) of a ZPixmap dump of a TrueColor window."""
    data = open(path, "rb").read()
    (header_size, _version, pixmap_format, _depth, width, height, _xoffset, byte_order, _bitmap_unit,
     _bit_order, _pad, bits_per_pixel, bytes_per_line, _visual_class, red_mask, green_mask, blue_mask,
     _bits_per_rgb, _colormap_entries, ncolors) = struct.unpack(">20I", data[:80])
    if pixmap_format != 2 or bits_per_pixel not in (24, 32):
        raise SystemExit(f"{path}: unsupported dump (format {pixmap_format}, {bits_per_pixel} bits)")
    pixels = header_size + ncolors * 12
    step = bits_per_pixel // 8
    order = "little" if byte_order == 0 else "big"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    rgb = bytearray(width * height * 3)
    if step == 4 and order == "little" and (red_mask, green_mask, blue_mask) == (0xFF0000, 0xFF00, 0xFF):
        # The usual 24-bit TrueColor dump: bytes b, g, r, x; take the channels by slicing.
        rows = b"".join(data[pixels + y * bytes_per_line: pixels + y * bytes_per_line + width * 4]
                        for y in range(height))
        rgb[0::3], rgb[1::3], rgb[2::3] = rows[2::4], rows[1::4], rows[0::4]
        return width, height, bytes(rgb)
    shifts = [(m, shift(m)) for m in (red_mask, green_mask, blue_mask)]
    o = 0
    for y in range(height):
        row = data[pixels + y * bytes_per_line: pixels + y * bytes_per_line + width * step]
        for x in range(0, width * step, step):
            v = int.from_bytes(row[x:x + step], order)
            for m, s in shifts:
                rgb[o] = (v & m) >> s
                o += 1
    return width, height, bytes(rgb)


def read_png(path):
    """Returns (width, height, rgb bytes) of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour, _c, _f, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise SystemExit(f"{path}: only 8-bit RGB/RGBA, not interlaced")
            bpp = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * bpp
    prev = bytearray(stride)
    rgb = bytearray()
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if bpp == 3:
            rgb += line
        else:
            for i in range(0, stride, 4):
                rgb += line[i:i + 3]
    return width, height, bytes(rgb)


def write_png(path, width, height, rgb):
    raw = b"".join(b"\0" + rgb[y * width * 3:(y + 1) * width * 3] for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def compare(shot, expected, out):
    w, h, got = read_xwd(shot)
    ew, eh, want = read_png(expected)
    if (w, h) != (ew, eh):
        write_png(out, w, h, got)
        print(f"window is {w}x{h}, expected picture is {ew}x{eh}; window written to {out}")
        return 1
    # Same software renderer on both sides: only a GPU's rounding may differ, and only slightly.
    allowed = w * h // 1000
    worst, off = 0, 0
    if got != want:
        for i in range(0, len(got), 3):
            d = max(abs(got[i] - want[i]), abs(got[i + 1] - want[i + 1]), abs(got[i + 2] - want[i + 2]))
            worst = max(worst, d)
            if d > 2:
                off += 1
                if off > allowed:
                    break
    if off > allowed:
        write_png(out, w, h, got)
        print(f"more than {allowed} of {w * h} pixels differ (worst by {worst} so far); window written to {out}")
        return 1
    print(f"window matches the expected picture ({off} pixels off, worst by {worst})")
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "topng":
        w, h, rgb = read_xwd(argv[2])
        write_png(argv[3], w, h, rgb)
        return 0
    if len(argv) == 5 and argv[1] == "compare":
        return compare(argv[2], argv[3], argv[4])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
