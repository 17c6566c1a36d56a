"""The compression benchmark's section of docs/benchmarks.md: sizes, goals, times, memory."""
import statistics

import corpus
import side_by_side
from side_by_side import milliseconds

HEADING = "## Compressed launchers beside their peers"
MIB = 1 << 20
NO_COMPRESS = "not measured: this launcher-pack has no --compress"
XZ_MARGIN = 1.02  # the launcher against xz -9e of the same payload with the stub
MEMORY_MARGIN = 2 * MIB  # above the dictionary
LABELS = {"dlls": "31 DLLs + setup.exe", "compressed": "sample + zip"}
SIZE_ROWS = (("payload", "payload (launcher-pack create: the records the launcher stores)"),
             ("launcher", "launcher, stored"), ("compressed", "launcher, wrap --compress"),
             ("xz", "xz -9e of the payload"), ("xz+stub", "xz -9e of the payload + the stub"),
             ("nsis_default", "NSIS, its default compressor (zlib)"),
             ("nsis_lzma", "NSIS, SetCompressor /SOLID lzma"), ("7z", "7z a -mx=9 (an archive)"))
TIMED = (("launcher", "launcher, stored"), ("compressed", "launcher, wrap --compress"),
         ("nsis_lzma", "NSIS /SOLID lzma"))


def verdict(met):
    return "PASS" if met else "FAIL"


def size_of(result, key, row):
    if row == "xz+stub":
        return result["sizes"][(key, "xz")] + result["stub"]
    return result["sizes"].get((key, row))


def intro(result):
    names = ", ".join(result["corpus"])
    return [HEADING, "",
            "Two packages, each wrapped and compressed by every peer in one run. The DLL package: "
            f"{corpus.CORPUS_DLLS} of Wine's i386 DLLs ({corpus.WINE_DLLS}, Debian's Wine 8.0) "
            "and the test installer as setup.exe (32 entries, the most a package holds). The "
            "rule: one DLL per family (the name less its trailing digits and underscores, so "
            "d3dx9_24 to d3dx9_43 count once; the largest of each family, ties by name), then "
            f"the {corpus.CORPUS_DLLS} largest of at most {corpus.LARGEST_DLL // MIB} MiB; a "
            "product ships one build of a library, not twenty near-copies that flatter a long "
            f"dictionary. They are: {names}. The compressed package: the sample's files "
            "(samples/brelvane, its setup.cfg the bench's), the test installer as setup.exe, "
            f"and {corpus.ZIP_NAME}, a deflate zip (level 9) of the same DLLs made at bench "
            "time. The NSIS self-extractors keep their default CRC check, as the compressed "
            "launcher checks a CRC-32; 7z is an archive, without a self-extracting module. The "
            "machine is shared with other engineers' builds and Wine tests, so single runs "
            "swing by half and more: the runs alternate, and every raw value follows. This "
            "section alone: `make bench-compression [RUNS=N]` (N rounds under Wine, default "
            "5), which replaces it here.", ""]


def size_table(result):
    lines = ["| File | " + " | ".join(f"{LABELS[k]}: bytes | share of the package"
                                      for k in LABELS) + " |", "|---|" + "---|---|" * len(LABELS)]
    lines.append("| the package's files | " + " | ".join(
        f"{result['bytes'][k]} | 1.000" for k in LABELS) + " |")
    for row, label in SIZE_ROWS:
        cells = [label]
        for key in LABELS:
            size = size_of(result, key, row)
            cells += [str(size), f"{size / result['bytes'][key]:.3f}"] if size else [
                NO_COMPRESS, "-"]
        lines.append("| " + " | ".join(cells) + " |")
    return lines + ["", f"The stub (launcher-stub.exe): {result['stub']} bytes."]


def time_table(result):
    lines = ["", "Time to make each, in seconds: the launchers wrapped in turn, medians and every "
             "raw value; the peers made one run each, all at once beside one another, so their "
             "times show the scale only.", "", "| Maker | " +
             " | ".join(LABELS[k] for k in LABELS) + " |", "|---|" + "---|" * len(LABELS)]
    for way, label in (("launcher", "launcher-pack wrap"),
                       ("compressed", "launcher-pack wrap --compress")):
        cells = [label]
        for key in LABELS:
            times = result["wrap_seconds"][key].get(way)
            cells.append(f"{statistics.median(times):.2f} ({', '.join(f'{t:.2f}' for t in times)})"
                         if times else NO_COMPRESS)
        lines.append("| " + " | ".join(cells) + " |")
    for peer, label in (("xz", "xz -9e"), ("nsis_default", "makensis, zlib"),
                        ("nsis_lzma", "makensis, /SOLID lzma"), ("7z", "7z a -mx=9")):
        lines.append(f"| {label} | " + " | ".join(f"{result['seconds'][(k, peer)]:.1f}"
                                                  for k in LABELS) + " |")
    return lines


def medians(result, key, program, figure):
    samples = result["samples"].get((key, program))
    return statistics.median(s[figure] for s in samples) if samples else None


def memory(result, key, program, stage):
    samples = result["samples"].get((key, program))
    return max(s[3][stage] for s in samples) if samples else None


