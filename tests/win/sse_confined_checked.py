#!/usr/bin/env python3
"""cmake/check_sse_confined.py on the built stub passes, and fails, naming the fault and deleting
the copy, on a copy whose fold reaches memory by an aligned move, with a map that allows another
function, and with a map whose allowed function stops before the carry-less multiplies.
Usage: sse_confined_checked.py CHECKER OBJDUMP STUB MAP
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

from refusal_checked import reported, verdict_faults

FUNCTION = "FoldLanes"


def fold_section(link_map):
    """The map's line of the fold's section: its address and size."""
    m = re.search(r"^ \.text\$\S*" + FUNCTION + r"\S*\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s",
                  link_map, re.M)
    return int(m.group(1), 16), int(m.group(2), 16), m


def file_offset(data, address):
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    base = struct.unpack_from("<I", data, pe + 24 + 28)[0]
    for i in range(count):
        at = pe + 24 + optional_size + 40 * i
        size, rva, _, raw = struct.unpack_from("<IIII", data, at + 8)
        if rva <= address - base < rva + size:
            return raw + address - base - rva
    raise ValueError(f"0x{address:x} is in no section")


def aligned_load(objdump, stub, link_map):
    """The stub's bytes with the fold's first load from memory made movaps (0f 10 to 0f 28)."""
    start, size, _ = fold_section(link_map)
    code = subprocess.run([objdump, "-d", "--no-show-raw-insn", stub], check=True,
                          capture_output=True, text=True).stdout
    data = bytearray(open(stub, "rb").read())
    for m in re.finditer(r"^\s*([0-9a-f]+):\tmovups\s+\S*\(", code, re.M):
        address = int(m.group(1), 16)
        at = file_offset(data, address)
        if start <= address < start + size and data[at:at + 2] == b"\x0f\x10":
            data[at + 1] = 0x28
            return data
    raise ValueError("no movups from memory in the fold")


def main(checker, objdump, stub, map_path):
    link_map = open(map_path).read()
    _, size, line = fold_section(link_map)
    stops_early = link_map.replace(line.group(0), line.group(0).replace(f"0x{size:x}", "0x8", 1))
    built = open(stub, "rb").read()
    # (what, the image's bytes, its map, the function allowed, what the checker must say)
    rows = [
        ("the built stub", built, link_map, FUNCTION, None),
        ("an aligned load in the fold", aligned_load(objdump, stub, link_map), link_map,
         FUNCTION, "movaps (%"),
        ("another function allowed", built, link_map, "Crc32Update", "SSE outside Crc32Update"),
        ("the fold without its multiplies", built, stops_early, FUNCTION,
         "has no carry-less multiply"),
    ]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        copy, copied_map = os.path.join(work, "stub.exe"), os.path.join(work, "stub.map")
        for what, data, text, function, expected in rows:
            open(copy, "wb").write(data)
            open(copied_map, "w").write(text)
            result = subprocess.run([sys.executable, checker, objdump, copy, copied_map,
                                     function], capture_output=True, text=True)
            failures += verdict_faults(what, result, copy, expected)
    return reported("sse_confined_checked.py", failures)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
