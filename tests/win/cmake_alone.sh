#!/bin/sh
# The Windows tree configured and built by CMake alone, with the toolchain file and no
# launcher-pack given or on the PATH: the tree builds one for this machine from the same
# source, which finds the tree's stub, and the launcher carries the payload named by
# LAUNCHER_PAYLOAD once launcher-pack verify accepts it. Then a tree that takes launcher-pack
# from the PATH, whose wrap-without-stub check is skipped as that tool looks elsewhere.
# The stub built there, with a compiler launcher set (one that records each command it runs), is
# the calling tree's own to the byte, the launcher's code compiled through both; and its
# launcher-pack.exe, built without the Windows liblzma that make deps builds, offers no
# compression.
# Usage: cmake_alone.sh SOURCE_DIR WORK_DIR STUB EMULATOR
set -eu
source_dir=$1
work=$2
own_stub=$3
emulator=$4
rm -rf "$work"
mkdir -p "$work"

# One record: setup.exe of two bytes, then the end marker.
printf '\002\000\000\000setup.exe\000MZ\000\000\000\000' >"$work/custom.payload"
printf 'not a payload at all' >"$work/garbage.payload"

# configure TREE LOG [ARGUMENT...]: the Windows tree by the toolchain file alone.
configure() {
    tree=$1
    log=$2
    shift 2
    cmake -S "$source_dir" -B "$tree" \
        -DCMAKE_TOOLCHAIN_FILE="$source_dir/cmake/i686-w64-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=MinSizeRel "$@" >"$log" 2>&1 || { cat "$log"; exit 1; }
}

# wrap_check TREE: runs that tree's test_wrap_without_stub, its output in ctest.log.
wrap_check() {
    (cd "$1" && ctest -R '^test_wrap_without_stub$' --output-on-failure -V) \
        >"$work/ctest.log" 2>&1 || { cat "$work/ctest.log"; exit 1; }
}

printf '#!/bin/sh\necho "$*" >>"%s/launched"\nexec "$@"\n' "$work" >"$work/record.sh"
chmod +x "$work/record.sh"
configure "$work/win" "$work/configure.log" -DLAUNCHER_PAYLOAD="$work/custom.payload" \
    -DLAUNCHER_PACK_ON_PATH=LAUNCHER_PACK_ON_PATH-NOTFOUND \
    -DCMAKE_CXX_COMPILER_LAUNCHER="$work/record.sh"
cmake --build "$work/win" --target launcher_pack_tool launcher launcher-stub launcher-pack -j 2 \
    >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log"; exit 1; }

# Another folder, the same bytes: no time stamp or build path in the image.
cmp "$own_stub" "$work/win/launcher-stub.exe"
# The launcher's code went through the byte alignment and then the launcher set before it.
grep -q -- ' -o [^ ]*lzma_decoder\.cpp\.obj\.s -S [^ ]*lzma_decoder\.cpp$' "$work/launched" ||
    { echo "the compiler launcher set did not run the assembly step"; exit 1; }
grep -q -- ' -c .*lzma_decoder\.cpp\.obj\.s -o ' "$work/launched" ||
    { echo "the compiler launcher set did not run the assembler step"; exit 1; }

tool=$work/win/host-launcher-pack/src/cli/launcher-pack
# Built for this machine, not cross-compiled: it runs here.
"$tool" verify "$work/win/launcher.exe"
"$tool" list "$work/win/launcher.exe" | grep -q '^1	setup.exe	2	'
wrap_check "$work/win"
grep -q 'tests passed, 0 tests failed out of 1' "$work/ctest.log"
! grep -q 'did not run' "$work/ctest.log" || { cat "$work/ctest.log"; exit 1; }
sh "$(dirname "$0")/compressed_on_windows.sh" "$emulator" "$work/win/src/cli/launcher-pack.exe" \
    "$tool" "$work/win/launcher-stub.exe" without-liblzma

# Payloads that the build must refuse, each with verify's reason, and no launcher built.
cp "$work/win/launcher.exe" "$work/a-launcher.payload"
rm "$work/win/launcher.exe"
for bad in "garbage.payload:neither a launcher nor a payload" \
    "a-launcher.payload: a launcher, not a payload"; do
    configure "$work/win" "$work/configure.log" -DLAUNCHER_PAYLOAD="$work/${bad%%:*}"
    if cmake --build "$work/win" --target launcher -j 2 >"$work/build.log" 2>&1; then
        echo "${bad%%:*} was built into a launcher"
        exit 1
    fi
    grep -q "${bad%%:*}.*${bad#*:}" "$work/build.log" || { tail -n 40 "$work/build.log"; exit 1; }
    test ! -e "$work/win/launcher.exe"
done

# launcher-pack on the PATH: used as it is, and not asked to find this tree's stub.
mkdir "$work/bin"
ln -s "$tool" "$work/bin/launcher-pack"
PATH=$work/bin:$PATH configure "$work/on-path" "$work/configure.log"
grep -q "launcher-pack: $work/bin/launcher-pack\$" "$work/configure.log" ||
    { cat "$work/configure.log"; exit 1; }
wrap_check "$work/on-path"
grep -q 'skipped: .* was not built by this tree' "$work/ctest.log" ||
    { cat "$work/ctest.log"; exit 1; }
rm -rf "$work"
echo "the Windows tree built by CMake alone"
