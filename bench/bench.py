#!/usr/bin/env python3
"""Measures the launcher under Wine and writes the table to docs/benchmarks.md.

Usage (inside scripts/with_wine.sh, which make bench does): bench.py BUILD_DIR [RUNS]
RUNS, for a quick look, replaces the number of runs of each program at every size.
Extraction throughput and memory, the piece-size sweep, the launcher beside an NSIS
self-extractor, compressed launchers beside their peers, the supervisor's CPU time, and the
stub's size.
"""
import os
import platform
import re
import shutil
import statistics
import struct
import subprocess
import sys
import time

import compression
import compression_report
import side_by_side
from processes import (PeakSampler, alternating, build, cpu_ns, own_wine_processes, pack_tool,
                       run, wait_for)

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MIB = 1 << 20
SIZES_MIB = (1, 64, 512)
RUNS = {1: 21, 64: 15, 512: 9}  # of each program, alternating; small sizes vary the most
# The launcher's extraction; one write of the whole payload; one write per entry.
MODES = ("launcher", "reference", "entries")
UNALIGNED_SIZE_MIB = 64  # also measured with the resource section where the linker puts it
# The piece sizes tried for each entry's writes (0: the whole entry in one write), each also
# once with the file given its final size first, at these payload sizes.
SWEEP_SIZES_MIB = (64, 256)
SWEEP_RUNS = {64: 9, 256: 7}
PIECES_KIB = (16, 32, 64, 128, 256, 512, 1024, 2048, 4096, 0)
PRESIZED_PIECES_KIB = (512, 0)
LEVEL_SHARE = 0.95  # a size this close to the fastest is level with it, given the noise here
ENTRIES = 4  # setup.exe and three data files share each payload
SIZE_GOAL = 16384
SUPERVISION_GOAL_MS = 10.0
THROUGHPUT_GOAL = 0.95
FLAT_GOAL = MIB
PEER_GOAL = 1.3  # per byte, the NSIS self-extractor's time over the launcher's


# --- extraction ------------------------------------------------------------------------


def make_payload(win, data_dir, size_mib):
    """A payload of `size_mib` MiB in ENTRIES entries, made with launcher-pack."""
    entries = os.path.join(data_dir, "entries")
    os.makedirs(entries, exist_ok=True)
    names = ["setup.exe"] + [f"data{i}.bin" for i in range(1, ENTRIES)]
    share = size_mib * MIB // ENTRIES
    paths = []
    for name in names:
        path = os.path.join(entries, name)
        with open(path, "wb") as f:
            for _ in range(share // MIB):
                f.write(os.urandom(MIB))
            f.write(os.urandom(share % MIB))
        paths.append(path)
    payload = os.path.join(win, "bench", f"payload_{size_mib}m.payload")
    run([pack_tool(win), "create", "-o", payload, *paths], stdout=subprocess.DEVNULL)
    shutil.rmtree(entries)
    return payload, share * ENTRIES


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def empty_directory(path):
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)


def timed_run(exe, mode, out_dir, piece_kib=0, presize=False):
    """One run of the driver: its reported seconds and the peak private memory in KiB."""
    environment = dict(os.environ, BENCH_MODE=mode, BENCH_OUTPUT=windows_path(out_dir),
                       BENCH_PIECE=str(piece_kib * 1024), BENCH_PRESIZE="1" if presize else "0")
    process = subprocess.Popen(["wine", exe], env=environment, stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL)
    sampler = PeakSampler(process.pid)
    sampler.start()
    output, _ = process.communicate()
    sampler.join()
    result, seconds = output.split()
    if result != b"1":
        raise RuntimeError(f"{exe} {mode} failed")
    return float(seconds), sampler.peak_kib


