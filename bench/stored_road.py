"""The stored road's speed per byte against another build's, side by side under Wine.

The same 256 MiB of entries (setup.exe and three files of random bytes) extracted by each
build's ExtractPayload (bench/extract_driver.cpp): the other build (REV, default main) from
the classic layout it reads, this one from the classic layout with its checksums beside it
(FILE 1 and 3) and from the container stored (FILE 2). Alternating rounds, each into an empty
folder after a sync; the medians and every raw value, and each road's speed as a share of the
other build's (goal: at least 0.95).

Usage: stored_road.py BUILD [REV] [ROUNDS]  (under scripts/with_wine.sh)
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import zlib

from processes import alternating, build, pack_tool, run

MIB = 1 << 20
SIZE_MIB = 256
ENTRIES = ("setup.exe", "data1.bin", "data2.bin", "data3.bin")
GOAL = 0.95


def make_entries(directory):
    os.makedirs(directory, exist_ok=True)
    share = SIZE_MIB * MIB // len(ENTRIES)
    paths = []
    for name in ENTRIES:
        path = os.path.join(directory, name)
        with open(path, "wb") as f:
            f.write(b"MZ")
            for _ in range(share // MIB):
                f.write(os.urandom(MIB))
            f.write(os.urandom(share % MIB - 2))
        paths.append(path)
    return paths


def entry_crc(name, path):
    crc = zlib.crc32(name.encode())
    with open(path, "rb") as f:
        while True:
            piece = f.read(MIB)
            if not piece:
                return crc
            crc = zlib.crc32(piece, crc)


def write_checksums(paths, out):
    crcs = [entry_crc(os.path.basename(p), p) for p in paths]
    with open(out, "wb") as f:
        f.write(b"LPKS" + struct.pack("<II", 1, len(crcs)) + b"".join(struct.pack("<I", c) for c in crcs))


def write_container(paths, out):
    """The stored container of the entries: header, records, end record."""
    body = sum(14 + len(os.path.basename(p)) + os.path.getsize(p) for p in paths) + 14
    with open(out, "wb") as f:
        f.write(b"LPKZ" + bytes([2, 0, 0, 0, 0, 0, 0, 0]) + struct.pack("<IQI", 0, body, 0))
        for path in paths:
            name = os.path.basename(path).encode()
            size = os.path.getsize(path)
            f.write(struct.pack("<IQH", entry_crc(name.decode(), path), size, len(name)) + name)
            with open(path, "rb") as data:
                shutil.copyfileobj(data, f, MIB)
        f.write(bytes(14))


def other_build(build_dir, rev):
    """The other revision's Windows tree, configured in a folder of this build's own."""
    source = os.path.join(build_dir, "stored-road", "source")
    win = os.path.join(build_dir, "stored-road", "win")
    shutil.rmtree(source, ignore_errors=True)
    os.makedirs(source)
    archive = subprocess.run(["git", "archive", rev], check=True, stdout=subprocess.PIPE).stdout
    subprocess.run(["tar", "-x", "-C", source], input=archive, check=True)
    run(["cmake", "-S", source, "-B", win, "-DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake",
         "-DCMAKE_BUILD_TYPE=MinSizeRel"], stdout=subprocess.DEVNULL)
    return win


def timed(exe, out_dir):
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    os.sync()
    environment = dict(os.environ, BENCH_MODE="launcher", BENCH_PIECE="0", BENCH_PRESIZE="0",
                       BENCH_OUTPUT="Z:" + out_dir.replace("/", "\\"))
    output = subprocess.run(["wine", exe], env=environment, check=True,
                            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout.split()
    if output[0] != b"1":
        raise RuntimeError(exe + " failed")
    return float(output[1])


def main():
    build_dir = os.path.abspath(sys.argv[1])
    rev = sys.argv[2] if len(sys.argv) > 2 else "main"
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 9
    win = os.path.join(build_dir, "win")
    other = other_build(build_dir, rev)
    work = os.path.join(build_dir, "stored-road", "data")
    paths = make_entries(os.path.join(work, "entries"))
    for tree in (win, other):
        os.makedirs(os.path.join(tree, "bench"), exist_ok=True)
        run([pack_tool(win), "create", "-o",
             os.path.join(tree, "bench", f"payload_{SIZE_MIB}m.payload"), *paths],
            stdout=subprocess.DEVNULL)
    write_checksums(paths, os.path.join(win, "bench", f"checksums_{SIZE_MIB}m.bin"))
    write_container(paths, os.path.join(win, "bench", f"container_{SIZE_MIB}m.payload"))
    total = sum(os.path.getsize(p) for p in paths)
    shutil.rmtree(os.path.join(work, "entries"))
    build(other, f"bench_extract_{SIZE_MIB}m")
    build(win, f"bench_checked_{SIZE_MIB}m", f"bench_container_{SIZE_MIB}m")
    exes = {rev: os.path.join(other, "bench", f"bench_extract_{SIZE_MIB}m.exe"),
            "classic+checksums": os.path.join(win, "bench", f"bench_checked_{SIZE_MIB}m.exe"),
            "container stored": os.path.join(win, "bench", f"bench_container_{SIZE_MIB}m.exe")}
    ways = list(exes)
    out_dir = os.path.join(work, "temp")
    for way in ways:  # the first run of each after its build is slower: not counted
        timed(exes[way], out_dir)
    seconds = alternating(ways, rounds, lambda way: timed(exes[way], out_dir))
    base = statistics.median(seconds[rev])
    print(f"stored road, {total} bytes in {len(ENTRIES)} entries, {rounds} alternating rounds "
          f"under Wine")
    print("| road | median s | MiB/s | speed per byte against " + rev + " | raw seconds |")
    print("| --- | --- | --- | --- | --- |")
    for way in ways:
        median = statistics.median(seconds[way])
        raw = ", ".join(f"{s:.3f}" for s in seconds[way])
        print(f"| {way} | {median:.3f} | {total / MIB / median:.0f} | {base / median:.3f} | {raw} |")
    shutil.rmtree(os.path.join(build_dir, "stored-road", "data"), ignore_errors=True)
    worst = min(base / statistics.median(seconds[w]) for w in ways[1:])
    print(f"goal {GOAL}: {'met' if worst >= GOAL else 'not met'} ({worst:.3f})")


if __name__ == "__main__":
    main()
