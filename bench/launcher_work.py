"""The launcher's work beside its window: the start to the question on screen for an empty, a
1 GiB stored and a 1 GiB compressed launcher, and the per-byte speed of the stored and the
compressed road against another stub (main's, say), side by side, alternating runs.

Usage (under scripts/with_wine.sh BUILD): launcher_work.py BUILD STUB OTHER_STUB [RUNS]
BUILD gives launcher-pack and the bench's helpers; STUB is measured against OTHER_STUB.
Prints the report's Markdown, raw values and medians, on stdout.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys

from processes import alternating, build, pack_tool, run

MIB = 1 << 20


def wine_path(path):
    return subprocess.run(["winepath", "-w", path], check=True, capture_output=True,
                          text=True).stdout.strip()


def package(directory, installer, files):
    """A package folder: setup.exe and (name, size, kind) files, kind noise or zeros."""
    os.makedirs(directory)
    shutil.copy(installer, os.path.join(directory, "setup.exe"))
    rng = random.Random(26)
    for name, size, kind in files:
        with open(os.path.join(directory, name), "wb") as f:
            for left in range(size, 0, -MIB):
                part = min(MIB, left)
                f.write(rng.randbytes(part) if kind == "noise" else bytes(part))
    return directory


def wrap(win, stub, folder, out, *options):
    run([pack_tool(win), "wrap", "--quiet", "-o", out, "--stub", stub, *options, folder],
        stdout=subprocess.DEVNULL)
    return out


def timed(timer, mode, launcher, temp):
    """One run's milliseconds; the run folder the ended launcher left removed."""
    subprocess.run(["sync"], check=True)
    out = subprocess.run(["wine", timer, mode, wine_path(launcher)], check=True,
                         capture_output=True, text=True).stdout
    for name in os.listdir(temp):
        if name.startswith("~lp"):
            shutil.rmtree(os.path.join(temp, name), ignore_errors=True)
    return float(out.split()[0])


def table(title, results, unit="ms"):
    lines = [f"| {title} | median {unit} | every run, {unit} |", "|---|---|---|"]
    for way, values in results.items():
        raw = ", ".join(f"{v:.1f}" for v in values)
        lines.append(f"| {way} | {statistics.median(values):.1f} | {raw} |")
    return lines


def main():
    here = os.path.abspath(sys.argv[1])
    stub, other_stub = os.path.abspath(sys.argv[2]), os.path.abspath(sys.argv[3])
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    win = os.path.join(here, "win")
    build(win, "bench_launch_timer", "bench_first_moment")
    work = os.path.join(here, "bench-work")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    timer = os.path.join(win, "bench", "bench_launch_timer.exe")
    moment = os.path.join(win, "bench", "bench_first_moment.exe")
    temp = os.path.join(work, "temp")
    os.makedirs(temp)
    os.environ["TMP"] = os.environ["TEMP"] = wine_path(temp)
    os.environ["BENCH_MOMENT_FILE"] = wine_path(os.path.join(work, "moment.txt"))
    os.environ["WINEDEBUG"] = "-all"

    # The start to the question: the package is not touched before "Yes".
    empty = package(os.path.join(work, "empty"), moment, [])
    big = package(os.path.join(work, "big"), moment, [("zeros.bin", 1024 * MIB, "zeros")])
    question = {
        "empty": wrap(win, stub, empty, os.path.join(work, "q-empty.exe")),
        "1 GiB stored": wrap(win, stub, big, os.path.join(work, "q-stored.exe")),
        "1 GiB compressed": wrap(win, stub, big, os.path.join(work, "q-compressed.exe"),
                                 "--compress", "--compress-level=0"),
    }
    shutil.rmtree(big)
    asked = alternating(list(question), runs,
                        lambda way: timed(timer, "question", question[way], temp))
    os.remove(question["1 GiB stored"])

    # The roads' speed: the start of /S to the installer's first moment, this stub and the other.
    stored = package(os.path.join(work, "stored"), moment, [("noise.bin", 512 * MIB, "noise")])
    noisy = package(os.path.join(work, "noisy"), moment, [("noise.bin", 40 * MIB, "noise")])
    roads = {}
    for name, folder, options in (("stored, 512 MiB", stored, ()),
                                  ("compressed, 40 MiB of noise", noisy,
                                   ("--compress", "--compress-level=0"))):
        for who, s in (("this", stub), ("main", other_stub)):
            roads[f"{name}, {who}"] = wrap(win, s, folder,
                                           os.path.join(work, f"{len(roads)}.exe"), *options)
    speeds = alternating(list(roads), runs, lambda way: timed(timer, "work", roads[way], temp))

    lines = ["Start to question on screen:", ""] + table("launcher", asked)
    base = statistics.median(asked["empty"])
    lines += ["", "Above the empty one's median: " + ", ".join(
        f"{w} {statistics.median(v) - base:+.1f} ms" for w, v in asked.items() if w != "empty")]
    lines += ["", "Start under /S to the installer's first moment:", ""] + table("road", speeds)
    lines += [""]
    for name in ("stored, 512 MiB", "compressed, 40 MiB of noise"):
        ratio = statistics.median(speeds[f"{name}, main"]) / statistics.median(
            speeds[f"{name}, this"])
        lines.append(f"- {name}: this stub's per-byte speed {ratio:.3f} of main's")
    print("\n".join(lines))
    shutil.rmtree(work, ignore_errors=True)


main()
