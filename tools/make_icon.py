#!/usr/bin/env python3
"""Writes resources/Quorin-Logo-Blanc.ico: the window icon's design (a dark blue
square, an orange square inside, a white square in its centre) at 16, 32, 48
and 256 pixels, as 32-bit images in one .ico file. Run once; the result is
committed."""
import struct
import sys
import zlib
from pathlib import Path

DARK = (0x1F, 0x2A, 0x44)
ORANGE = (0xFF, 0x97, 0x27)
WHITE = (0xFF, 0xFF, 0xFF)


def colour_at(x, y, size):
    # The 16-pixel design: orange from 2 to 13, white from 5 to 10, scaled.
    u = x * 16 / size
    v = y * 16 / size
    if 5 <= u < 11 and 5 <= v < 11:
        return WHITE
    if 2 <= u < 14 and 2 <= v < 14:
        return ORANGE
    return DARK


def bmp_entry(size):
    """A DIB for the .ico: header with doubled height, BGRA rows bottom-up, AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = bytearray()
    for y in range(size - 1, -1, -1):
        for x in range(size):
            r, g, b = colour_at(x, y, size)
            rows += bytes((b, g, r, 0xFF))
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)
    return header + bytes(rows) + mask


def png_entry(size):
    raw = bytearray()
    for y in range(size):
        raw.append(0)
        for x in range(size):
            raw += bytes(colour_at(x, y, size)) + b"\xff"

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")


def main():
    out = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent / "resources" / "Quorin-Logo-Blanc.ico"
    images = [(s, bmp_entry(s)) for s in (16, 32, 48)] + [(256, png_entry(256))]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, data in images:
        dim = 0 if size == 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out.write_bytes(directory + entries + b"".join(d for _, d in images))


if __name__ == "__main__":
    main()
