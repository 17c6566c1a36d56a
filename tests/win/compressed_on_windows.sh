#!/bin/sh
# launcher-pack built for Windows reads a launcher that the build machine's tool compressed
# (verify, list, extract byte for byte) and refuses a broken one. Built with liblzma, it writes
# under every compression setting the same bytes as the build machine's tool and names the same
# liblzma; built without, it offers no compression in its help, options, settings or --version.
# Usage: compressed_on_windows.sh EMULATOR TOOL.exe HOST_TOOL STUB.exe with-liblzma|without-liblzma
set -e
emulator=$1
tool=$2
host=$3
stub=$4
build=$5
dir=$(mktemp -d "${TMPDIR:-/tmp}/compressed-on-windows.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() {
    echo "compressed_on_windows.sh: $*" >&2
    exit 1
}
# run OUT ERR TOOL ARGUMENT...: the Windows tool's output without Wine's carriage returns.
run() {
    out=$1 err=$2
    shift 2
    status=0
    $emulator "$tool" "$@" >"$out.crlf" 2>"$err.crlf" || status=$?
    tr -d '\r' <"$out.crlf" >"$out"
    tr -d '\r' <"$err.crlf" >"$err"
    return $status
}
mkdir "$dir/pkg"
cp "$stub" "$dir/pkg/setup.exe"
seq 1 20000 >"$dir/pkg/numbers.txt"
head -c 50000 /dev/urandom >"$dir/pkg/noise.bin"
"$host" wrap -q -o "$dir/c.exe" --stub "$stub" --compress "$dir/pkg"
run "$dir/out" "$dir/err" verify "$dir/c.exe" || { cat "$dir/err"; exit 1; }
case $build in
    with-liblzma) checked='compressed, decoded by liblzma and by our own decoder' ;;
    *) checked='compressed, decoded by our own decoder only: this build has no liblzma' ;;
esac
grep -q "$checked" "$dir/out" || { cat "$dir/out"; exit 1; }
run "$dir/out" "$dir/err" list "$dir/c.exe"
grep -q '^method	lzma' "$dir/out" || { cat "$dir/out"; exit 1; }
run "$dir/out" "$dir/err" extract -q -o "$dir/x" "$dir/c.exe"
for name in setup.exe numbers.txt noise.bin; do cmp "$dir/pkg/$name" "$dir/x/$name"; done
# One byte flipped 100 bytes into the stream, past the last LPKZ (the stub's code holds one too).
python3 - "$dir/c.exe" "$dir/broken.exe" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
at = data.rindex(b"LPKZ") + 28 + 100
data[at] ^= 0x40
open(sys.argv[2], "wb").write(data)
PY
if run "$dir/out" "$dir/err" verify "$dir/broken.exe"; then fail "verify took a broken stream"; fi
grep -q 'refused: ' "$dir/err" || { cat "$dir/err"; exit 1; }

run "$dir/version" "$dir/err" --version
"$host" --version >"$dir/host-version"
printf 'compress = lzma\n' >"$dir/compress.conf"
if [ "$build" = with-liblzma ]; then
    cmp "$dir/host-version" "$dir/version" || fail "the two tools name different versions"
    grep -qx 'compresses with liblzma [0-9.]*' "$dir/version" || { cat "$dir/version"; exit 1; }
    # Each setting: the fast and the normal match finders, a dictionary given, the settings
    # file's keys; the x86 filter chosen by trials of both.
    printf 'compress-level = 1\n' >>"$dir/compress.conf"
    n=0
    for settings in "--compress" "--compress --compress-level=0" \
        "--compress --compress-level=3 --dictionary=64KiB" "--compress --compress-level=6" \
        "--settings $dir/compress.conf"; do
        n=$((n + 1))
        # shellcheck disable=SC2086
        "$host" wrap -q -o "$dir/linux-$n.exe" --stub "$stub" $settings "$dir/pkg"
        # shellcheck disable=SC2086
        run "$dir/out" "$dir/err" wrap -q -o "$dir/windows-$n.exe" --stub "$stub" $settings \
            "$dir/pkg" || { cat "$dir/err"; exit 1; }
        cmp "$dir/linux-$n.exe" "$dir/windows-$n.exe" ||
            fail "launcher-pack.exe wrap $settings writes other bytes than the Linux tool"
    done
    exit 0
fi
grep -qx 'cannot compress: built without liblzma' "$dir/version" || { cat "$dir/version"; exit 1; }
run "$dir/out" "$dir/err" help wrap
if grep -E -e '--compress|--dictionary|compress-level|^  dictionary' "$dir/out"; then
    fail "help wrap offers compression that this build cannot do"
fi
grep -q 'Compression: not in this build' "$dir/out" || { cat "$dir/out"; exit 1; }
# The option and the settings file's key alike: refused with the reason, and nothing written.
for settings in "--compress" "--settings $dir/compress.conf"; do
    # shellcheck disable=SC2086
    if run "$dir/out" "$dir/err" wrap -o "$dir/w.exe" --stub "$stub" $settings "$dir/pkg"; then
        fail "launcher-pack.exe wrap $settings compressed"
    fi
    grep -q 'cannot compress: it was built without liblzma' "$dir/err" ||
        { cat "$dir/err"; exit 1; }
    [ ! -e "$dir/w.exe" ]
done
