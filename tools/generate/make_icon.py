#!/usr/bin/env python3
"""Turns the icon's pixel map in resources/ProgramIcon.cpp into PNGs.

Usage:
  python3 tools/generate/make_icon.py resources/ProgramIcon.cpp OUTPUT.png [SIZE]
  python3 tools/generate/make_icon.py --check resources/ProgramIcon.cpp FILE.png SIZE [FILE.png SIZE ...]
  python3 tools/generate/make_icon.py --ico resources/ProgramIcon.cpp OUTPUT.ico SIZE [SIZE ...]

The C++ source is the only copy of the picture; the PNGs in resources/ are made
from it (resources/porumina.png at 32, resources/porumina-SIZE.png at the other
sizes) and --check tells whether they still match it, pixel for pixel.

SIZE (default 32) is the side in pixels. Scaling is by whole factors only,
nearest neighbour with no blending, so the pixel art stays sharp: enlarging
turns each pixel into a square block; halving keeps the lower right pixel of
each 2 x 2 block (that one keeps the outline and the mouth). A size that is no
whole multiple of 32 (48) gets the largest whole enlargement that fits,
centred on a transparent square, since 1.5 x would smear every other pixel.
Transparent pixels stay transparent.

--ico writes a Windows icon with one picture per SIZE (the Windows build's
icon, made at build time): 256 px as PNG, the smaller ones as 32-bit bitmaps
with alpha, which every Windows reads.
"""

import re
import struct
import sys
import zlib

SIZE = 32


def parse_icon(text):
    """Returns (rows, palette, transparent key) read from the C++ initialiser."""
    rows_block = re.search(r"\.Rows\s*=\s*\{(.*?)\}\s*,", text, re.S)
    palette_block = re.search(r"\.Palette\s*=\s*\{(.*)\}\s*,\s*\.TransparentKey", text, re.S)
    key = re.search(r"\.TransparentKey\s*=\s*'(.)'", text)
    if not (rows_block and palette_block and key):
        raise ValueError("cannot find .Rows, .Palette and .TransparentKey")
    rows = re.findall(r'"([^"]*)"', rows_block.group(1))
    palette = {
        c: (int(r), int(g), int(b))
        for c, r, g, b in re.findall(
            r"\{'(.)',\s*RGBColor\((\d+),\s*(\d+),\s*(\d+)\)\}", palette_block.group(1))
    }
    if len(rows) != SIZE or any(len(row) != SIZE for row in rows):
        raise ValueError(f"the icon must be {SIZE} rows of {SIZE} characters")
    for y, row in enumerate(rows):
        for x, c in enumerate(row):
            if c != key.group(1) and c not in palette:
                raise ValueError(f"pixel ({x}, {y}) uses '{c}', which is not in the palette")
    return rows, palette, key.group(1)


def png_chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def parse_size(text):
    """The side in pixels: below 32 it must divide 32; above, any even margin is centred."""
    size = int(text)
    if size <= 0 or (size < SIZE and SIZE % size != 0) or (size > SIZE and (size % SIZE) % 2 != 0):
        raise ValueError(f"cannot make a sharp {text} px icon from the {SIZE} px map")
    return size


def scaled_pixels(rows, palette, key, size):
    """Rows of RGBA bytes for the icon at size x size, nearest neighbour."""
    if size >= SIZE:
        step, offset = 1, 0
        repeat = size // SIZE
    else:
        step = SIZE // size
        offset = step - 1
        repeat = 1
    picked = [row[offset::step] for row in rows[offset::step]]
    margin = (size - len(picked) * repeat) // 2
    clear = bytes(4 * margin)
    raw_rows = [bytes(4 * size)] * margin
    for row in picked:
        line = bytearray(clear)
        for c in row:
            rgba = (0, 0, 0, 0) if c == key else palette[c] + (255,)
            line += bytes(rgba) * repeat
        line += clear
        raw_rows += [bytes(line)] * repeat
    raw_rows += [bytes(4 * size)] * margin
    return raw_rows


def write_png(path, raw_rows):
    with open(path, "wb") as f:
        f.write(png_bytes(raw_rows))


