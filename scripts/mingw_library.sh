#!/usr/bin/env bash
# Builds a static library for the i686 mingw compiler from Debian's own source package, of the
# version this machine's -dev package came from, so that both builds of the tool link the same.
# Usage: mingw_library.sh BUILD_DIR SOURCE_PACKAGE. Everything lives in BUILD_DIR/mingw: apt's
# lists and sources list of the build's own (the system's configuration is only read), the
# fetched source (kept: a rebuild does not fetch again), the tree, and the library installed in
# BUILD_DIR/mingw/install/SOURCE_PACKAGE.
# Exit 0 when the library is built or was kept; 0 with a warning when the source cannot be
# fetched (the Windows tool is then built without it); 1 when the source's checksums do not
# match its .dsc or the build fails.
set -euo pipefail

build=$1
package=$2
script_dir=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$build/mingw"
top=$(cd "$build/mingw" && pwd)
prefix=$top/install/$package
kept=$top/source/$package
result=$top/$package.result
host=i686-w64-mingw32
jobs=${JOBS:-4}

# The host's -dev package whose source version the Windows build takes.
declare -A dev_package=([xz-utils]=liblzma-dev)

# build_PACKAGE TREE PREFIX: configure, build and install the static library alone.
build_xz-utils() {
    # Only what launcher-pack uses: raw LZMA1 and the x86 filter, no programs, docs or threads.
    (cd "$1" && ./configure -q --host=$host CC=$host-gcc-posix CFLAGS=-O2 --prefix="$2" \
        --disable-shared --enable-static --disable-dependency-tracking --disable-nls \
        --disable-threads --disable-xz --disable-xzdec --disable-lzmadec --disable-lzmainfo \
        --disable-lzma-links --disable-scripts --disable-doc --disable-microlzma \
        --disable-lzip-decoder --enable-encoders=lzma1,x86 --enable-decoders=lzma1,x86 \
        --enable-checks=crc32 &&
        make -s -C src/liblzma -j "$jobs" && make -s -C src/liblzma install) >"$top/$package.log" 2>&1
}

say() { echo "mingw_library.sh: $package: $*" >&2; }

# What CMake reads of this run: rewritten only when it changes, as the Windows tree reconfigures on it.
record() {
    [ "$(cat "$result" 2>/dev/null)" = "$1" ] || printf '%s\n' "$1" >"$result"
}

[ -n "${dev_package[$package]:-}" ] || { say "no build is known for it"; exit 1; }
version=$(dpkg-query -W -f='${source:Version}' "${dev_package[$package]}" 2>/dev/null) ||
    { say "${dev_package[$package]} is not installed, whose version to build"; exit 1; }
stamp=$top/$package.stamp
exec 9>"$top/$package.lock"
flock 9
if [ "$(cat "$stamp" 2>/dev/null)" = "$version" ] && [ -d "$prefix/lib" ]; then
    record "built $version"
    exit 0
fi
rm -f "$stamp"

# apt with the build's own sources list and state: deb-src entries for the machine's mirrors.
apt_options=(-q -o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$top/apt/sources.list.d"
             -o Dir::State::Lists="$top/apt/lists" -o Dir::Cache="$top/apt/cache"
             -o APT::Sandbox::User=root -o Acquire::Retries=1 -o Acquire::http::Timeout=30)
fetch() {
    mkdir -p "$top/apt/sources.list.d" "$top/apt/lists/partial" "$top/apt/cache/archives/partial"
    python3 "$script_dir/debian_source_list.py" >"$top/apt/sources.list.d/debian-source.sources" &&
        apt-get "${apt_options[@]}" update >"$top/apt.log" 2>&1 &&
        rm -rf "$kept.partial" && mkdir -p "$kept.partial" &&
        (cd "$kept.partial" && apt-get "${apt_options[@]}" source --download-only \
            "$package=$version") >>"$top/apt.log" 2>&1 &&
        rm -rf "$kept" && mv "$kept.partial" "$kept"
}

dsc=$kept/${package}_${version#*:}.dsc
if [ ! -f "$dsc" ]; then
    if ! fetch; then
        tail -n 5 "$top/apt.log" >&2 || true
        say "warning: the source of $version cannot be fetched (see $top/apt.log);" \
            "launcher-pack.exe is built without it"
        rm -rf "$prefix"
        record "not fetched"
        exit 0
    fi
fi

# dpkg-source checks every file's size and checksums against the .dsc, and applies Debian's patches.
tree=$top/tree/$package-$version
rm -rf "$tree" "$prefix"
mkdir -p "$top/tree"
record "not built"
if ! dpkg-source --no-copy -x "$dsc" "$tree" >"$top/$package.log" 2>&1; then
    cat "$top/$package.log" >&2
    say "refused: the source in $kept does not match its .dsc"
    rm -rf "$tree"
    exit 1
fi
start=$(date +%s)
if ! "build_$package" "$tree" "$prefix"; then
    tail -n 30 "$top/$package.log" >&2
    say "the build failed (see $top/$package.log)"
    rm -rf "$prefix"
    exit 1
fi
echo "$version" >"$stamp"
record "built $version"
say "built $version for $host in $(($(date +%s) - start)) s"
