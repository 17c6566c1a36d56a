#!/usr/bin/env bash
# The release of make dist: packed again (in another folder, under another umask) it gives the
# same bytes, the Linux tool rebuilt in another folder is the same file, every link of its
# README and manual leads to a file of the archive, the README's three commands work as written
# in the unpacked folders (on Linux, and in cmd under Wine) and write the same launcher, and
# under Wine the zip's launcher-pack.exe wraps the sample package into the same launcher as the
# Linux tool.
# Usage: check_dist.sh BUILD_DIR TOOL_PATH (launcher-pack's path in a build tree), after make
# dist and make win, with Wine set up by with_wine.sh.
set -euo pipefail

build=$(cd "$1" && pwd)
tool_path=$2
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
dist=$build/dist
work=$build/dist-check
rm -rf "$work"
mkdir -p "$work"

fail() {
    echo "check_dist.sh: $*" >&2
    exit 1
}

# The release files that make dist wrote, SHA256SUMS first.
(cd "$dist" && sha256sum --quiet -c SHA256SUMS) || fail "$dist/SHA256SUMS does not match"
mapfile -t archives < <(awk '{ print $2 }' "$dist/SHA256SUMS")
[ ${#archives[@]} -eq 2 ] || fail "SHA256SUMS names ${#archives[@]} archives, not 2"

# Packed again from the same binaries: the same bytes.
(umask 077 && "$source_dir/scripts/dist.sh" "$work/again" "$build/dist-tool/$tool_path" \
    "$build/win/$tool_path.exe" "$build/win/launcher-stub.exe" >/dev/null)
for file in SHA256SUMS "${archives[@]}"; do
    cmp "$dist/$file" "$work/again/$file" || fail "$file differs when packed again"
done

# Each archive holds its folder: the tool, the stub, the README, the licence, the manual and
# the pictures; every relative link of the README and the manual names one of its files.
linux=${archives[0]%.tar.gz}
windows=${archives[1]%.zip}
tar -xzf "$dist/$linux.tar.gz" -C "$work"
python3 -m zipfile -e "$dist/$windows.zip" "$work"
expect="LICENSE README.md docs/branded-dialog.png docs/failure-dialog.png \
docs/launcher-dialog.png docs/launcher-pack.md launcher-pack launcher-stub.exe"
expect=$(echo $expect)
[ "$(cd "$work/$linux" && find . -type f | sed 's|^\./||' | sort | xargs)" = "$expect" ] ||
    fail "$linux.tar.gz does not hold $expect"
[ "$(cd "$work/$windows" && find . -type f | sed 's|^\./||' | sort | xargs)" = \
    "${expect/launcher-pack /launcher-pack.exe }" ] || fail "$windows.zip does not hold the same"
cmp "$work/$linux/launcher-stub.exe" "$work/$windows/launcher-stub.exe"
for document in README.md docs/launcher-pack.md; do
    grep -o '](\([^)#]*\)[)#]' "$work/$linux/$document" | sed 's/^](//; s/.$//' |
        grep -v -e '^$' -e '^[a-z]*://' | while read -r link; do
        [ -f "$work/$linux/$(dirname "$document")/$link" ] ||
            fail "$document links $link, which the archive lacks"
    done
done
grep -q '^MIT License' "$work/$linux/LICENSE" || fail "LICENSE is not the MIT licence"
# The same version and the same liblzma, which both compress with.
versions=$("$work/$linux/launcher-pack" --version)
[ "$versions" = "$(wine "$work/$windows/launcher-pack.exe" --version | tr -d '\r')" ] ||
    fail "the two tools give different versions"
echo "$versions" | grep -qx 'compresses with liblzma [0-9.]*' ||
    fail "the tools do not name the liblzma they compress with: $versions"
version=$(echo "$versions" | head -n 1)
case $linux in
    "${version// /-}-linux-x86_64") ;;
    *) fail "$linux.tar.gz is not named after the tool's version, $version" ;;
esac

# The Linux tool built again in another folder, by the Makefile's own configure: the same file.
make --no-print-directory -C "$source_dir" "$work/tool/CMakeCache.txt" DIST_TOOL="$work/tool" \
    >/dev/null
cmake --build "$work/tool" --target launcher-pack -j 4 >"$work/tool.log" 2>&1 ||
    { tail -n 40 "$work/tool.log"; exit 1; }
strip -p -o "$work/rebuilt-launcher-pack" "$work/tool/$tool_path"
cmp "$work/$linux/launcher-pack" "$work/rebuilt-launcher-pack" ||
    fail "launcher-pack built in another folder differs"

# The README's three commands, as written, each folder given a package of the sample's files.
# readme_block HEADING LANGUAGE: the lines of the first block of LANGUAGE under ## HEADING.
readme_block() {
    awk -v heading="## $1" -v fence="\`\`\`$2" '
        /^## / { inside = ($0 == heading) }
        inside && $0 == fence { block = 1; next }
        block && $0 == "```" { exit }
        block { print }' "$work/$linux/README.md"
}
three="A branded, compressed launcher in three commands"
for folder in "$linux" "$windows"; do
    mkdir "$work/$folder/product"
    cp "$build/win/tools/testinstaller/setup.exe" "$source_dir"/samples/brelvane/* \
        "$work/$folder/product/"
done
readme_block "$three" sh >"$work/three.sh"
[ "$(grep -c . "$work/three.sh")" = 3 ] || fail "the README's sh block has not three commands"
(cd "$work/$linux" && sh -e "$work/three.sh" >"$work/three.out" 2>&1) ||
    { cat "$work/three.out"; fail "the README's commands fail on Linux"; }
n=0
readme_block "$three" bat | while IFS= read -r line; do
    n=$((n + 1))
    printf '%s\r\n' "$line" >"$work/$windows/step$n.bat"
    (cd "$work/$windows" && wine cmd /c "step$n.bat" >"$work/three.out" 2>&1) ||
        { cat "$work/three.out"; fail "the README's command fails in cmd: $line"; }
done
[ -f "$work/$windows/step3.bat" ] || fail "the README's bat block has not three commands"
cmp "$work/$linux/acme-setup.exe" "$work/$windows/acme-setup.exe" ||
    fail "the README's commands write different launchers on Linux and on Windows"
"$work/$linux/launcher-pack" list "$work/$linux/acme-setup.exe" | grep -q 'Acme 3.1 Setup' ||
    fail "the README's launcher is not branded"
"$work/$linux/launcher-pack" list "$work/$linux/acme-setup.exe" | grep -q '^method	lzma' ||
    fail "the README's launcher is not compressed"

# The sample package wrapped by each tool, which finds the stub beside itself.
mkdir "$work/package"
cp "$build/win/tools/testinstaller/setup.exe" "$source_dir"/samples/brelvane/* "$work/package/"
cd "$work"
"$linux/launcher-pack" wrap -q -o linux-setup.exe package
wine "$windows/launcher-pack.exe" wrap -q -o windows-setup.exe package
cmp linux-setup.exe windows-setup.exe || fail "the two tools wrap the sample differently"
"$linux/launcher-pack" verify linux-setup.exe >/dev/null
rm -rf "$work"
echo "the release packs and builds to the same bytes; both tools wrap the same launcher"
