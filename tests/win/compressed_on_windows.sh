#!/bin/sh
# launcher-pack built for Windows reads a launcher that the build machine's tool compressed
# (verify with our own decoder only, list, extract byte for byte), refuses a broken one, and
# refuses --compress, which it cannot do without liblzma.
# Usage: compressed_on_windows.sh EMULATOR TOOL.exe HOST_TOOL STUB.exe
set -e
emulator=$1
tool=$2
host=$3
stub=$4
dir=$(mktemp -d "${TMPDIR:-/tmp}/compressed-on-windows.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/pkg"
cp "$stub" "$dir/pkg/setup.exe"
seq 1 20000 >"$dir/pkg/numbers.txt"
"$host" wrap -q -o "$dir/c.exe" --stub "$stub" --compress "$dir/pkg"
$emulator "$tool" verify "$dir/c.exe" >"$dir/out"
grep -q 'compressed, decoded by our own decoder only: this build has no liblzma' "$dir/out" ||
    { cat "$dir/out"; exit 1; }
$emulator "$tool" list "$dir/c.exe" >"$dir/out"
grep -q '^method	lzma' "$dir/out" || { cat "$dir/out"; exit 1; }
$emulator "$tool" extract -q -o "$dir/x" "$dir/c.exe"
cmp "$dir/pkg/numbers.txt" "$dir/x/numbers.txt"
cmp "$dir/pkg/setup.exe" "$dir/x/setup.exe"
# One byte flipped 100 bytes into the stream, past the last LPKZ (the stub's code holds one too).
python3 - "$dir/c.exe" "$dir/broken.exe" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.rindex(b"LPKZ") + 28 + 100
data[at] ^= 0x40
open(sys.argv[2], "wb").write(data)
PY
if $emulator "$tool" verify "$dir/broken.exe" 2>"$dir/err"; then
    echo "verify took a broken stream"; exit 1
fi
grep -q 'refused: ' "$dir/err" || { cat "$dir/err"; exit 1; }
if $emulator "$tool" wrap -o "$dir/w.exe" --stub "$stub" --compress "$dir/pkg" 2>"$dir/err"; then
    echo "launcher-pack.exe compressed"; exit 1
fi
grep -q 'built without liblzma' "$dir/err" || { cat "$dir/err"; exit 1; }
[ ! -e "$dir/w.exe" ]
