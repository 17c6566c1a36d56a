#!/usr/bin/env python3
"""Fails the build of a launcher image whose SSE code is not confined to the one function allowed.

The launcher is built for any 32-bit x86 processor that Windows 2000 or later runs on, with a
stack aligned to 4 bytes; only the CRC-32's folding uses SSE and carry-less multiplication, behind
a target attribute, chosen at run time by CPUID, and reaches memory only by unaligned moves, so
that nothing rests on the stack's or the data's alignment. Read from the image's code and the
link map: every instruction naming
an xmm register in the code (up to the constructors' table, where the read-only data begins)
lies within FUNCTION (the sections of the map whose name contains it); each of
them that reaches memory is an unaligned move (movups, movdqu, movd, movq); and FUNCTION, where
it was linked, multiplies without carry (its target attribute kept). A rejected image is deleted.
Usage: check_sse_confined.py OBJDUMP IMAGE MAP FUNCTION
"""
import re
import subprocess
import sys

from refused_image import refuse

# objdump -d: "  402977:\tmovups (%edx),%xmm4", its bytes left out.
INSTRUCTION = re.compile(r"^ *([0-9a-f]+):\t(\S+)[ \t]*(.*)$", re.M)
UNALIGNED_MOVES = {"movups", "movdqu", "movd", "movq"}


def allowed_ranges(link_map, function):
    """[start, end) of each section of the map whose name contains `function`."""
    pattern = re.compile(r"^ \.text\$\S*" + re.escape(function) +
                         r"\S*\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s", re.M)
    return [(int(m.group(1), 16), int(m.group(1), 16) + int(m.group(2), 16))
            for m in pattern.finditer(link_map)]


def code_end(link_map):
    """Where the code ends: the read-only data after it is not disassembled."""
    m = re.search(r"^\s+0x([0-9a-f]+)\s+___CTOR_LIST__ = \.", link_map, re.M)
    return int(m.group(1), 16) if m else None


def reaches_memory(operands):
    """An operand in parentheses, or an absolute address (a number without '$')."""
    return "(" in operands or re.search(r"(^|,)0x[0-9a-f]+", operands) is not None


def faults(code, ranges, end, function):
    if end is None:
        return ["its link map shows no ___CTOR_LIST__ (where the code ends)"]
    found = []
    multiplies = False
    for m in INSTRUCTION.finditer(code):
        address, mnemonic, operands = int(m.group(1), 16), m.group(2), m.group(3)
        if address >= end:
            break
        inside = any(start <= address < end for start, end in ranges)
        multiplies |= inside and mnemonic.startswith("pclmul")
        if "%xmm" not in operands:
            continue
        if not inside:
            found.append(f"0x{address:x}: {mnemonic} {operands}: SSE outside {function}")
        elif reaches_memory(operands) and mnemonic not in UNALIGNED_MOVES:
            found.append(f"0x{address:x}: {mnemonic} {operands}: memory reached by other than "
                         "an unaligned move")
    if ranges and not multiplies:
        found.append(f"{function} has no carry-less multiply (its target attribute lost?)")
    return found


def main(objdump, image, map_path, function):
    code = subprocess.run([objdump, "-d", "--no-show-raw-insn", image], check=True,
                          capture_output=True, text=True).stdout
    with open(map_path) as f:
        link_map = f.read()
    found = faults(code, allowed_ranges(link_map, function), code_end(link_map), function)
    return refuse(image, found,
                  "it runs on processors without SSE, with a stack aligned to 4 bytes")


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
