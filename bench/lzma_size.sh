#!/usr/bin/env bash
# Reports what our LZMA decoder (with the x86 filter, the header and CRC-32) costs in a launcher:
# the Windows tree's objects linked into a bare image that calls them, bytes from its link map.
# Usage: lzma_size.sh [BUILD_DIR]
set -euo pipefail

build=${1:-build}
make --no-print-directory "$build/win/CMakeCache.txt" BUILD="$build" >/dev/null
cmake --build "$build/win" --target lzma_decoder >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/calls.cpp" <<'END'
#include "lzma/crc32.h"
#include "lzma/lzma_decoder.h"
#include "lzma/lzma_header.h"
static lzma::Decoder decoder;
static lzma::Crc32Table table;
extern "C" void __stdcall Start() {
    static unsigned char in[64], out[64], dictionary[4096];
    lzma::Header header;
    lzma::ReadHeader(in, sizeof in, &header);
    lzma::Setup setup = {header.lc, header.lp, header.pb, header.filter == lzma::FILTER_X86,
                         header.decodedBytes, 36, dictionary, lzma::DictionaryToAllocate(header)};
    size_t inPos = 0, outPos = 0;
    if (lzma::DecoderInit(&decoder, setup))
        lzma::Decode(&decoder, in, &inPos, sizeof in, out, &outPos, sizeof out);
    lzma::Crc32Init(&table);
    out[0] = (unsigned char)lzma::Crc32Update(table, 0, out, outPos);
}
END
i686-w64-mingw32-g++-posix -Os -fno-exceptions -fno-rtti -ffunction-sections \
    -fno-asynchronous-unwind-tables -mno-accumulate-outgoing-args -mno-stack-arg-probe \
    -fomit-frame-pointer -mpreferred-stack-boundary=2 -Isrc -c "$work/calls.cpp" -o "$work/calls.o"
i686-w64-mingw32-g++-posix -nostdlib -Wl,-e,_Start@0 -Wl,--gc-sections -Wl,--file-alignment,512 \
    -Wl,-Map,"$work/calls.map" "$work/calls.o" "$build/win/src/lzma/liblzma_decoder.a" \
    -lmsvcrt -lkernel32 -o "$work/calls.exe"
echo "bytes of code and constants, by object (calls.o is the caller):"
awk -f "$(dirname "$0")/map_sizes.awk" "$work/calls.map" | sort -rn
awk -f "$(dirname "$0")/map_sizes.awk" "$work/calls.map" |
    awk '/lzma_decoder|x86_filter|lzma_header|crc32/ { sum += $1 } END { print sum, "in all (decoder, filter, header, CRC-32)" }'