def measure_extraction(win, data_dir, runs):
    rows, sweeps = [], []
    out_dir = os.path.join(data_dir, "temp")

    def into_empty_directory(exe, mode, piece_kib=0, presize=False):
        empty_directory(out_dir)
        os.sync()
        return timed_run(exe, mode, out_dir, piece_kib, presize)

    for size_mib in sorted(set(SIZES_MIB) | set(SWEEP_SIZES_MIB)):
        payload, entry_bytes = make_payload(win, data_dir, size_mib)
        target = f"bench_extract_{size_mib}m"
        build(win, target)
        exe = os.path.join(win, "bench", target + ".exe")
        for mode in MODES:  # the first runs after the build are slower: not counted
            empty_directory(out_dir)
            timed_run(exe, mode, out_dir)
        if size_mib in SIZES_MIB:
            samples = alternating(MODES, runs or RUNS[size_mib],
                                  lambda mode: into_empty_directory(exe, mode))
            rows.append(extraction_row(size_mib, entry_bytes, os.path.getsize(payload), samples))
        if size_mib in SWEEP_SIZES_MIB:
            ways = [(kib, False) for kib in PIECES_KIB] + [(kib, True) for kib in
                                                         PRESIZED_PIECES_KIB]
            samples = alternating(ways, runs or SWEEP_RUNS[size_mib],
                                  lambda way: into_empty_directory(exe, "entries", *way))
            sweeps.append({"size": size_mib, "bytes": entry_bytes,
                           "seconds": {way: [t for t, _ in samples[way]] for way in ways}})
        if size_mib == UNALIGNED_SIZE_MIB:
            rows[-1]["unaligned_peak_kib"] = unaligned_peak(win, out_dir)
            remove_large_products(win, "bench_extract_unaligned")
        os.remove(payload)
        remove_large_products(win, target)
    shutil.rmtree(out_dir, ignore_errors=True)
    return rows, sweeps


def remove_large_products(win, target):
    """The program and its compiled payload, as large as the payload; the build remakes them."""
    objects = os.path.join(win, "bench", "CMakeFiles", target + ".dir")
    for name in os.listdir(objects):
        if name.endswith(".res") or name == "objects.a":
            os.remove(os.path.join(objects, name))
    os.remove(os.path.join(win, "bench", target + ".exe"))


def unaligned_peak(win, out_dir, runs=3):
    """The peak private memory of the same extraction with the resource section unaligned."""
    build(win, "bench_extract_unaligned")
    exe = os.path.join(win, "bench", "bench_extract_unaligned.exe")
    peaks = []
    for _ in range(runs):
        empty_directory(out_dir)
        peaks.append(timed_run(exe, "launcher", out_dir)[1])
    return max(peaks)


def extraction_row(size_mib, entry_bytes, payload_bytes, samples):
    def median_seconds(mode):
        return statistics.median(seconds for seconds, _ in samples[mode])

    def best_seconds(mode):
        return min(seconds for seconds, _ in samples[mode])

    row = {"size": size_mib, "runs": len(samples["launcher"]),
           "launcher_mibs": entry_bytes / median_seconds("launcher") / MIB,
           "reference_mibs": payload_bytes / median_seconds("reference") / MIB,
           "entries_mibs": entry_bytes / median_seconds("entries") / MIB,
           "best_ratio": (entry_bytes / best_seconds("launcher")) /
                         (payload_bytes / best_seconds("reference"))}
    row["ratio"] = row["launcher_mibs"] / row["reference_mibs"]
    for mode in MODES:
        row[mode + "_peak_kib"] = max(peak for _, peak in samples[mode])
    return row


# --- the piece size -------------------------------------------------------------------------


def piece_label(kib, presize=False):
    text = "whole entry" if kib == 0 else f"{kib // 1024} MiB" if kib >= 1024 else f"{kib} KiB"
    return text + (", presized" if presize else "")


def launcher_piece_kib():
    """The piece size the launcher is built with, from its source."""
    with open(os.path.join(ROOT, "src", "payload", "write_pieces.h")) as f:
        shift = re.search(r"EXTRACT_PIECE_BYTES = 1 << (\d+)", f.read()).group(1)
    return (1 << int(shift)) // 1024


def sweep_shares(sweeps):
    """Each way's median time as a share of the fastest way's at the same payload size."""
    shares = {}
    for sweep in sweeps:
        medians = {way: statistics.median(t) for way, t in sweep["seconds"].items()}
        fastest = min(medians.values())
        for way, median in medians.items():
            shares.setdefault(way, {})[sweep["size"]] = fastest / median
    return shares


