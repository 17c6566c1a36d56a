#!/bin/sh
# launcher-pack of the build tree, given no --stub, wraps with this tree's stub: the launcher
# it writes is the one that --stub STUB writes. KIND is "own" for a tool built to find this
# tree's stub; any other tool is skipped (exit 77), as it looks elsewhere.
# Usage: wrap_without_stub.sh TOOL STUB KIND
set -e
tool=$1
stub=$2
if [ "$3" != own ]; then
    echo "skipped: $tool was not built by this tree, so it does not look for $stub"
    exit 77
fi
dir=$(mktemp -d "${TMPDIR:-/tmp}/wrap-without-stub.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/pkg"
printf 'MZ' >"$dir/pkg/setup.exe"
"$tool" wrap -o "$dir/found.exe" "$dir/pkg"
"$tool" wrap -o "$dir/given.exe" --stub "$stub" "$dir/pkg"
cmp "$dir/found.exe" "$dir/given.exe"
