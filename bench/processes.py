"""What the benchmarks share: builds, and the Wine processes' memory and CPU time from /proc."""
import os
import subprocess
import threading
import time


def run(command, **options):
    return subprocess.run(command, check=True, **options)


def build(win, *targets):
    run(["cmake", "--build", win, "-j", "2", "--target", *targets], stdout=subprocess.DEVNULL)


def pack_tool(win):
    """The build's launcher-pack for this machine, beside its Windows tree."""
    return os.path.join(os.path.dirname(win), "tool", "src", "cli", "launcher-pack")


def alternating(ways, rounds, run_one):
    """Each way's results over `rounds` rounds, the order turned each round, so that no way
    always runs after the same one."""
    results = {way: [] for way in ways}
    for turn in range(rounds):
        for way in ways[turn % len(ways):] + ways[:turn % len(ways)]:
            results[way].append(run_one(way))
    return results


# --- the Wine processes ------------------------------------------------------------------


def own_wine_processes(needle):
    """Pids of this prefix's processes whose command line holds `needle`."""
    prefix = ("WINEPREFIX=" + os.environ["WINEPREFIX"]).encode()
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                command = f.read()
            with open(f"/proc/{entry}/environ", "rb") as f:
                environment = f.read().split(b"\0")
        except OSError:
            continue
        if needle.encode() in command.lower() and prefix in environment:
            found.append(int(entry))
    return found


def anonymous_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("RssAnon:"):
                return int(line.split()[1])
    return 0


def cpu_ns(pid):
    """CPU time of all the process's threads, from the scheduler's nanosecond counters."""
    total = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                total += int(f.read().split()[0])
        except OSError:
            pass
    return total


class PeakSampler(threading.Thread):
    """Samples a process's private (anonymous) memory every millisecond until it ends, and
    keeps each sample with its moment, so that a stage of the run can be read apart."""

    def __init__(self, pid):
        super().__init__(daemon=True)
        self.pid, self.peak_kib, self.samples = pid, 0, []

    def run(self):
        while True:
            try:
                kib = anonymous_kib(self.pid)
            except (OSError, ValueError):
                return
            self.peak_kib = max(self.peak_kib, kib)
            self.samples.append((time.time(), kib))
            time.sleep(0.001)

    def stages(self, pressed, started):
        """KiB at the question (the most before the press), the peak from the press to the
        installer's start, and the last sample before that start (the end of extraction)."""
        before = [kib for moment, kib in self.samples if moment < pressed] or [0]
        during = [kib for moment, kib in self.samples if pressed <= moment <= started] or [0]
        return {"question": max(before), "extraction": max(during), "end": during[-1]}


def wait_for(condition, seconds, step=0.05):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(step)
    raise RuntimeError("timed out waiting")