def sweep_report(sweeps):
    shares = sweep_shares(sweeps)
    plain = [way for way in shares if not way[1]]
    # The size that is not worse at any payload size: the highest of the lowest shares.
    pick = max(plain, key=lambda way: min(shares[way].values()))
    level = [way for way in plain if min(shares[way].values()) >= LEVEL_SHARE]
    lines = ["## The piece size of the writes", "",
             f"Each entry of the payloads above written into its own file by the launcher's "
             "piece loop (payload::WritePieces), straight from the mapped resource, in pieces "
             "of each size, or the whole entry in one write (as the launcher did before); "
             "presized: the file first given its final size with SetFilePointerEx and "
             "SetEndOfFile. All in turned order, each run into the emptied directory after a "
             "sync; medians, and each as a share of the fastest at its payload size.", "",
             "| Writes | " + " | ".join(f"{s['size']} MiB: MiB/s | share of the fastest"
                                        for s in sweeps) + " |",
             "|---|" + "---|---|" * len(sweeps)]
    for way in shares:
        cells = [piece_label(*way)]
        for sweep in sweeps:
            mibs = sweep["bytes"] / statistics.median(sweep["seconds"][way]) / MIB
            cells += [f"{mibs:.0f}", f"{shares[way][sweep['size']]:.2f}"]
        lines.append("| " + " | ".join(cells) + " |")
    ours = launcher_piece_kib()
    lines += ["", f"Best worst case in this run (the highest lowest share): {piece_label(*pick)};"
              f" within {1 - LEVEL_SHARE:.0%} of the fastest at every payload size: "
              f"{', '.join(piece_label(*way) for way in level) or 'none'}. The launcher writes "
              f"in pieces of {piece_label(ours)} (EXTRACT_PIECE_BYTES; why, over several runs: "
              "the piece size, in the notes)."]
    for kib in PRESIZED_PIECES_KIB:
        size_gains = [(s["size"], shares[(kib, True)][s["size"]] / shares[(kib, False)][s["size"]])
                      for s in sweeps]
        gains = ", ".join(f"{size} MiB {gain:.2f}" for size, gain in size_gains)
        lines.append(f"Presized against not, {piece_label(kib)} (above 1: presized faster): "
                     f"{gains}.")
    lines += ["", "Every run, in ms:", "", "| Payload | Writes | Runs |", "|---|---|---|"]
    for sweep in sweeps:
        for way, seconds in sweep["seconds"].items():
            values = ", ".join(f"{t * 1000:.1f}" for t in seconds)
            lines.append(f"| {sweep['size']} MiB | {piece_label(*way)} | {values} |")
    return lines


# --- supervision ---------------------------------------------------------------------------


