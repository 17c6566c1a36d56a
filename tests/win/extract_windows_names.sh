#!/bin/sh
# launcher-pack built for Windows: extract refuses a device name and names equal but for letter
# case, writing nothing, and extracts a payload without them.
# Usage: extract_windows_names.sh EMULATOR TOOL.exe
set -e
emulator=$1
tool=$2
dir=$(mktemp -d "${TMPDIR:-/tmp}/extract-windows-names.XXXXXX")
trap 'rm -rf "$dir"' EXIT
# A record: its size (little-endian, under 256 here), its name and a zero, its data.
record() { printf "\\$(printf '%03o' ${#2})\\000\\000\\000%s\\000%s" "$1" "$2"; }
end() { printf '\000\000\000\000'; }
{ record setup.exe MZ; record aux.txt x; end; } >"$dir/device.bin"
{ record setup.exe MZ; record a.txt x; record A.TXT y; end; } >"$dir/cased.bin"
{ record setup.exe MZ; record a.txt x; end; } >"$dir/plain.bin"
for bad in device:"is a device on Windows" cased:"are one file on Windows"; do
    name=${bad%%:*}
    if $emulator "$tool" extract -o "$dir/$name" "$dir/$name.bin" 2>"$dir/err"; then
        echo "extract took $name.bin"; exit 1
    fi
    grep -q "${bad#*:}" "$dir/err" || { cat "$dir/err"; exit 1; }
    [ ! -e "$dir/$name" ] || { echo "extract left $dir/$name"; exit 1; }
done
$emulator "$tool" extract -q -o "$dir/plain" "$dir/plain.bin"
[ "$(cat "$dir/plain/a.txt")" = x ]
