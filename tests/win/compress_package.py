#!/usr/bin/env python3
"""Writes a compressed payload container (header, then one raw LZMA1 stream) of the entries
given, streamed, so that a payload past 2 GiB needs no memory of its size.

Usage: compress_package.py OUT [--dictionary BYTES] [--x86] [--preset N] NAME=SOURCE...
SOURCE is a file's path, or zeros:SIZE or pattern:SIZE (bytes counting through 0..250).
"""
import argparse
import lzma
import os
import struct
import zlib

PIECE = 1 << 22


def pieces(source):
    kind, _, size = source.partition(":")
    if kind in ("zeros", "pattern") and size.isdigit():
        size = int(size)
        block = bytes(PIECE) if kind == "zeros" else bytes(i % 251 for i in range(251 * 16384))
        step = len(block) if kind == "zeros" else 251 * 16384
        while size:
            part = min(size, step)
            yield block[:part]
            size -= part
        return
    with open(source, "rb") as f:
        while True:
            part = f.read(PIECE)
            if not part:
                return
            yield part


def source_size(source):
    kind, _, size = source.partition(":")
    if kind in ("zeros", "pattern") and size.isdigit():
        return int(size)
    return os.path.getsize(source)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--dictionary", type=int, default=1 << 20)
    parser.add_argument("--x86", action="store_true")
    parser.add_argument("--preset", type=int, default=6)
    parser.add_argument("entries", nargs="+")
    args = parser.parse_args()
    entries = [e.partition("=")[::2] for e in args.entries]
    total = 4 + sum(4 + len(n.encode()) + 1 + source_size(s) for n, s in entries)
    dictionary = max(4096, min(args.dictionary, total))
    filters = [{"id": lzma.FILTER_X86}] if args.x86 else []
    filters.append({"id": lzma.FILTER_LZMA1, "preset": args.preset, "dict_size": dictionary,
                    "lc": 3, "lp": 0, "pb": 2})
    compressor = lzma.LZMACompressor(format=lzma.FORMAT_RAW, filters=filters)
    crc = 0
    with open(args.out + ".new", "wb") as out:
        out.write(bytes(28))

        def feed(data):
            nonlocal crc
            crc = zlib.crc32(data, crc)
            out.write(compressor.compress(data))

        for name, source in entries:
            feed(struct.pack("<I", source_size(source)) + name.encode() + b"\0")
            for part in pieces(source):
                feed(part)
        feed(struct.pack("<I", 0))
        out.write(compressor.flush())
        out.seek(0)
        out.write(b"LPKZ" + bytes([1, 1 if args.x86 else 0, 3, 0, 2, 0, 0, 0]) +
                  struct.pack("<IQI", dictionary, total, crc))
    os.replace(args.out + ".new", args.out)


main()
