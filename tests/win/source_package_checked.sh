#!/bin/sh
# scripts/mingw_library.sh with every fetch failing (a proxy that nobody serves): a build that
# has the library keeps it without fetching; a kept source whose bytes differ from its .dsc is
# refused and nothing is built; a build that cannot fetch goes on without the library.
# Usage: source_package_checked.sh MINGW_LIBRARY_SH MINGW_DIR (a build's, with xz-utils built)
set -eu
script=$1
mingw=$(cd "$2" && pwd)
dir=$(mktemp -d "${TMPDIR:-/tmp}/source-package.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() {
    echo "source_package_checked.sh: $*" >&2
    exit 1
}
export http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9
library=$mingw/install/xz-utils/lib/liblzma.a
before=$(stat -c %Y "$library")
"$script" "$(dirname "$mingw")" xz-utils 2>"$dir/err" || { cat "$dir/err"; exit 1; }
[ ! -s "$dir/err" ] || { cat "$dir/err"; fail "a built library was not kept quietly"; }
[ "$(stat -c %Y "$library")" = "$before" ] || fail "a built library was built again"

# Each row: a damage done to a copy of the kept source, by a command given the folder.
for damage in "orig byte: python3 -c 'import sys; p = sys.argv[1]; d = bytearray(open(p, \"rb\").read()); d[len(d) // 2] ^= 1; open(p, \"wb\").write(d)' \"\$1\"/*.orig.tar.*" \
    "debian cut: truncate -s -1 \"\$1\"/*.debian.tar.*" \
    "dsc missing a file: rm \"\$1\"/*.debian.tar.*"; do
    build=$dir/build-${damage%%:*}
    mkdir -p "$build/mingw/source"
    cp -r "$mingw/source/xz-utils" "$build/mingw/source/"
    sh -c "${damage#*: }" damage "$build/mingw/source/xz-utils"
    if "$script" "$build" xz-utils 2>"$dir/err"; then
        cat "$dir/err"
        fail "${damage%%:*}: a source that does not match its .dsc was built"
    fi
    grep -q 'refused: the source in .* does not match its .dsc' "$dir/err" ||
        { cat "$dir/err"; exit 1; }
    [ ! -e "$build/mingw/install/xz-utils" ] && [ ! -e "$build/mingw/xz-utils.stamp" ] ||
        fail "${damage%%:*}: something was installed"
done

# Nothing kept, nothing fetched: the build goes on, without the library, and says so.
"$script" "$dir/fresh" xz-utils 2>"$dir/err" || { cat "$dir/err"; exit 1; }
grep -q 'warning: the source of .* cannot be fetched' "$dir/err" || { cat "$dir/err"; exit 1; }
[ "$(cat "$dir/fresh/mingw/xz-utils.result")" = "not fetched" ] || fail "no 'not fetched' result"
[ ! -e "$dir/fresh/mingw/install/xz-utils" ] || fail "a library was installed unfetched"
