#!/bin/sh
# Runs a Windows test program with a 64 KiB tmpfs as its small disk, named to it in
# LAUNCHER_SMALL_DISK as a Windows path; where no tmpfs can be mounted, runs it without one.
# Usage: on_small_disk.sh WINE PROGRAM ARGS...
wine=$1; shift
disk=$(mktemp -d "${TMPDIR:-/tmp}/small-disk.XXXXXX")
if mount -t tmpfs -o size=64k tmpfs "$disk" 2>/dev/null; then
    trap 'umount "$disk"; rmdir "$disk"' EXIT
    trap 'exit 1' INT TERM HUP
    LAUNCHER_SMALL_DISK="Z:$(printf '%s' "$disk" | tr / '\\')"
    export LAUNCHER_SMALL_DISK
else
    trap 'rmdir "$disk"' EXIT
    echo "no tmpfs could be mounted: the full-disk test skips" >&2
fi
"$wine" "$@"
