#!/usr/bin/env bash
# Builds lzma_measure optimised for this machine and runs it on the DLL package for each setting.
# Usage: lzma_measure.sh OUT_DIR "LEVEL DICT_MIB X86"...  (dictionary 0: the level's own)
# The package: the 31 largest of Wine's i386 DLLs below 8 MiB, one per family (names equal but
# for digits and underscores), about 110 MiB.
set -euo pipefail
out=$1; shift
src=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$out"
for flags in -O2 -Os; do
    g++ -std=c++17 $flags -I"$src/src" "$src/bench/lzma_measure.cpp" \
        "$src/src/compress/payload_compressor_lzma.cpp" "$src/src/compress/reference_decoder_lzma.cpp" "$src"/src/lzma/*.cpp -llzma \
        -o "$out/lzma_measure$flags"
done
dlls=/usr/lib/i386-linux-gnu/wine/i386-windows
mapfile -t package < <(cd "$dlls" && python3 -c '
import os, re
files = sorted(((os.path.getsize(f), f) for f in os.listdir(".") if f.endswith(".dll")), reverse=True)
seen, pick = set(), []
for size, name in files:
    family = re.sub(r"[\d_]", "", name)
    if family in seen: continue
    seen.add(family)
    if size < 8 << 20: pick.append(name)
    if len(pick) == 31: break
print("\n".join(sorted(pick)))' | sed "s|^|$dlls/|")
# LZMA_MEASURE_FLAGS=-Os measures our decoder built as for the launcher (but natively).
for setting in "$@"; do
    # shellcheck disable=SC2086
    "$out/lzma_measure${LZMA_MEASURE_FLAGS:--O2}" $setting "${package[@]}"
done
