#!/usr/bin/env python3
"""Makes the tree package of the container tests and wraps it with the build machine's
launcher-pack: a tree of three levels, 100 files (two empty) named in French, German, Japanese
and Cyrillic, stored and compressed; and a flat ASCII package in the classic layout.

Usage: make_tree_package.py OUTDIR TOOL STUB INSTALLER
Writes OUTDIR/tree_stored.exe, tree_compressed.exe, flat_classic.exe, and OUTDIR/manifest.txt
(each entry's path with '\\' between folders, a tab, its size and CRC-32 as SIZE:CRC in hex).
"""
import os
import shutil
import subprocess
import sys
import zlib

FOLDERS = ["Données/Été", "Übersicht/Größe", "日本語/資料", "Документы/Отчёты", "redist/common"]
NAMES = ["café crème", "straße", "ファイル", "привет", "naïve", "Ärger", "説明", "ёлка"]


def content(index):
    """Bytes unique to each file, so a test can find an entry's data in the launcher."""
    if index in (17, 64):
        return b""
    head = ("entry %03d of the tree package\r\n" % index).encode()
    return head + bytes((index * 7 + i) % 251 for i in range(97 * index % 3001))


def main():
    out, tool, stub, installer = sys.argv[1:5]
    tree = os.path.join(out, "tree")
    shutil.rmtree(tree, ignore_errors=True)
    os.makedirs(tree)
    shutil.copy(installer, os.path.join(tree, "setup.exe"))
    files = [("setup.exe", open(installer, "rb").read())]
    for i in range(99):
        folder = FOLDERS[i % 5]
        # Top, first and second level in turn.
        place = ["", folder.split("/")[0], folder][i % 3]
        name = "%s %02d.txt" % (NAMES[i % 8], i)
        rel = place + "/" + name if place else name
        os.makedirs(os.path.join(tree, os.path.dirname(rel)), exist_ok=True)
        data = content(i)
        with open(os.path.join(tree, rel), "wb") as f:
            f.write(data)
        files.append((rel.replace("/", "\\"), data))
    with open(os.path.join(out, "manifest.txt.new"), "w", encoding="utf-8") as m:
        for name, data in files:
            m.write("%s\t%d:%08x\n" % (name, len(data), zlib.crc32(data)))
    flat = os.path.join(out, "flat")
    shutil.rmtree(flat, ignore_errors=True)
    os.makedirs(flat)
    shutil.copy(installer, os.path.join(flat, "setup.exe"))
    for name in ("readme.txt", "data.bin"):
        with open(os.path.join(flat, name), "wb") as f:
            f.write(content(3 if name == "data.bin" else 5))
    for name, options, package in [("tree_stored.exe", [], tree),
                                   ("tree_compressed.exe", ["--compress"], tree),
                                   ("flat_classic.exe", [], flat)]:
        subprocess.run([tool, "wrap", "--quiet", "-o", os.path.join(out, name), "--stub", stub]
                       + options + [package], check=True)
    os.replace(os.path.join(out, "manifest.txt.new"), os.path.join(out, "manifest.txt"))


if __name__ == "__main__":
    main()
