#!/bin/sh
# The Windows tree configured and built by CMake alone, with the toolchain file and no
# launcher-pack given or on the PATH: the tree builds one for this machine from the same
# source, and the launcher carries the payload named by LAUNCHER_PAYLOAD.
# Usage: cmake_alone.sh SOURCE_DIR WORK_DIR
set -eu
source_dir=$1
work=$2
rm -rf "$work"
mkdir -p "$work"

# One record: setup.exe of two bytes, then the end marker.
printf '\002\000\000\000setup.exe\000MZ\000\000\000\000' >"$work/custom.payload"

cmake -S "$source_dir" -B "$work/win" \
    -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/i686-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DLAUNCHER_PAYLOAD="$work/custom.payload" \
    -DLAUNCHER_PACK_ON_PATH=LAUNCHER_PACK_ON_PATH-NOTFOUND >"$work/configure.log" 2>&1 ||
    { cat "$work/configure.log"; exit 1; }
cmake --build "$work/win" --target launcher_pack_tool launcher -j 2 >"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log"; exit 1; }

tool=$work/win/host-launcher-pack/src/pack/launcher-pack
# Built for this machine, not cross-compiled: it runs here.
"$tool" verify "$work/win/launcher.exe"
"$tool" list "$work/win/launcher.exe" | grep -q '^1	setup.exe	2	'
rm -rf "$work"
echo "the Windows tree built by CMake alone"
