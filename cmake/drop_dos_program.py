#!/usr/bin/env python3
"""Drops the DOS program that the linker puts before a PE image's headers, in place.

The linker's DOS program (128 bytes with its header) pushes the headers of a launcher with
four sections 24 bytes past one 512-byte file block; without it they fit in one, and every
section's data moves 512 bytes closer to the file's start. The 64-byte DOS header stays, its
e_lfanew pointing at the PE headers right after it. Only file offsets change: addresses,
sizes and the sections' order stay as the linker made them. A layout whose headers would not
fit in fewer blocks is left as it is.
"""
import struct
import sys

from page_align_resources import raw_pointer, save, section_headers

DOS_HEADER = 64
PE_POINTER = 0x3C  # e_lfanew within the DOS header
FILE_ALIGNMENT = 36  # within the optional header
SIZE_OF_HEADERS = 60  # within the optional header
DEBUG_DIRECTORY = 6  # its entries hold file offsets, which would move


def drop(path):
    image = bytearray(open(path, "rb").read())
    headers = section_headers(image)
    pe = struct.unpack_from("<I", image, PE_POINTER)[0]
    optional = pe + 24
    if struct.unpack_from("<II", image, optional + 96 + 8 * DEBUG_DIRECTORY) != (0, 0):
        raise ValueError("a debug directory would be left pointing at old offsets")
    alignment = struct.unpack_from("<I", image, optional + FILE_ALIGNMENT)[0]
    old_size = struct.unpack_from("<I", image, optional + SIZE_OF_HEADERS)[0]
    end = headers[-1] + 40 - (pe - DOS_HEADER)
    new_size = -(-end // alignment) * alignment
    saved = old_size - new_size
    if pe <= DOS_HEADER or saved <= 0:
        return
    for header in headers:
        pointer = raw_pointer(image, header)
        if pointer and pointer < old_size:
            raise ValueError("a section's data lies inside the headers")
        if pointer:
            struct.pack_into("<I", image, header + 20, pointer - saved)
    struct.pack_into("<I", image, optional + SIZE_OF_HEADERS, new_size)
    struct.pack_into("<I", image, PE_POINTER, DOS_HEADER)
    moved = image[pe:headers[-1] + 40]
    image = image[:DOS_HEADER] + moved + bytes(new_size - DOS_HEADER - len(moved)) + \
        image[old_size:]
    save(path, image)


if __name__ == "__main__":
    for argument in sys.argv[1:]:
        drop(argument)