def png_bytes(raw_rows):
    size = len(raw_rows)
    raw = b"".join(b"\0" + line for line in raw_rows)  # filter type: none
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (PNG_SIGNATURE + png_chunk(b"IHDR", ihdr) + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))


def dib_bytes(raw_rows):
    """An icon's bitmap: a header of twice the height, blue-green-red-alpha rows from the bottom
    up, then the 1-bit mask (every bit 0: the alpha decides), its rows padded to 4 bytes."""
    size = len(raw_rows)
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes(b for i in range(0, len(row), 4)
                            for b in (row[i + 2], row[i + 1], row[i], row[i + 3]))
                      for row in reversed(raw_rows))
    mask_row = ((size + 31) // 32) * 4
    return header + colour + bytes(mask_row * size)


def write_ico(path, pictures):
    """pictures: (size, raw RGBA rows) pairs, written in that order."""
    images = [png_bytes(rows) if size >= 256 else dib_bytes(rows) for size, rows in pictures]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for (size, _), image in zip(pictures, images):
        side = 0 if size >= 256 else size  # 0 stands for 256
        out += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def read_png(path):
    """Rows of RGBA bytes of an 8-bit RGBA PNG without row filters, as write_png makes them."""
    with open(path, "rb") as f:
        data = f.read()
    if not data.startswith(PNG_SIGNATURE):
        raise ValueError("not a PNG file")
    at, header, idat = len(PNG_SIGNATURE), None, b""
    while at + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    if header is None or header[2:] != (8, 6, 0, 0, 0) or header[0] != header[1]:
        raise ValueError("not a square 8-bit RGBA PNG without interlacing")
    size = header[0]
    raw = zlib.decompress(idat)
    stride = 1 + size * 4
    if len(raw) != stride * size:
        raise ValueError("pixel data of the wrong length")
    rows = []
    for y in range(size):
        line = raw[y * stride:(y + 1) * stride]
        if line[0] != 0:
            raise ValueError(f"row {y} uses PNG filter {line[0]}; make it again with this tool")
        rows.append(bytes(line[1:]))
    return rows


def load_icon(source):
    with open(source, encoding="utf-8") as f:
        try:
            return parse_icon(f.read())
        except ValueError as error:
            sys.exit(f"{source}: {error}")


def check(source, pairs):
    rows, palette, key = load_icon(source)
    stale = 0
    for path, size_text in pairs:
        expected = scaled_pixels(rows, palette, key, parse_size(size_text))
        try:
            actual = read_png(path)
        except (OSError, ValueError, zlib.error) as error:
            print(f"{path}: {error}")
            stale += 1
            continue
        if actual != expected:
            print(f"{path}: differs from {source} at {size_text} px; make it again with this tool")
            stale += 1
    return 1 if stale else 0


def main():
    args = sys.argv[1:]
    try:
        if args and args[0] == "--check":
            if len(args) < 4 or len(args) % 2 != 0:
                sys.exit("usage: make_icon.py --check ProgramIcon.cpp FILE.png SIZE [FILE.png SIZE ...]")
            pairs = list(zip(args[2::2], args[3::2]))
            sys.exit(check(args[1], pairs))
        if args and args[0] == "--ico":
            if len(args) < 4:
                sys.exit("usage: make_icon.py --ico ProgramIcon.cpp OUTPUT.ico SIZE [SIZE ...]")
            sizes = [parse_size(text) for text in args[3:]]
            rows, palette, key = load_icon(args[1])
            write_ico(args[2], [(size, scaled_pixels(rows, palette, key, size)) for size in sizes])
            print(f"{args[2]}: {', '.join(str(size) for size in sizes)} px")
            return
        if len(args) not in (2, 3):
            sys.exit("usage: make_icon.py ProgramIcon.cpp OUTPUT.png [SIZE]")
        size = parse_size(args[2]) if len(args) == 3 else SIZE
    except ValueError as error:
        sys.exit(str(error))
    rows, palette, key = load_icon(args[0])
    write_png(args[1], scaled_pixels(rows, palette, key, size))
    print(f"{args[1]}: {size}x{size}, {len(palette)} colours")


if __name__ == "__main__":
    main()
