"""The stored road's speed per byte against another build's, side by side under Wine.

The same 256 MiB of entries (setup.exe, the test installer, which ends at once, and three files
of random bytes) in real launchers run with /S /LOG: the other build's stub (REV, default main)
with the classic layout, and this build's with the classic layout and its checksums beside it
(FILE 1 and 3) and with the container stored (FILE 2), all wrapped by this build's
launcher-pack. A run's extraction time is read from its log: from the run folder's line to the
last file's. Alternating rounds, each after a sync; the medians and every raw value, and each
road's speed per byte as a share of the other build's (goal: at least 0.95); then the CRC-32's
two roads alone, as the launcher builds it (bench/crc32_speed.cpp).

Each road is also wrapped with a package of SMALL_MIB, so that the speed per byte is given a
second way, from the difference of the two sizes' medians: what a run costs whatever its size
(the container's folder made and removed, the log's lines) falls out of it.

Usage: stored_road.py BUILD [REV] [ROUNDS]  (under scripts/with_wine.sh)
"""
import datetime
import os
import shutil
import statistics
import subprocess
import sys

from processes import build, pack_tool, run, alternating

MIB = 1 << 20
SIZE_MIB = 256
SMALL_MIB = 32
DATA_FILES = 3
GOAL = 0.95


def make_package(directory, installer, with_folder, size_mib):
    """setup.exe and DATA_FILES files of random bytes; one in a folder for the container."""
    os.makedirs(directory)
    shutil.copy(installer, os.path.join(directory, "setup.exe"))
    share = size_mib * MIB // DATA_FILES
    for i in range(1, DATA_FILES + 1):
        name = f"data{i}.bin" if not (with_folder and i == 1) else os.path.join("data", "data1.bin")
        os.makedirs(os.path.dirname(os.path.join(directory, name)), exist_ok=True)
        with open(os.path.join(directory, name), "wb") as f:
            for _ in range(share // MIB):
                f.write(os.urandom(MIB))


def other_stub(build_dir, rev):
    """The other revision's stub, built in a folder of this build's own."""
    source = os.path.join(build_dir, "stored-road", "source")
    win = os.path.join(build_dir, "stored-road", "win")
    shutil.rmtree(source, ignore_errors=True)
    os.makedirs(source)
    archive = subprocess.run(["git", "archive", rev], check=True, stdout=subprocess.PIPE).stdout
    subprocess.run(["tar", "-x", "-C", source], input=archive, check=True)
    run(["cmake", "-S", source, "-B", win, "-DCMAKE_TOOLCHAIN_FILE=cmake/i686-w64-mingw32.cmake",
         "-DCMAKE_BUILD_TYPE=MinSizeRel"], stdout=subprocess.DEVNULL)
    build(win, "launcher-stub")
    return os.path.join(win, "launcher-stub.exe")


def stamp(line):
    return datetime.datetime.strptime(line[:23], "%Y-%m-%d %H:%M:%S.%f")


def extraction_seconds(log):
    """From the run folder's line to the last file written, as the launcher logged them."""
    with open(log, encoding="utf-8") as f:
        lines = f.read().splitlines()
    begun = next(stamp(l) for l in lines if " run-folder: " in l)
    written = [stamp(l) for l in lines if " write: " in l]
    if not any(" exit: status 0" in l for l in lines) or not written:
        raise RuntimeError("the run failed: " + "\n".join(lines))
    return (written[-1] - begun).total_seconds()


def timed(exe, work):
    log = os.path.join(work, "run.log")
    if os.path.exists(log):
        os.remove(log)
    os.sync()
    subprocess.run(["wine", exe, "/S", "/LOG=Z:" + log.replace("/", "\\")], check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return extraction_seconds(log)


def main():
    build_dir = os.path.abspath(sys.argv[1])
    rev = sys.argv[2] if len(sys.argv) > 2 else "main"
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 9
    win = os.path.join(build_dir, "win")
    tool = pack_tool(win)
    installer = os.path.join(win, "tools", "testinstaller", "setup.exe")
    stub = os.path.join(win, "launcher-stub.exe")
    work = os.path.join(build_dir, "stored-road", "data")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    others = other_stub(build_dir, rev)
    launchers, totals = {}, {}
    for way, package_stub, folder in [(rev, others, False), ("classic+checksums", stub, False),
                                      ("container stored", stub, True)]:
        for size_mib in (SIZE_MIB, SMALL_MIB):
            package = os.path.join(work, "package")
            shutil.rmtree(package, ignore_errors=True)
            make_package(package, installer, folder, size_mib)
            name = f"{way.replace(' ', '_').replace('+', '_')}_{size_mib}.exe"
            exe = os.path.join(work, name)
            run([tool, "wrap", "-q", "-o", exe, "--stub", package_stub, package])
            launchers[(way, size_mib)] = exe
            totals[size_mib] = sum(os.path.getsize(os.path.join(dp, f))
                                   for dp, _, fs in os.walk(package) for f in fs)
            shutil.rmtree(package)
    keys = list(launchers)
    for key in keys:  # the first run of each is slower: not counted
        timed(launchers[key], work)
    seconds = alternating(keys, rounds, lambda key: timed(launchers[key], work))
    ways = [way for way, size_mib in keys if size_mib == SIZE_MIB]
    total = totals[SIZE_MIB]
    base = statistics.median(seconds[(rev, SIZE_MIB)])
    print(f"stored road: {total} bytes in {DATA_FILES + 1} entries, {rounds} alternating rounds "
          f"under Wine, extraction read from each run's log")
    print(f"| road | median s | MiB/s | speed per byte against {rev} | raw seconds |")
    print("| --- | --- | --- | --- | --- |")
    for way in ways:
        median = statistics.median(seconds[(way, SIZE_MIB)])
        raw = ", ".join(f"{s:.3f}" for s in seconds[(way, SIZE_MIB)])
        print(f"| {way} | {median:.3f} | {total / MIB / median:.0f} | {base / median:.3f} | {raw} |")
    extra = totals[SIZE_MIB] - totals[SMALL_MIB]

    def slope(way):  # seconds per byte above the small package
        return (statistics.median(seconds[(way, SIZE_MIB)]) -
                statistics.median(seconds[(way, SMALL_MIB)])) / extra

    print(f"\nthe {extra} bytes between {SMALL_MIB} MiB and {SIZE_MIB} MiB, from the two sizes' "
          f"medians:")
    print(f"| road | median s at {SMALL_MIB} MiB | MiB/s above it | speed per byte against {rev} "
          f"| raw seconds at {SMALL_MIB} MiB |")
    print("| --- | --- | --- | --- | --- |")
    for way in ways:
        small = seconds[(way, SMALL_MIB)]
        raw = ", ".join(f"{s:.3f}" for s in small)
        print(f"| {way} | {statistics.median(small):.3f} | {1 / slope(way) / MIB:.0f} | "
              f"{slope(rev) / slope(way):.3f} | {raw} |")
    build(win, "bench_crc32_speed")
    run(["wine", os.path.join(win, "bench", "bench_crc32_speed.exe")], stderr=subprocess.DEVNULL)
    whole = min(base / statistics.median(seconds[(w, SIZE_MIB)]) for w in ways[1:])
    above = min(slope(rev) / slope(w) for w in ways[1:])
    print(f"goal {GOAL}: whole runs {'met' if whole >= GOAL else 'not met'} ({whole:.3f}); "
          f"above the small package {'met' if above >= GOAL else 'not met'} ({above:.3f})")
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
