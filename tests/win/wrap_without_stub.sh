#!/bin/sh
# launcher-pack of the build tree, given no --stub, wraps with this tree's stub: the launcher
# it writes is the one that --stub STUB writes.
# Usage: wrap_without_stub.sh TOOL STUB
set -e
tool=$1
stub=$2
dir=$(mktemp -d "${TMPDIR:-/tmp}/wrap-without-stub.XXXXXX")
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/pkg"
printf 'MZ' >"$dir/pkg/setup.exe"
"$tool" wrap -o "$dir/found.exe" "$dir/pkg"
"$tool" wrap -o "$dir/given.exe" --stub "$stub" "$dir/pkg"
cmp "$dir/found.exe" "$dir/given.exe"
