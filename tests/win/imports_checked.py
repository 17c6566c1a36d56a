#!/usr/bin/env python3
"""cmake/check_imports.py on the built stub passes, and on copies with one thing of its sections
or import tables moved fails, naming it, and deletes the copy.
Usage: imports_checked.py CHECKER STUB MAP
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

from refusal_checked import reported, verdict_faults


def layout(data):
    """Offsets of the data directories and the section headers, and the sections by name."""
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
    directories = pe + 24 + 96
    headers = pe + 24 + optional_size
    sections = {}
    for i in range(count):
        at = headers + 40 * i
        name = data[at:at + 8].rstrip(b"\0").decode()
        rva, raw_size, raw = struct.unpack_from("<III", data, at + 12)
        sections[name] = (at, rva, raw)
    return directories, sections


def file_offset(sections, rva):
    _, start, raw = max((s for s in sections.values() if s[1] <= rva), key=lambda s: s[1])
    return raw + rva - start


def put(data, at, value):
    struct.pack_into("<I", data, at, value)


def descriptor(data):
    """The file offset of the first import descriptor."""
    directories, sections = layout(data)
    return file_offset(sections, struct.unpack_from("<I", data, directories + 8)[0])


def damages():
    """(what, how the image is changed, what the checker must say); the map is the second."""
    def directory(index, delta_rva=0, delta_size=0):
        def change(data):
            at = layout(data)[0] + 8 * index
            rva, size = struct.unpack_from("<II", data, at)
            struct.pack_into("<II", data, at, rva + delta_rva, size + delta_size)
        return change

    def into_data(data):
        directories, sections = layout(data)
        put(data, directories + 8, sections[".data"][1])

    def writable_code(data):
        at = layout(data)[1][".text"][0] + 36
        put(data, at, struct.unpack_from("<I", data, at)[0] | 0x80000000)

    def address_table_elsewhere(data):
        at = descriptor(data)
        put(data, at + 16, struct.unpack_from("<I", data, at)[0])

    def name_outside(data):
        put(data, descriptor(data) + 12, 0x7FFFFFF0)

    return [
        ("directory in .data", into_data, "is not inside the read-only code section"),
        ("code writable", writable_code, "section .text is both writable and executable"),
        ("directory a descriptor short", directory(1, delta_size=-20),
         "the import directory's size 60 is not that of its 3 descriptors and the null one"),
        ("address tables moved", directory(12, delta_rva=4), "is not the link map's"),
        ("a DLL's address table elsewhere", address_table_elsewhere,
         "lies outside the address-table directory"),
        ("a DLL's name outside", name_outside, "RVA 0x7ffffff0 is outside the image"),
    ]


def check(checker, image, link_map):
    return subprocess.run([sys.executable, checker, image, link_map], capture_output=True,
                          text=True)


def main(checker, stub, link_map):
    failures = []
    with tempfile.TemporaryDirectory() as work:
        copy = os.path.join(work, "stub.exe")
        shutil.copy(stub, copy)
        failures += verdict_faults("the built stub", check(checker, copy, link_map), copy, None)
        empty_map = os.path.join(work, "empty.map")
        open(empty_map, "w").close()
        rows = damages() + [("a map without the address table", None,
                             "its link map shows no __IAT_start__ and __IAT_end__")]
        for what, change, expected in rows:
            data = bytearray(open(stub, "rb").read())
            if change:
                change(data)
            open(copy, "wb").write(data)
            result = check(checker, copy, link_map if change else empty_map)
            failures += verdict_faults(what, result, copy, expected)
    return reported("imports_checked.py", failures)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
