#!/usr/bin/env python3
"""Writes the launcher's icon (res/mainframe.ico): one 32 x 32 image in 16 colours, from the map below."""
import struct
import sys
from pathlib import Path

# The 16 colours of the classic system palette, as (red, green, blue).
PALETTE = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]

# One letter per pixel: its palette index; '.' is transparent.
KEY = {'k': 0, 'm': 1, 'g': 2, 'o': 3, 's': 7, 'a': 8, 'l': 10, 'y': 11, 'w': 15}

# A package box with a green arrow going into it, top row first.
PIXELS = [
    "...........kkkkkkkkkk...........",
    "...........kllggggggk...........",
    "...........kllggggggk...........",
    "...........kllggggggk...........",
    "...........kllggggggk...........",
    "...........kllggggggk...........",
    "...........kllggggggk...........",
    "...........kllggggggk...........",
    "...........kllggggggk...........",
    "...........kllggggggk...........",
    ".....kkkkkkkggggggggkkkkkkk.....",
    ".....kkllggggggggggggggggkk.....",
    "....kyykllggggggggggggggkyyk....",
    "...kyyyykllggggggggggggkyyyyk...",
    "..kyyyyyykllggggggggggkyyyyyyk..",
    ".kyyyyyyyykllggggggggkyyyyyyyyk.",
    ".kkkkkkkkkkkllggggggkkkkkkkkkkk.",
    ".kmmmmmmmmmmkllggggkmmmmmmmmmmk.",
    ".koooooooooookllggkoooommmmmmmk.",
    ".kooooooooooookllkooooommmmmmmk.",
    ".koooooooooooookkoooooommmmmmmk.",
    ".kooooooooooooooooooooommmmmmmk.",
    ".kooooooooooooooooooooommmmmmmk.",
    ".kooooooooooooooooooooomkkkkkmk.",
    ".kooooooooooooooooooooomkwwwkmk.",
    ".kooooooooooooooooooooomkaaakmk.",
    ".kooooooooooooooooooooomkwwwkmk.",
    ".kooooooooooooooooooooomkkkkkmk.",
    ".kooooooooooooooooooooommmmmmmk.",
    ".kooooooooooooooooooooommmmmmmk.",
    ".kkkkkkkkkkkkkkkkkkkkkkkkkkkkkk.",
    "................................",
]

SIZE = 32


def check_map():
    if len(PIXELS) != SIZE or any(len(row) != SIZE for row in PIXELS):
        sys.exit("make_icon: the pixel map must be 32 rows of 32 letters")
    unknown = {ch for row in PIXELS for ch in row} - set(KEY) - {'.'}
    if unknown:
        sys.exit(f"make_icon: letters without a colour: {''.join(sorted(unknown))}")


def colour_rows():
    # Bottom row first, two pixels a byte, high nibble left; transparent pixels are black.
    out = b''
    for row in reversed(PIXELS):
        nibbles = [KEY.get(ch, 0) for ch in row]
        out += bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, SIZE, 2))
    return out


def mask_rows():
    # Bottom row first, one bit a pixel, set where the pixel is transparent; rows are 4 bytes.
    out = b''
    for row in reversed(PIXELS):
        bits = 0
        for ch in row:
            bits = (bits << 1) | (ch == '.')
        out += bits.to_bytes(SIZE // 8, 'big')
    return out


def image():
    pixels = colour_rows() + mask_rows()
    # The header's height counts the colour and mask images together.
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, 2 * SIZE, 1, 4, 0, len(pixels), 0, 0, 16, 0)
    palette = b''.join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
    return header + palette + pixels


def icon_file():
    body = image()
    directory = struct.pack('<HHH', 0, 1, 1)
    entry = struct.pack('<BBBBHHII', SIZE, SIZE, 16, 0, 1, 4, len(body), 6 + 16)
    return directory + entry + body


def main():
    check_map()
    default = Path(__file__).resolve().parents[2] / 'res' / 'mainframe.ico'
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else default
    target.write_bytes(icon_file())
    print(f"{target}: {target.stat().st_size} bytes")


if __name__ == '__main__':
    main()
