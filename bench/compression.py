#!/usr/bin/env python3
"""Compressed launchers beside their peers, on a package of DLLs and on one compressed already.

Usage (inside scripts/with_wine.sh, which make bench-compression does): compression.py BUILD_DIR
[RUNS]. Alone, it prints its section and puts it into docs/benchmarks.md in place of the one
there; make bench writes it with the rest. RUNS: the rounds under Wine (default 5).
Sizes: the stored launcher, wrap --compress at its defaults, xz -9e of the payload, NSIS with
its default compressor and with /SOLID lzma, 7z -mx=9. Under Wine: the Yes press (for NSIS its
process start, and its .onInit) to the installer's start, and the launchers' private memory.
"""
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import time

import compression_report
import corpus
import side_by_side
from processes import alternating, build, pack_tool, run, wait_for

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
RUNS = 5
WRAP_RUNS = 3  # of each wrap, stored and compressed, alternating
NSIS_WAYS = {"nsis_default": (), "nsis_lzma": ("SetCompressor /SOLID lzma",)}


def has_compress(win):
    """Whether this launcher-pack's wrap knows --compress; until it does, those rows say so."""
    text = subprocess.run([pack_tool(win), "help", "wrap"], capture_output=True, text=True).stdout
    return "--compress" in text


def timed(command, out=None):
    """Runs a command (its standard output into `out`, if given) and returns its seconds."""
    began = time.perf_counter()
    if out:
        with open(out, "wb") as f:
            run(command, stdout=f)
    else:
        run(command, stdout=subprocess.DEVNULL)
    return time.perf_counter() - began


class StartRunner(side_by_side.Runner):
    """The side-by-side's runs, the installer's start being its report's last write: the test
    installer notes no moment of its own, but reports its start when a setup.cfg asks."""

    def __init__(self, win, work):
        super().__init__(win, work)
        self.moment = os.path.join(work, "start.txt")
        self.setup_cfg = ("# The compression benchmark's installer: reports its start, ends.\n"
                          f"mode=plain\nreport={side_by_side.windows_path(self.moment)}\n")
        # The launcher runs setup.exe in a folder of its own, where no setup.cfg can be put
        # beforehand: the installer reads the one this names instead.
        self.settings_file = os.path.join(work, "setup.cfg")
        self.environment["TEST_INSTALLER_SETTINGS"] = side_by_side.windows_path(self.settings_file)

    def first_moment(self, path=None):
        if path:
            return super().first_moment(path)
        wait_for(self.reported_whole, 120, step=0.002)
        return os.stat(self.moment).st_mtime_ns / 1e9

    def reported_whole(self):
        if not os.path.exists(self.moment):
            return False
        with open(self.moment) as f:
            return "signal_handle=" in f.read()  # the start report's last line

    def ready(self, names):
        """Before a run: nothing of the last, and the bench's setup.cfg where NSIS starts
        setup.exe and where TEST_INSTALLER_SETTINGS names it (a package of 32 entries has no
        room for it)."""
        self.clear(names)
        for path in (os.path.join(self.temp, "setup.cfg"), self.settings_file):
            with open(path, "w") as f:
                f.write(self.setup_cfg)


def peers(work, key, files):
    """The jobs that make the peers of one package: (peer, output, maker of the output)."""
    payload = os.path.join(work, f"{key}.payload")
    names = [os.path.basename(path) for path in files]
    directory = os.path.dirname(files[0])
    jobs = [("7z", os.path.join(work, f"{key}.7z"),
             lambda out: timed(["7z", "a", "-bd", "-mx=9", out, *files])),
            ("xz", payload + ".xz", lambda out: timed(["xz", "-9e", "-c", payload], out))]
    for peer, compression in NSIS_WAYS.items():
        jobs.append((peer, os.path.join(work, f"{key}_{peer}.exe"),
                     lambda out, c=compression: timed_nsis(directory, names, out, c)))
    return payload, jobs


def timed_nsis(directory, names, out, compression):
    began = time.perf_counter()
    side_by_side.make_nsis(directory, names, out, compression)
    return time.perf_counter() - began