def measure_supervision(win):
    """The launcher's CPU time from its installer's start to its end, beside the reference's
    over the same interval: a hidden window that only ticks, the least Wine needs for it."""
    build(win, "bench_supervised", "bench_press_yes", "bench_idle_reference")
    bench = os.path.join(win, "bench")
    reference = subprocess.Popen(["wine", os.path.join(bench, "bench_idle_reference.exe")],
                                 env=dict(os.environ, BENCH_TICKS="100"),
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(3)  # past its start, so that only its ticks fall into the interval
    launcher = subprocess.Popen(["wine", os.path.join(bench, "bench_supervised.exe")],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run(["wine", os.path.join(bench, "bench_press_yes.exe")], stdout=subprocess.DEVNULL)
    setup = wait_for(lambda: own_wine_processes("setup.exe"), 30)[0]
    samples = []  # every 200 ms: the two processes' CPU nanoseconds
    began = time.monotonic()
    while os.path.exists(f"/proc/{setup}"):
        samples.append((cpu_ns(launcher.pid), cpu_ns(reference.pid)))
        time.sleep(0.2)
    seconds = time.monotonic() - began
    launcher.wait(timeout=60)
    reference.kill()
    reference.wait()
    first, last = samples[0], samples[-1]  # the last while the installer still ran

    def steady_ms(which):  # the median CPU time of one second, that is of one tick
        seconds_apart = [b[which] - a[which] for a, b in zip(samples, samples[5:])]
        return statistics.median(seconds_apart) / 1e6

    return {"cpu_ms": (last[0] - first[0]) / 1e6, "seconds": seconds,
            "reference_ms": (last[1] - first[1]) / 1e6,
            "tick_ms": steady_ms(0), "reference_tick_ms": steady_ms(1)}


# --- size ---------------------------------------------------------------------------------

MAP_LINE = re.compile(r"^ (\.[\w.$]+)?\s+0x[0-9a-f]+\s+0x([0-9a-f]+)\s+(\S+)$")
MAP_NAME_ALONE = re.compile(r"^ (\.[\w.$]+)$")


def largest_contributors(map_path, count=8):
    """The objects that put the most bytes into the image, from the linker's map."""
    sizes, section = {}, None
    with open(map_path, errors="replace") as f:
        for line in f:
            alone = MAP_NAME_ALONE.match(line.rstrip("\n"))
            if alone:  # a long input-section name: its address and size follow on the next line
                section = alone.group(1)
                continue
            match = MAP_LINE.match(line.rstrip("\n"))
            name, section = (match.group(1) or section) if match else None, None
            if not match or not name or name.startswith(".debug"):
                continue
            source = os.path.basename(match.group(3))
            sizes[source] = sizes.get(source, 0) + int(match.group(2), 16)
    return sorted(sizes.items(), key=lambda item: -item[1])[:count]


def resource_offset(exe):
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-h", exe], check=True,
                          capture_output=True, text=True).stdout
    for line in dump.splitlines():
        fields = line.split()
        if len(fields) > 5 and fields[1] == ".rsrc":
            return int(fields[5], 16)
    return None


def sections(exe):
    """Each section's name, its size in memory and the bytes of the file that it takes up to
    the next section's data (or the end), from the PE section table."""
    with open(exe, "rb") as f:
        image = f.read()
    header = struct.unpack_from("<I", image, 0x3C)[0]
    count, optional = struct.unpack_from("<2xH12xH", image, header + 4)
    table = header + 24 + optional
    entries = [struct.unpack_from("<8sI4x4xI", image, table + 40 * index)
               for index in range(count)]
    starts = sorted(start for _, _, start in entries if start) + [len(image)]
    return [(name.rstrip(b"\0").decode(), virtual,
             starts[starts.index(start) + 1] - start if start else 0)
            for name, virtual, start in entries]


def measure_size(win):
    stub = os.path.join(win, "launcher-stub.exe")
    return {"bytes": os.path.getsize(stub), "rsrc_offset": resource_offset(stub),
            "sections": sections(stub),
            "contributors": largest_contributors(os.path.join(win, "src", "ui",
                                                              "launcher-stub.map"))}


# --- the report ---------------------------------------------------------------------------


def first_line(path, key):
    with open(path) as f:
        for line in f:
            if line.startswith(key):
                return line.split(":", 1)[1].strip()
    return "?"


def machine(data_dir):
    filesystem = subprocess.run(["df", "-T", "-h", data_dir], capture_output=True,
                                text=True).stdout.splitlines()[-1].split()
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout
    memory_gib = int(first_line("/proc/meminfo", "MemTotal").split()[0]) / (1 << 20)
    return [f"CPU: {first_line('/proc/cpuinfo', 'model name')}, {os.cpu_count()} cores",
            f"Memory: {memory_gib:.1f} GiB",
            f"Temporary directory: {filesystem[1]} on {filesystem[0]} ({filesystem[2]})",
            f"Wine: {wine.strip()}; kernel {platform.release()}"]


def verdict(met):
    return "met" if met else "MISSED"


def report(machine_lines, extraction, sweeps, peer, compressed, supervision, size):
    smallest = extraction[0]["launcher_peak_kib"]
    lines = ["# Benchmarks", "", "Measured by `make bench` under Wine on this machine:", ""]
    lines += [f"- {line}" for line in machine_lines]
    lines += ["", "## Extraction throughput", "",
              f"Payloads of {ENTRIES} entries of random bytes (setup.exe and three data files). "
              "One program of the launcher's layout carries each payload and, run after run "
              "in turned order, does one of three things into the same emptied temporary "
              "directory, after a sync and after one uncounted run of each: the launcher's "
              "ExtractPayload; the reference, one "
              "WriteFile of the whole payload resource into one file; and one WriteFile per "
              "entry into its own file, with nothing checked or kept. Each is timed from the "
              "resource lookup to the last close; medians.", "",
              "| Payload | Runs of each | Launcher MiB/s | Reference MiB/s "
              "| Ratio (goal >= 0.95) | Ratio of the best runs | One write per entry MiB/s |",
              "|---|---|---|---|---|---|---|"]
    for row in extraction:
        lines.append(
            f"| {row['size']} MiB | {row['runs']} | {row['launcher_mibs']:.0f} "
            f"| {row['reference_mibs']:.0f} | {row['ratio']:.3f} "
            f"({verdict(row['ratio'] >= THROUGHPUT_GOAL)}) | {row['best_ratio']:.3f} "
            f"| {row['entries_mibs']:.0f} |")
    lines += ["", "## Memory during extraction", "",
              "Peak private memory: the Wine process's anonymous resident memory "
              "(RssAnon), sampled every millisecond from the process's start to its end; "
              "the highest of all runs.", "",
              "| Payload | Launcher | Reference | Launcher above the smallest (goal <= 1 MiB) |",
              "|---|---|---|---|"]
    for row in extraction:
        growth = row["launcher_peak_kib"] - smallest
        lines.append(
            f"| {row['size']} MiB | {row['launcher_peak_kib'] / 1024:.1f} MiB "
            f"| {row['reference_peak_kib'] / 1024:.1f} MiB "
            f"| {growth / 1024:.2f} MiB ({verdict(growth * 1024 <= FLAT_GOAL)}) |")
    unaligned = [row for row in extraction if "unaligned_peak_kib" in row]
    for row in unaligned:
        lines += ["", f"The same {row['size']} MiB extraction from a program whose resource "
                  "section is not page-aligned in the file (as the linker leaves it): peak "
                  f"private memory {row['unaligned_peak_kib'] / 1024:.1f} MiB, against "
                  f"{row['launcher_peak_kib'] / 1024:.1f} MiB with the launcher's layout. Wine "
                  "maps a section from the file only from a page-aligned offset; any other "
                  "section it reads into private memory when the process starts."]
    lines += [""] + sweep_report(sweeps)
    lines += [""] + side_by_side.report(peer, PEER_GOAL, FLAT_GOAL // 1024)
    lines += [""] + compression_report.report(compressed)
    cpu = supervision["cpu_ms"]
    lines += ["", "## The idle supervisor", "",
              "CPU time (all threads, the scheduler's counters) from the installer's start to "
              f"its end, {supervision['seconds']:.1f} s; the reference is a hidden window with "
              "a 1000 ms timer that does nothing else, over the same interval.", "",
              "| Program | CPU time | Goal < 10 ms | Median CPU time of one second |",
              "|---|---|---|---|",
              f"| Launcher | {cpu:.2f} ms | {verdict(cpu < SUPERVISION_GOAL_MS)} "
              f"| {supervision['tick_ms']:.3f} ms |",
              f"| Reference | {supervision['reference_ms']:.2f} ms | "
              f"| {supervision['reference_tick_ms']:.3f} ms |",
              "", "## Size", "",
              f"launcher-stub.exe (end-marker-only payload): {size['bytes']} bytes "
              f"(goal <= {SIZE_GOAL}: {verdict(size['bytes'] <= SIZE_GOAL)}); "
              f"resource section at file offset {size['rsrc_offset']:#x}"
              f" (page-aligned: {size['rsrc_offset'] % 4096 == 0}).", "",
              "Sections (the headers take the rest of the file):", "",
              "| Section | In memory | In the file |", "|---|---|---|"]
    lines += [f"| {name} | {virtual} | {raw} |" for name, virtual, raw in size["sections"]]
    lines += ["", "Largest contributors (link map, bytes before file alignment):", "",
              "| Object | Bytes |", "|---|---|"]
    lines += [f"| {name} | {count} |" for name, count in size["contributors"]]
    with open(os.path.join(ROOT, "bench", "notes.md")) as f:
        lines += ["", f.read().rstrip()]
    return "\n".join(lines) + "\n"


def main():
    build_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 0  # 0: the full counts of RUNS
    win = os.path.join(build_dir, "win")
    data_dir = os.path.join(build_dir, "bench-data")
    os.makedirs(data_dir, exist_ok=True)
    size = measure_size(win)
    extraction, sweeps = measure_extraction(win, data_dir, runs)
    peer = side_by_side.measure(win, data_dir, runs)
    compressed = compression.measure(win, data_dir, runs)
    supervision = measure_supervision(win)
    text = report(machine(data_dir), extraction, sweeps, peer, compressed, supervision, size)
    shutil.rmtree(data_dir, ignore_errors=True)
    with open(os.path.join(ROOT, "docs", "benchmarks.md"), "w") as f:
        f.write(text)
    print(text)


if __name__ == "__main__":
    main()
