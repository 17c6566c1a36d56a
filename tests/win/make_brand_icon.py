#!/usr/bin/env python3
"""Writes a product's .ico for the branding tests: 16 x 16 in 32 bits, 32 x 32 in 256 colours
(both bitmaps) and 256 x 256 as a PNG, each a different plain colour."""
import struct
import sys
import zlib


def bitmap_32(size, rgb):
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixel = bytes((rgb[2], rgb[1], rgb[0], 255))
    mask = b"\0" * ((size + 31) // 32 * 4) * size
    return header + pixel * size * size + mask


def bitmap_8(size, rgb):
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 8, 0, 0, 0, 0, 256, 0)
    palette = bytes((rgb[2], rgb[1], rgb[0], 0)) + b"\0" * 4 * 255
    mask = b"\0" * ((size + 31) // 32 * 4) * size
    return header + palette + b"\0" * size * size + mask


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))


def png(size, rgb):
    row = b"\0" + bytes((*rgb, 255)) * size
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * size)) + chunk(b"IEND", b""))


def main(path):
    images = [(16, 0, 32, bitmap_32(16, (200, 30, 30))), (32, 0, 8, bitmap_8(32, (30, 160, 30))),
              (256, 0, 32, png(256, (30, 30, 200)))]
    offset = 6 + 16 * len(images)
    out = struct.pack("<HHH", 0, 1, len(images))
    for size, colours, bits, data in images:
        out += struct.pack("<BBBBHHII", size % 256, size % 256, colours, 0, 1, bits, len(data), offset)
        offset += len(data)
    out += b"".join(data for *_, data in images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1])