def make_peers(win, work, packages):
    """Every peer of both packages, made at once (their times are the machine's, shared)."""
    sizes, seconds = {}, {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        futures = {}
        for key, files in packages.items():
            payload, jobs = peers(work, key, files)
            run([pack_tool(win), "create", "--quiet", "-o", payload, *files])
            sizes[(key, "payload")] = os.path.getsize(payload)
            for peer, out, make in jobs:
                futures[(key, peer, out)] = pool.submit(make, out)
        for (key, peer, out), future in futures.items():
            seconds[(key, peer)] = future.result()
            sizes[(key, peer)] = os.path.getsize(out)
    return sizes, seconds


def make_launchers(win, work, key, directory, compress):
    """The stored and the compressed launcher, wrapped WRAP_RUNS times each in turn."""
    ways = {"launcher": ()} | ({"compressed": ("--compress",)} if compress else {})
    times = {way: [] for way in ways}
    for _ in range(WRAP_RUNS):
        for way, options in ways.items():
            out = os.path.join(work, f"{key}_{way}.exe")
            began = time.perf_counter()
            side_by_side.wrap(win, out, directory, *options)
            times[way].append(time.perf_counter() - began)
    return {way: os.path.join(work, f"{key}_{way}.exe") for way in ways}, times


UNITS = {"": 1, "b": 1, "bytes": 1, "kib": 1 << 10, "mib": 1 << 20}
DICTIONARY_TEXT = re.compile(r"dictionary\D{0,20}?(\d+)\s*(bytes|b|kib|mib)?\b", re.IGNORECASE)


def dictionary_bytes(win, launcher):
    """The dictionary size that list shows for a compressed launcher (its JSON's first key
    that names a dictionary, else its text's), or None; the format is not fixed yet."""
    def listing(*options):
        return subprocess.run([pack_tool(win), "list", *options, launcher],
                              capture_output=True, text=True).stdout

    def find(value):
        if isinstance(value, dict):
            for key, inner in value.items():
                found = inner if "dictionary" in key and isinstance(inner, int) else find(inner)
                if found:
                    return found
        return None

    try:
        found = find(json.loads(listing("--format=json")))
    except ValueError:
        found = None
    match = None if found else DICTIONARY_TEXT.search(listing())
    return found or (match and int(match.group(1)) * UNITS[(match.group(2) or "").lower()])


def run_under_wine(runner, programs, names, runs):
    """Each program's runs, in turned order after one uncounted run of each."""
    ways = list(programs)

    def one(way):
        runner.ready(names[way[0]])
        result = (runner.nsis if way[1].startswith("nsis") else runner.launcher)(programs[way])
        runner.clear(names[way[0]])
        return result

    for way in ways:
        one(way)
    return alternating(ways, runs, one)


def make_packages(win, work, runner):
    installer = os.path.join(win, "tools", "testinstaller", "setup.exe")
    dlls = corpus.dll_corpus()
    folders = {"dlls": corpus.dll_package(os.path.join(work, "dlls"), installer, dlls),
               "compressed": corpus.compressed_package(os.path.join(work, "compressed"),
                                                       installer, dlls, runner.setup_cfg)}
    return dlls, {key: corpus.package_files(folder) for key, folder in folders.items()}


def all_launchers(win, work, packages, compress):
    """Both packages' launchers by (package, way), their wrap times and dictionaries."""
    programs, wrap_seconds, dictionary = {}, {}, {}
    for key, files in packages.items():
        launchers, wrap_seconds[key] = make_launchers(win, work, key, os.path.dirname(files[0]),
                                                      compress)
        programs.update({(key, way): path for way, path in launchers.items()})
        dictionary[key] = dictionary_bytes(win, launchers["compressed"]) if compress else None
    return programs, wrap_seconds, dictionary


def measure(win, data_dir, runs=0):
    build(win, "launcher-stub", "bench_press_yes", "testinstaller")
    work = os.path.join(data_dir, "compression")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    compress = has_compress(win)
    runner = StartRunner(win, work)
    dlls, packages = make_packages(win, work, runner)
    print("compression: the peers (xz -9e, NSIS, 7z) of both packages", file=sys.stderr)
    sizes, seconds = make_peers(win, work, packages)
    print("compression: the launchers", file=sys.stderr)
    programs, wrap_seconds, dictionary = all_launchers(win, work, packages, compress)
    sizes.update({way: os.path.getsize(path) for way, path in programs.items()})
    for key in packages:
        programs[(key, "nsis_lzma")] = os.path.join(work, f"{key}_nsis_lzma.exe")
    names = {key: [os.path.basename(path) for path in files] for key, files in packages.items()}
    result = {"compress": compress, "corpus": [os.path.basename(path) for path in dlls],
              "bytes": {key: sum(map(os.path.getsize, files)) for key, files in packages.items()},
              "stub": os.path.getsize(os.path.join(win, "launcher-stub.exe")),
              "sizes": sizes, "seconds": seconds, "wrap_seconds": wrap_seconds,
              "dictionary": dictionary, "runs": runs or RUNS}
    print("compression: the runs under Wine", file=sys.stderr)
    result["samples"] = run_under_wine(runner, programs, names, runs or RUNS)
    runner.clear(["setup.cfg"])  # the bench's, where the DLL package left it
    shutil.rmtree(work, ignore_errors=True)
    return result


def replace_section(path, section):
    """The document with its compression section replaced, or put where make bench puts it:
    before the idle supervisor's (else at the end)."""
    with open(path) as f:
        text = f.read()
    heading = compression_report.HEADING + "\n"
    start = text.find(heading)
    if start < 0:
        start = end = text.find("## The idle supervisor")
        if start < 0:
            text = text.rstrip("\n") + "\n\n"
            start = end = len(text)
    else:
        following = text.find("\n## ", start + len(heading))
        end = following + 1 if following >= 0 else len(text)
    with open(path, "w") as f:
        f.write(text[:start] + section + "\n" + text[end:])


def main():
    build_dir = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 0
    data_dir = os.path.join(build_dir, "bench-data")
    result = measure(os.path.join(build_dir, "win"), data_dir, runs)
    section = "\n".join(compression_report.report(result)) + "\n"
    replace_section(os.path.join(ROOT, "docs", "benchmarks.md"), section)
    print(section)


if __name__ == "__main__":
    main()
