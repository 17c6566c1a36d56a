#!/usr/bin/env python3
"""Fails the build of an executable that starts at our own entry point but needs the C runtime's.

LauncherProcessStart (src/framework/process_start.cpp) runs the constructors and WinMain and
nothing else. An image with a TLS directory (thread-local data or TLS callbacks, which the
runtime's start-up sets up), runtime pseudo-relocations (data imported from a DLL without
dllimport, which the runtime patches before main) or an import of __getmainargs (the runtime's
argument vector) would start without what it relies on. The pseudo-relocations are read from
the link map, as a stripped image no longer marks them. A rejected image is deleted, so that
the next build links it again instead of taking it as done.
Usage: check_own_start.py OBJDUMP IMAGE MAP
"""
import re
import subprocess
import sys

from refused_image import refuse

TLS_DIRECTORY = re.compile(r"^Entry 9 ([0-9a-f]{8}) ([0-9a-f]{8}) ", re.M)
ARGUMENT_IMPORTS = re.compile(r"^\s+[0-9a-f]+\s+\d+\s+(__w?getmainargs)$", re.M)
PSEUDO_RELOCATIONS = re.compile(r"^\s+0x([0-9a-f]+)\s+__rt_psrelocs_size = ", re.M)


def faults(headers, link_map):
    found = []
    tls = TLS_DIRECTORY.search(headers)
    if not tls:
        found.append("objdump shows no data directories")
    elif int(tls.group(1), 16) or int(tls.group(2), 16):
        found.append("has a TLS directory (thread-local data or a TLS callback)")
    for name in sorted(set(ARGUMENT_IMPORTS.findall(headers))):
        found.append(f"imports {name} (the C runtime's argument vector)")
    size = PSEUDO_RELOCATIONS.search(link_map)
    if not size:
        found.append("its link map shows no __rt_psrelocs_size")
    elif int(size.group(1), 16):
        found.append(f"has {int(size.group(1), 16)} bytes of runtime pseudo-relocations "
                     "(data imported from a DLL without __declspec(dllimport))")
    return found


def main(objdump, image, map_path):
    headers = subprocess.run([objdump, "-p", image], check=True, capture_output=True,
                             text=True).stdout
    with open(map_path) as link_map:
        found = faults(headers, link_map.read())
    return refuse(image, found, "it starts at LauncherProcessStart, which skips the C runtime's "
                  "start-up that the above needs")


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
