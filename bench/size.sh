#!/usr/bin/env bash
# Reports the size of the launcher that carries an end-marker-only payload against its ceiling, its
# sections with the bytes each may still grow before its next 512-byte block of the file, the DLLs
# it imports and, from its link map, the objects that take the most bytes.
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
# The stub's ceiling; a launcher with a payload is larger by its payload.
ceiling=24576
if [ "$bytes" -le "$ceiling" ]; then
    echo "ceiling $ceiling: within it by $((ceiling - bytes)) bytes"
else
    echo "ceiling $ceiling: past it by $((bytes - ceiling)) bytes"
fi
# Each section takes whole 512-byte blocks of the file: what it may still grow before its next.
echo "sections (their sizes in memory, and the bytes left in their last 512-byte block):"
i686-w64-mingw32-objdump -h "$exe" | awk '/^ *[0-9]+ \./ { print $2, $3 }' |
    while read -r name size; do
        size=$((16#$size))
        printf '  %-8s %6d  %4d left\n' "$name" "$size" "$(((512 - size % 512) % 512))"
    done
echo "imported DLLs:"
i686-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: /  /p'

# The link map (written beside the build's objects) says which objects take the bytes.
map=$(find "$(dirname "$exe")" -maxdepth 3 -name "$(basename "$exe" .exe).map" | head -n1)
if [ -n "$map" ]; then
    echo "largest contributors ($map):"
    awk -f "$(dirname "$0")/map_sizes.awk" "$map" | sort -rn | head -n 12
fi