def goal_lines(result, key):
    """Each goal with its figures and PASS or FAIL, or why it is not measured."""
    launcher = result["sizes"].get((key, "compressed"))
    if launcher is None:
        return [f"- {LABELS[key]}: every goal {NO_COMPRESS}."]
    nsis = result["sizes"][(key, "nsis_lzma")]
    bound = XZ_MARGIN * size_of(result, key, "xz+stub")
    xz = result["sizes"][(key, "xz")]
    lines = [f"- {LABELS[key]}: launcher {launcher} bytes <= NSIS /SOLID lzma {nsis}: "
             f"{verdict(launcher <= nsis)}",
             f"- {LABELS[key]}: launcher {launcher} bytes <= {XZ_MARGIN} x (xz -9e {xz} + stub "
             f"{result['stub']}) = {bound:.0f}: {verdict(launcher <= bound)}"]
    dictionary = result["dictionary"][key]
    added = (memory(result, key, "compressed", "extraction") -
             memory(result, key, "compressed", "question")) * 1024
    lines.append(f"- {LABELS[key]}: private memory added by extraction {added / MIB:.2f} MiB <= "
                 + (f"dictionary {dictionary / MIB:.2f} MiB + 2 MiB: "
                    f"{verdict(added <= dictionary + MEMORY_MARGIN)}" if dictionary else
                    "dictionary + 2 MiB: not judged, list names no dictionary"))
    ours, peer = (medians(result, key, "compressed", 0), medians(result, key, "nsis_lzma", 2))
    lines.append(f"- {LABELS[key]}: decompression per byte, NSIS from its .onInit / the "
                 f"launcher from Yes = {peer / ours:.2f} >= 1 (reported): {verdict(peer >= ours)}")
    return lines


def goals(result):
    lines = ["", "### The goals", "",
             "Launcher file size <= the NSIS /SOLID lzma self-extractor's, and <= "
             f"{XZ_MARGIN} x (xz -9e of the payload + the stub); the private memory that "
             "extraction adds to the launcher (its peak from the Yes press to the installer's "
             "start, less its memory at the question, which is Wine's and the dialog's) <= the "
             "dictionary + 2 MiB; decompression at least as fast per byte as NSIS's LZMA "
             "self-extractor (reported, not required).", ""]
    for key in LABELS:
        lines += goal_lines(result, key)
    return lines


def speed_table(result):
    lines = ["", "### Under Wine: the Yes press to the installer's start", "",
             f"Each program run in turned order, {result['runs']} rounds after one uncounted "
             f"run of each, after a sync and {side_by_side.IDLE_SECONDS} s idle, into the same "
             "Wine %TEMP%. The installer's start: the last write of its start report (the test "
             "installer, asked by the bench's setup.cfg: in %TEMP% for NSIS, named by "
             "TEST_INSTALLER_SETTINGS in the launcher's run folder). The launchers from the Yes "
             "press sent from outside; NSIS (silent, no question) from its process start and "
             "from its .onInit, the first moment its script records, after its CRC check and "
             "without the start of a Wine process. Per byte: the package's bytes over the "
             "median.", "",
             "| Package | Program | median ms | MiB/s | NSIS from .onInit: median ms | MiB/s |",
             "|---|---|---|---|---|---|"]
    for key in LABELS:
        for program, label in TIMED:
            whole = medians(result, key, program, 0)
            if whole is None:
                lines.append(f"| {LABELS[key]} | {label} | {NO_COMPRESS} | - | - | - |")
                continue
            inside = medians(result, key, program, 2) if program.startswith("nsis") else None
            cells = [LABELS[key], label, milliseconds(whole), rate(result, key, whole)]
            cells += [milliseconds(inside), rate(result, key, inside)] if inside else ["-", "-"]
            lines.append("| " + " | ".join(cells) + " |")
    return lines


def rate(result, key, seconds):
    return f"{result['bytes'][key] / seconds / MIB:.1f}"


def memory_table(result):
    lines = ["", "Private memory (RssAnon, every millisecond; the highest of all runs): the "
             "launchers at the question (before the press), at the end of extraction (the last "
             "sample before the installer's start) and at the peak between; NSIS over its run.",
             "", "| Package | Program | at the question | end of extraction | peak of "
             "extraction | dictionary |", "|---|---|---|---|---|---|"]
    for key in LABELS:
        for program, label in TIMED:
            samples = result["samples"].get((key, program))
            if not samples:
                lines.append(f"| {LABELS[key]} | {label} | {NO_COMPRESS} | - | - | - |")
            elif program.startswith("nsis"):
                peak = max(s[1] for s in samples)
                lines.append(f"| {LABELS[key]} | {label} | - | - | {mib(peak)} (whole run) | - |")
            else:
                dictionary = result["dictionary"][key] if program == "compressed" else None
                stages = [mib(memory(result, key, program, stage)) for stage in
                          ("question", "end", "extraction")]
                lines.append(f"| {LABELS[key]} | {label} | " + " | ".join(stages) + " | "
                             + (f"{dictionary / MIB:.2f} MiB |" if dictionary else "- |"))
    return lines


def mib(kib):
    return f"{kib / 1024:.1f} MiB"


def raw_table(result):
    lines = ["", "Every run, in the order run: ms from the request (NSIS: its process start), "
             "NSIS also from its .onInit, and the launchers' peak of extraction in KiB:", "",
             "| Package | Program | Runs |", "|---|---|---|"]
    for (key, program), samples in result["samples"].items():
        label = dict(TIMED)[program]
        lines.append(f"| {LABELS[key]} | {label} | "
                     + ", ".join(milliseconds(s[0]) for s in samples) + " |")
        if program.startswith("nsis"):
            lines.append(f"| {LABELS[key]} | {label}, from .onInit | "
                         + ", ".join(milliseconds(s[2]) for s in samples) + " |")
        else:
            lines.append(f"| {LABELS[key]} | {label}, peak KiB | "
                         + ", ".join(str(s[3]["extraction"]) for s in samples) + " |")
    if not result["compress"]:
        lines.append(f"| both | launcher, wrap --compress | {NO_COMPRESS} |")
    return lines


def report(result):
    return (intro(result) + size_table(result) + time_table(result) + goals(result)
            + speed_table(result) + memory_table(result) + raw_table(result))
