#!/usr/bin/env python3
"""Compiles one source as the command given does, with its code sections aligned to one byte.

The assembler gives each section of a COFF object a 4-byte alignment and pads the end of a
code section with no-ops up to it; with a section per function that is one to three bytes a
function, a tenth of a kilobyte and more in the launcher, where the code needs no alignment.
Used as the compiler launcher: the command is run with -S in place of -c, every code section's
flags get the alignment digit 0 (2**0), and the assembly is then assembled by the same command.
The object is then read back: a file with code of which nothing was aligned, or a code section
left at the assembler's 4 bytes or more (a compiler whose assembly this does not know), fails
the compile and leaves no object. A member function keeps the 2 bytes that the C++ ABI asks.
Usage: byte_aligned_code.py OBJDUMP [--then LAUNCHER]... COMPILER ARGUMENT...; each --then is a
compiler launcher that was set before this one (ccache, say), which runs every step.
"""
import os
import re
import subprocess
import sys

# GCC names each code section with its flags alone, as in: .section .text$name,"x"
CODE_SECTION = re.compile(r'^(\t\.section\t\.text[^,\n]*,"x)(")$', re.M)
# objdump -h: "  3 .text$main  0000001c  00000000  00000000  0000012c  2**0", then its flags.
SECTION = re.compile(r"^\s*\d+\s+(\S+)\s+([0-9a-f]+)\s+[0-9a-f]+\s+[0-9a-f]+\s+[0-9a-f]+\s+"
                     r"2\*\*(\d+)\n\s+(.*)$", re.M)


def output_of(command):
    return command[command.index("-o") + 1]


def split_arguments(arguments):
    """OBJDUMP, the launchers to chain, and the compile command."""
    objdump, rest = arguments[0], arguments[1:]
    launchers = []
    while len(rest) >= 2 and rest[0] == "--then":
        launchers.append(rest[1])
        rest = rest[2:]
    return objdump, launchers, rest


def code_sections(objdump, obj):
    """(name, size, alignment exponent) of each code section of the object."""
    listing = subprocess.run([objdump, "-h", obj], check=True, capture_output=True,
                             text=True).stdout
    return [(m.group(1), int(m.group(2), 16), int(m.group(3)))
            for m in SECTION.finditer(listing) if "CODE" in m.group(4)]


def faults(sections, aligned):
    """Why the object is not what this script promises; empty when it is."""
    with_code = [s for s in sections if s[1]]
    found = [f"code section {name} ({size} bytes) is aligned to {2 ** exponent} bytes"
             for name, size, exponent in with_code if exponent >= 2]
    if with_code and not aligned:
        found.append("it has code, but its assembly has no code section of the form "
                     '\'\\t.section\\t.text...,"x"\' to align')
    return found


def compile_aligned(objdump, launchers, command):
    obj = output_of(command)
    assembly = obj + ".s"
    to_assembly = [("-S" if a == "-c" else a) for a in command]
    to_assembly[to_assembly.index("-o") + 1] = assembly
    # The target's and the assembler's own options go to the assembly step too.
    for_assembler = [a for a in command if a.startswith(("-m", "-Wa,", "--target"))]
    try:
        status = subprocess.call(launchers + to_assembly)
        if status:
            return status
        with open(assembly) as f:
            text, aligned = CODE_SECTION.subn(r"\g<1>0\g<2>", f.read())
        with open(assembly, "w") as f:
            f.write(text)
        status = subprocess.call(launchers + [command[0]] + for_assembler +
                                 ["-c", assembly, "-o", obj])
        if status:
            return status
        found = faults(code_sections(objdump, obj), aligned)
        for fault in found:
            print(f"byte_aligned_code.py: {obj}: {fault}", file=sys.stderr)
        if found:
            os.remove(obj)
            return 1
        return 0
    finally:
        if os.path.exists(assembly):
            os.remove(assembly)


def main():
    objdump, launchers, command = split_arguments(sys.argv[1:])
    if "-c" not in command or "-o" not in command:
        return subprocess.call(launchers + command)
    return compile_aligned(objdump, launchers, command)


if __name__ == "__main__":
    sys.exit(main())
