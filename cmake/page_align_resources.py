#!/usr/bin/env python3
"""Moves a PE image's resource section to a page boundary of the file, in place.

Wine maps a section straight from the file only when its raw data begins at a page-aligned
file offset; any other section is read into private memory when the process starts, which
for the resource section means the whole payload. Windows maps either way. Only file
offsets change: addresses, sizes and the headers' layout stay as the linker made them.
"""
import struct
import sys

PAGE = 4096
SECTION_HEADER = 40
RAW_POINTER = 20  # PointerToRawData within a section header
SECURITY_DIRECTORY = 4  # its offset is a file offset, which would move
CHECKSUM = 64  # CheckSum within the optional header


def section_headers(image):
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    if image[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE image")
    count, optional_size = struct.unpack_from("<H12xH", image, pe + 6)
    optional = pe + 24
    directories = optional + 96  # PE32
    security = struct.unpack_from("<II", image, directories + 8 * SECURITY_DIRECTORY)
    if security != (0, 0) or struct.unpack_from("<I", image, pe + 12)[0]:
        raise ValueError("a signature or symbol table would be left pointing at old offsets")
    first = optional + optional_size
    return [first + SECTION_HEADER * i for i in range(count)]


def checksum_offset(image):
    return struct.unpack_from("<I", image, 0x3C)[0] + 24 + CHECKSUM


def image_checksum(image, field):
    """The PE checksum: 16-bit words summed with end-around carry, the field as zero, plus the
    file's length."""
    words = bytearray(image)
    words[field:field + 4] = bytes(4)
    if len(words) % 2:
        words.append(0)
    total = sum(memoryview(words).cast("H"))
    while total >> 16:
        total = (total & 0xFFFF) + (total >> 16)
    return total + len(image)


def raw_pointer(image, header):
    return struct.unpack_from("<I", image, header + RAW_POINTER)[0]


def align(path):
    image = bytearray(open(path, "rb").read())
    headers = section_headers(image)
    resources = [h for h in headers if image[h:h + 8].rstrip(b"\0") == b".rsrc"]
    if not resources:
        return
    start = raw_pointer(image, resources[0])
    padding = -start % PAGE
    if padding == 0:
        return
    for header in headers:
        pointer = raw_pointer(image, header)
        if pointer >= start:
            struct.pack_into("<I", image, header + RAW_POINTER, pointer + padding)
    image[start:start] = bytes(padding)
    save(path, image)


def save(path, image):
    """Writes the image back, its checksum recomputed when the linker had set one."""
    field = checksum_offset(image)
    if struct.unpack_from("<I", image, field)[0]:  # the linker's checksum is kept true
        struct.pack_into("<I", image, field, image_checksum(image, field))
    open(path, "wb").write(image)


if __name__ == "__main__":
    for argument in sys.argv[1:]:
        align(argument)
