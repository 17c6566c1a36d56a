"""The compression benchmark's two packages: 31 of Wine's i386 DLLs, and the sample with a zip.

The DLLs are chosen by a rule that gives the same files wherever Debian's Wine 8.0 is
installed: one DLL per family (its name less trailing digits and underscores, so that
d3dx9_24 to d3dx9_43 or msvcp60 to msvcp140 count once; the largest of each family, ties by
name), then the largest 31 of at most 6 MiB (the few above it, mshtml, wined3d, shell32,
msxml3 and windowscodecs, would be 77 MiB alone). A product ships one build of a library, not
twenty near-copies that would flatter a long dictionary.
"""
import os
import re
import shutil
import zipfile

MIB = 1 << 20
WINE_DLLS = "/usr/lib/i386-linux-gnu/wine/i386-windows"
CORPUS_DLLS = 31  # with setup.exe, the 32 entries a package may hold
LARGEST_DLL = 6 * MIB
SAMPLE = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "samples",
                      "brelvane")
ZIP_NAME = "brelvane-data.zip"
ZIP_TIME = (2023, 2, 18, 0, 0, 0)  # fixed, so that the zip's bytes are the same every run


def family(name):
    return re.sub(r"[0-9_]+$", "", name[:-len(".dll")])


def dll_corpus(folder=WINE_DLLS):
    """The rule's DLLs, largest first: one per family, the largest 31 of at most 6 MiB."""
    sized = [(os.path.getsize(os.path.join(folder, name)), name) for name in os.listdir(folder)
             if name.endswith(".dll") and os.path.isfile(os.path.join(folder, name))]
    largest = {}
    for size, name in sorted(sized, key=lambda item: (-item[0], item[1])):
        largest.setdefault(family(name), (size, name))
    ranked = sorted(largest.values(), key=lambda item: (-item[0], item[1]))
    chosen = [name for size, name in ranked if size <= LARGEST_DLL][:CORPUS_DLLS]
    if len(chosen) < CORPUS_DLLS:
        raise RuntimeError(f"{folder} holds only {len(chosen)} DLLs for the corpus")
    return [os.path.join(folder, name) for name in chosen]


def dll_package(directory, installer, dlls):
    """The DLLs and the test installer as setup.exe."""
    os.makedirs(directory)
    for path in dlls:
        shutil.copy2(path, directory)  # their times kept: NSIS stores them
    shutil.copy(installer, os.path.join(directory, "setup.exe"))
    return directory


def zip_of(path, files):
    """A deflate zip (level 9) of the files, as an installer's own archive would be."""
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED, compresslevel=9) as archive:
        for source in files:
            entry = zipfile.ZipInfo(os.path.basename(source), ZIP_TIME)
            entry.compress_type = zipfile.ZIP_DEFLATED
            with open(source, "rb") as f:
                archive.writestr(entry, f.read())


def compressed_package(directory, installer, dlls, setup_cfg):
    """The sample's files (its setup.cfg replaced by the bench's), setup.exe and a zip of the
    DLLs: a package whose bulk is compressed already."""
    os.makedirs(directory)
    for name in os.listdir(SAMPLE):
        shutil.copy(os.path.join(SAMPLE, name), directory)
    with open(os.path.join(directory, "setup.cfg"), "w") as f:
        f.write(setup_cfg)
    shutil.copy(installer, os.path.join(directory, "setup.exe"))
    zip_of(os.path.join(directory, ZIP_NAME), dlls)
    return directory


def package_files(directory):
    """The package's files in the order wrap takes a folder's: the byte order of their names."""
    return [os.path.join(directory, name) for name in
            sorted(os.listdir(directory), key=os.fsencode)]
