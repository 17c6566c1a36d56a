"""The launcher beside an NSIS self-extractor of the same package, as a user would meet both.

For each package size, a launcher wrapped by launcher-pack and an NSIS installer (stored, no
CRC check, silent) that writes the files into $TEMP, runs setup.exe, waits for it and deletes
the files. The installer notes its first moment; each run's time runs from the request (the
Yes press sent from outside, or the start of the NSIS process) to that moment, and for NSIS
also from the moment its .onInit records, apart from the start of a Wine process.
"""
import os
import shutil
import statistics
import subprocess
import time

from processes import PeakSampler, alternating, build, pack_tool, run, wait_for

MIB = 1 << 20
SIZES_MIB = (0, 1, 64, 256)  # 0: setup.exe alone, the empty package that the others less
RUNS = 15
IDLE_SECONDS = 0.5  # after the sync, before each run's start
PROGRAMS = ("launcher", "nsis")
DATA_FILES = 3
FILETIME_UNIX_EPOCH = 116444736000000000  # 1970 in 100 ns units since 1601


def make_package(directory, size_mib, installer):
    """setup.exe (the first-moment installer) and DATA_FILES files of random bytes."""
    os.makedirs(directory)
    shutil.copy(installer, os.path.join(directory, "setup.exe"))
    share = size_mib * MIB // DATA_FILES
    for i in range(1, DATA_FILES + 1 if size_mib else 1):
        with open(os.path.join(directory, f"data{i}.bin"), "wb") as f:
            for _ in range(share // MIB):
                f.write(os.urandom(MIB))
            f.write(os.urandom(share % MIB))
    return sorted(os.listdir(directory))


STORED = ("SetCompress off", "CRCCheck off")


def nsis_script(directory, names, out, compression=STORED):
    """compression: the script's lines that set how NSIS stores the files (none: its default)."""
    lines = ['Name "Brelvane"', f'OutFile "{out}"', *compression,
             "SilentInstall silent", "RequestExecutionLevel user"]
    # The earliest moment its own script can record: .onInit, before any file is written.
    lines += ["Function .onInit", "System::Call 'kernel32::GetSystemTimeAsFileTime(*l .r0)'",
              "ReadEnvStr $1 BENCH_INIT_FILE", "FileOpen $2 $1 w", "FileWrite $2 $0",
              "FileClose $2", "FunctionEnd", "Section", "SetOutPath $TEMP"]
    lines += [f'File "{os.path.join(directory, name)}"' for name in names]
    lines += ["ExecWait '\"$TEMP\\setup.exe\"'"]
    lines += [f'Delete "$TEMP\\{name}"' for name in names]
    lines += ["SectionEnd"]
    return "\n".join(lines) + "\n"


def wrap(win, launcher, package, *options):
    """The launcher of a package folder, wrapped from the build's stub."""
    run([pack_tool(win), "wrap", "--quiet", "-o", launcher, "--stub",
         os.path.join(win, "launcher-stub.exe"), *options, package], stdout=subprocess.DEVNULL)


def make_nsis(directory, names, out, compression=STORED):
    """An NSIS self-extractor of the package's files, its script beside it."""
    script = os.path.splitext(out)[0] + ".nsi"
    with open(script, "w") as f:
        f.write(nsis_script(directory, names, out, compression))
    run(["makensis", "-V1", script], stdout=subprocess.DEVNULL)


def make_programs(win, work, size_mib, installer):
    """The two self-extractors of one package, their package's bytes and file names."""
    package = os.path.join(work, f"package_{size_mib}m")
    names = make_package(package, size_mib, installer)
    launcher = os.path.join(work, f"launcher_{size_mib}m.exe")
    wrap(win, launcher, package)
    peer = os.path.join(work, f"nsis_{size_mib}m.exe")
    make_nsis(package, names, peer)
    package_bytes = sum(os.path.getsize(os.path.join(package, name)) for name in names)
    shutil.rmtree(package)
    return {"launcher": launcher, "nsis": peer, "bytes": package_bytes, "names": names}


def windows_path(path):
    return "Z:" + path.replace("/", "\\")


def unix_seconds(filetime):
    return (int(filetime) - FILETIME_UNIX_EPOCH) / 1e7


def temp_directory():
    """The Wine prefix's %TEMP%, where both programs write, as a path of this machine."""
    text = subprocess.run(["wine", "cmd", "/c", "echo %TEMP%"], capture_output=True,
                          text=True, check=True).stdout.strip()
    return subprocess.run(["winepath", "-u", text], capture_output=True, text=True,
                          check=True).stdout.strip()


class Runner:
    """Runs either program once, after the same sync and idle time, and times it."""

    def __init__(self, win, work):
        self.press_yes = os.path.join(win, "bench", "bench_press_yes.exe")
        self.moment = os.path.join(work, "moment.txt")
        self.init = os.path.join(work, "init.txt")
        self.environment = dict(os.environ, BENCH_MOMENT_FILE=windows_path(self.moment),
                                BENCH_INIT_FILE=windows_path(self.init))
        self.temp = temp_directory()

    def clear(self, names):
        for path in [self.moment, self.init] + [os.path.join(self.temp, name) for name in names]:
            if os.path.exists(path):
                os.remove(path)
        # A stopped launcher leaves its run folder (~lp and five hex digits) with the package.
        for name in os.listdir(self.temp):
            if name.startswith("~lp"):
                shutil.rmtree(os.path.join(self.temp, name), ignore_errors=True)
        os.sync()
        time.sleep(IDLE_SECONDS)

    def first_moment(self, path=None):
        path = path or self.moment
        wait_for(lambda: os.path.exists(path), 120, step=0.005)
        with open(path) as f:
            return unix_seconds(f.read())

    def launcher(self, exe):
        """From the Yes press to the installer's first moment; the launcher, waiting for its
        installer's windows by then, is stopped and its files removed by clear()."""
        process = subprocess.Popen(["wine", exe], env=self.environment,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        sampler = PeakSampler(process.pid)
        sampler.start()
        pressed = subprocess.run(["wine", self.press_yes], capture_output=True, text=True,
                                 check=True).stdout
        moment = self.first_moment()
        process.kill()
        process.wait()
        sampler.join()
        since = moment - unix_seconds(pressed)
        return since, sampler.peak_kib, since, sampler.stages(unix_seconds(pressed), moment)

    def nsis(self, exe):
        """From the start of its process, and from its .onInit, to the installer's first
        moment; it then ends."""
        started = time.time()
        process = subprocess.Popen(["wine", exe], env=self.environment,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        sampler = PeakSampler(process.pid)
        sampler.start()
        moment = self.first_moment()
        process.wait(timeout=120)
        sampler.join()
        return moment - started, sampler.peak_kib, moment - self.first_moment(self.init)


def measure(win, data_dir, runs=0):
    """Every run's seconds and peak private memory, by package size and program."""
    runs = runs or RUNS
    build(win, "launcher-stub", "bench_press_yes", "bench_first_moment")
    work = os.path.join(data_dir, "side_by_side")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    installer = os.path.join(win, "bench", "bench_first_moment.exe")
    programs = {size: make_programs(win, work, size, installer) for size in SIZES_MIB}
    runner = Runner(win, work)
    ways = [(size, program) for size in SIZES_MIB for program in PROGRAMS]

    def one(way):
        size, program = way
        runner.clear(programs[size]["names"])
        result = getattr(runner, program)(programs[size][program])
        runner.clear(programs[size]["names"])
        return result

    for way in ways:  # the first run of each program after it was written: not counted
        one(way)
    samples = alternating(ways, runs, one)
    overhead = {(size, program): os.path.getsize(programs[size][program]) -
                programs[size]["bytes"] for size, program in ways}
    shutil.rmtree(work, ignore_errors=True)
    return {"samples": samples, "overhead": overhead, "runs": runs,
            "bytes": {size: programs[size]["bytes"] for size in SIZES_MIB}}


def rows(result, figure=0):
    """Per size and program: the median time above the empty package's, its MiB/s, the peak.
    figure 0: from the request; 2: from a moment inside each process."""
    samples = result["samples"]

    def median(size, program):
        return statistics.median(sample[figure] for sample in samples[(size, program)])

    table = []
    for size in SIZES_MIB:
        row = {"size": size}
        for program in PROGRAMS:
            above = median(size, program) - median(0, program)
            extra_bytes = result["bytes"][size] - result["bytes"][0]
            row[program] = {"median": median(size, program), "above": above,
                            "mibs": extra_bytes / above / MIB if size and above > 0 else None,
                            "peak_kib": max(sample[1] for sample in samples[(size, program)]),
                            "overhead": result["overhead"][(size, program)]}
        if size and row["launcher"]["above"] > 0:
            row["ratio"] = row["nsis"]["above"] / row["launcher"]["above"]
        table.append(row)
    return table


def package_label(size_mib):
    return f"{size_mib} MiB" if size_mib else "empty"


def milliseconds(seconds):
    return f"{seconds * 1000:.1f}"


def report(result, goal_ratio, flat_goal_kib):
    """The section of docs/benchmarks.md, with every run's raw value after its tables."""
    table = rows(result)
    lines = ["## Beside an NSIS self-extractor", "",
             "The same package in both: setup.exe (a program that notes the moment it starts "
             f"and ends) and {DATA_FILES} files of random bytes. The launcher is wrapped by "
             "launcher-pack; the NSIS installer (Debian's makensis) is stored without "
             "compression or CRC check, runs silent, writes the files into $TEMP, runs "
             "setup.exe, waits for it and deletes the files. The time of a run is from the "
             "request (for the launcher, the Yes press sent from outside to its visible "
             "dialog; for NSIS, the start of its process) to setup.exe's first moment; the "
             "launcher, which then waits for its installer's windows, is stopped there and its "
             "files removed, while NSIS deletes its own and ends. "
             f"Both write into the same Wine %TEMP%, {result['runs']} rounds in turned order, "
             f"each run after a sync and {IDLE_SECONDS} s idle; medians. Per byte: the median "
             "above the empty package's (setup.exe alone).", "",
             "| Package | Launcher ms | above empty | MiB/s | NSIS ms | above empty | MiB/s "
             f"| Ratio per byte, NSIS time / launcher's (goal >= {goal_ratio} at 64, 256 MiB) |",
             "|---|---|---|---|---|---|---|---|"]
    for row in table:
        cells = [package_label(row["size"])]
        for program in PROGRAMS:
            p = row[program]
            cells += [milliseconds(p["median"]), milliseconds(p["above"]),
                      f"{p['mibs']:.0f}" if p["mibs"] else "-"]
        ratio = row.get("ratio")
        cells.append("-" if ratio is None else f"{ratio:.2f}" + (
            f" ({'met' if ratio >= goal_ratio else 'MISSED'})" if row["size"] >= 64 else ""))
        lines.append("| " + " | ".join(cells) + " |")
    empty = table[0]["launcher"]["peak_kib"]
    lines += ["", "Peak private memory (RssAnon, every millisecond, the highest of all runs) "
              "and what each file holds beyond the package's bytes:", "",
              "| Package | Launcher memory | NSIS memory | Launcher overhead | NSIS overhead |",
              "|---|---|---|---|---|"]
    for row in table:
        lines.append(f"| {package_label(row['size'])} "
                     f"| {row['launcher']['peak_kib'] / 1024:.1f} MiB "
                     f"| {row['nsis']['peak_kib'] / 1024:.1f} MiB "
                     f"| {row['launcher']['overhead']} bytes | {row['nsis']['overhead']} bytes |")
    growth = table[-1]["launcher"]["peak_kib"] - empty
    lines += ["", f"The launcher's memory at {table[-1]['size']} MiB above the empty package's: "
              f"{growth / 1024:.2f} MiB (flat, goal <= {flat_goal_kib // 1024} MiB: "
              f"{'met' if growth <= flat_goal_kib else 'MISSED'}).", "",
              "Every run, in ms from the request to the installer's first moment, in the order "
              "run:", "", "| Package | Program | Runs |", "|---|---|---|"]
    for (size, program), samples in result["samples"].items():
        values = ", ".join(milliseconds(sample[0]) for sample in samples)
        lines.append(f"| {package_label(size)} | {program} | {values} |")
    return lines + inside_report(result, goal_ratio)


def inside_report(result, goal_ratio):
    """The same runs timed from a moment inside each process, apart from its start."""
    lines = ["", "### From a moment inside each process", "",
             "The same runs, NSIS timed from its .onInit (the earliest moment its script can "
             "record, GetSystemTimeAsFileTime through its System plugin), so without the start "
             "of a Wine process; the launcher's request, the Yes press, is already inside its "
             "process. Medians above the empty package's:", "",
             "| Package | Launcher above empty | MiB/s | NSIS from .onInit, above empty | MiB/s "
             f"| Ratio per byte (goal >= {goal_ratio} at 64, 256 MiB) |",
             "|---|---|---|---|---|---|"]
    for row in rows(result, figure=2)[1:]:
        cells = [package_label(row["size"])]
        for program in PROGRAMS:
            p = row[program]
            cells += [milliseconds(p["above"]), f"{p['mibs']:.0f}" if p["mibs"] else "-"]
        ratio = row.get("ratio")
        cells.append("-" if ratio is None else f"{ratio:.2f}")
        lines.append("| " + " | ".join(cells) + " |")
    lines += ["", "Every NSIS run from its .onInit, in ms, in the order run:", "",
              "| Package | Runs |", "|---|---|"]
    for size in SIZES_MIB:
        values = ", ".join(milliseconds(sample[2]) for sample in result["samples"][(size, "nsis")])
        lines.append(f"| {package_label(size)} | {values} |")
    return lines
