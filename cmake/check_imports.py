#!/usr/bin/env python3
"""Fails the build of a launcher image whose sections or import tables are not as laid out.

launcher_sections.ld puts the import tables into the code section and has ld find them through
the names of its own internal sections (.idata$2 to .idata$6); nothing but this check would see
a linker that stopped doing so. Read from the image itself: no section both writable and
executable; the import directory inside the code section, which is not writable, holding one
descriptor per DLL and the null one, each naming a DLL and its name and address tables, whose
entries match and name functions inside the image; the address-table directory where the link
map's __IAT_start__ and __IAT_end__ are, holding every descriptor's address table. A rejected
image is deleted.
Usage: check_imports.py IMAGE MAP
"""
import re
import struct
import sys

from refused_image import refuse

WRITE, EXECUTE = 0x80000000, 0x20000000
IMPORT_DIRECTORY, ADDRESS_TABLE_DIRECTORY = 1, 12
DESCRIPTOR_BYTES = 20
MAP_SYMBOL = r"^\s+0x([0-9a-f]+)\s+{} = \."


class Image:
    """The sections and data directories of a PE32 image, and its bytes by RVA."""

    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        count, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        if struct.unpack_from("<H", data, optional)[0] != 0x10B:
            raise ValueError("not a PE32 image")
        self.base = struct.unpack_from("<I", data, optional + 28)[0]
        directories = struct.unpack_from("<I", data, optional + 92)[0]
        self.directories = [struct.unpack_from("<II", data, optional + 96 + 8 * i)
                            for i in range(min(directories, 16))]
        self.sections = []
        for i in range(count):
            at = optional + optional_size + 40 * i
            name = data[at:at + 8].rstrip(b"\0").decode("ascii", "replace")
            size, rva, raw_size, raw = struct.unpack_from("<IIII", data, at + 8)
            flags = struct.unpack_from("<I", data, at + 36)[0]
            self.sections.append((name, rva, max(size, raw_size), raw, raw_size, flags))

    def section_of(self, rva, size=1):
        for section in self.sections:
            if section[1] <= rva and rva + size <= section[1] + section[2]:
                return section
        return None

    def read(self, rva, size):
        section = self.section_of(rva, size)
        if not section or rva + size > section[1] + section[4]:
            raise ValueError(f"RVA 0x{rva:x} ({size} bytes) is outside the image's file data")
        at = section[3] + rva - section[1]
        return self.data[at:at + size]

    def text(self, rva):
        """The NUL-ended ASCII text at `rva`."""
        section = self.section_of(rva)
        if not section:
            raise ValueError(f"RVA 0x{rva:x} is outside the image")
        tail = self.read(rva, section[1] + section[4] - rva)
        end = tail.find(b"\0")
        if end <= 0 or not all(32 < b < 127 for b in tail[:end]):
            raise ValueError(f"RVA 0x{rva:x} holds no name")
        return tail[:end].decode("ascii")


def thunks(image, rva):
    """The entries of a name or address table at `rva`, up to its null one."""
    entries = []
    while True:
        entry = struct.unpack("<I", image.read(rva + 4 * len(entries), 4))[0]
        if not entry:
            return entries
        entries.append(entry)


def section_faults(image):
    return [f"section {name} is both writable and executable"
            for name, _, _, _, _, flags in image.sections if flags & WRITE and flags & EXECUTE]


def descriptor_faults(image, rva, iat):
    """Why the descriptor at `rva` is wrong: its name, its two tables and what they name."""
    names, _, _, dll, addresses = struct.unpack("<IIIII", image.read(rva, DESCRIPTOR_BYTES))
    dll_name = image.text(dll)
    found = []
    if not dll_name.lower().endswith(".dll"):
        found.append(f"the descriptor at 0x{rva:x} names {dll_name!r}, not a DLL")
    by_name, by_address = thunks(image, names), thunks(image, addresses)
    if not by_name or by_name != by_address:
        found.append(f"{dll_name}: its name table and address table differ or are empty")
    end = addresses + 4 * (len(by_address) + 1)
    if not (iat[0] <= addresses and end <= iat[0] + iat[1]):
        found.append(f"{dll_name}: its address table (0x{addresses:x}) lies outside the "
                     "address-table directory")
    for entry in by_name:
        if not entry & 0x80000000:
            image.text(entry + 2)  # the function's name after its hint
    return found


def import_faults(image, iat_from_map):
    rva, size = image.directories[IMPORT_DIRECTORY]
    iat = image.directories[ADDRESS_TABLE_DIRECTORY]
    found = []
    section = image.section_of(rva, size) if rva else None
    if not section or not section[5] & EXECUTE or section[5] & WRITE:
        return [f"the import directory (0x{rva:x}, {size} bytes) is not inside the read-only "
                "code section"]
    if iat != iat_from_map:
        found.append(f"the address-table directory (0x{iat[0]:x}, {iat[1]} bytes) is not the "
                     f"link map's (0x{iat_from_map[0]:x}, {iat_from_map[1]} bytes)")
    count = 0
    while image.read(rva + DESCRIPTOR_BYTES * count, DESCRIPTOR_BYTES) != bytes(DESCRIPTOR_BYTES):
        found += descriptor_faults(image, rva + DESCRIPTOR_BYTES * count, iat)
        count += 1
    if size != DESCRIPTOR_BYTES * (count + 1):
        found.append(f"the import directory's size {size} is not that of its {count} "
                     "descriptors and the null one")
    return found


def address_table_in_map(link_map, base):
    start = re.search(MAP_SYMBOL.format("__IAT_start__"), link_map, re.M)
    end = re.search(MAP_SYMBOL.format("__IAT_end__"), link_map, re.M)
    if not start or not end:
        raise ValueError("its link map shows no __IAT_start__ and __IAT_end__")
    start, end = int(start.group(1), 16), int(end.group(1), 16)
    return (start - base, end - start)


def faults(data, link_map):
    try:
        image = Image(data)
        return section_faults(image) + import_faults(image, address_table_in_map(link_map,
                                                                                 image.base))
    except (ValueError, struct.error) as error:
        return [str(error)]


def main(image_path, map_path):
    with open(image_path, "rb") as f:
        data = f.read()
    with open(map_path) as f:
        found = faults(data, f.read())
    return refuse(image_path, found, "its sections or import tables are not as "
                  "cmake/launcher_sections.ld lays them out")


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
