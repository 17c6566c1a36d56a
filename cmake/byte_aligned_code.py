#!/usr/bin/env python3
"""Compiles one source as the command given does, with its code sections aligned to one byte.

The assembler gives each section of a COFF object a 4-byte alignment and pads the end of a
code section with no-ops up to it; with a section per function that is one to three bytes a
function, a tenth of a kilobyte and more in the launcher, where the code needs no alignment.
Used as the compiler launcher: the command is run with -S in place of -c, every code section's
flags get the alignment digit 0 (2**0), and the assembly is then assembled by the same command.
"""
import os
import re
import subprocess
import sys

# GCC names each code section with its flags alone, as in: .section .text$name,"x"
CODE_SECTION = re.compile(r'^(\t\.section\t\.text[^,\n]*,"x)(")$', re.M)


def output_of(command):
    return command[command.index("-o") + 1]


def main():
    command = sys.argv[1:]
    if "-c" not in command or "-o" not in command:
        return subprocess.call(command)
    obj = output_of(command)
    assembly = obj + ".s"
    to_assembly = [("-S" if a == "-c" else a) for a in command]
    to_assembly[to_assembly.index("-o") + 1] = assembly
    # The target's and the assembler's own options go to the assembly step too.
    for_assembler = [a for a in command if a.startswith(("-m", "-Wa,", "--target"))]
    try:
        status = subprocess.call(to_assembly)
        if status:
            return status
        with open(assembly) as f:
            text = f.read()
        with open(assembly, "w") as f:
            f.write(CODE_SECTION.sub(r"\g<1>0\g<2>", text))
        return subprocess.call([command[0]] + for_assembler + ["-c", assembly, "-o", obj])
    finally:
        if os.path.exists(assembly):
            os.remove(assembly)


if __name__ == "__main__":
    sys.exit(main())
