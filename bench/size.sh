#!/usr/bin/env bash
# Reports the size of the launcher that carries an end-marker-only payload, its sections, the
# DLLs it imports and, from its link map, the objects that take the most bytes.
# Usage: size.sh [BUILD_DIR | EXE]; a build folder's launcher-stub.exe is built first.
set -euo pipefail

arg=${1:-build}
if [ -d "$arg" ]; then
    make --no-print-directory "$arg/win/CMakeCache.txt" BUILD="$arg" >/dev/null
    cmake --build "$arg/win" --target launcher-stub >/dev/null
    exe=$arg/win/launcher-stub.exe
else
    exe=$arg
fi

bytes=$(stat -c %s "$exe")
echo "$exe: $bytes bytes ($(awk "BEGIN { printf \"%.1f\", $bytes / 1024 }") KiB)"
echo "sections (their sizes in memory):"
i686-w64-mingw32-objdump -h "$exe" | awk '/^ *[0-9]+ \./ { print $2, $3 }' |
    while read -r name size; do printf '  %-8s %6d\n' "$name" "$((16#$size))"; done
echo "imported DLLs:"
i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: /  /p'

# The link map (written beside the build's objects) says which objects take the bytes.
map=$(find "$(dirname "$exe")" -maxdepth 3 -name "$(basename "$exe" .exe).map" | head -n1)
if [ -n "$map" ]; then
    echo "largest contributors ($map):"
    awk -f "$(dirname "$0")/map_sizes.awk" "$map" | sort -rn | head -n 12
fi
