#!/usr/bin/env bash
# Packs launcher-pack's release archives and SHA256SUMS: the same bytes from the same binaries.
# Usage: dist.sh OUT_DIR LINUX_TOOL WINDOWS_TOOL STUB. Each archive holds one folder: the tool
# (stripped), the stub, the release's README.md (docs/release/README.md), LICENSE,
# docs/launcher-pack.md and the pictures these two show. Every file is dated SOURCE_DATE_EPOCH,
# by default the time of the source's last commit.
set -euo pipefail

out=$1
linux_tool=$2
windows_tool=$3
stub=$4
source_dir=$(cd "$(dirname "$0")/.." && pwd)
: "${SOURCE_DATE_EPOCH:=$(git -C "$source_dir" log -1 --format=%ct 2>/dev/null || true)}"
if [ -z "$SOURCE_DATE_EPOCH" ]; then
    echo "dist.sh: no commit to date the release by; set SOURCE_DATE_EPOCH" >&2
    exit 1
elif ! [[ $SOURCE_DATE_EPOCH =~ ^[0-9]+$ ]]; then
    echo "dist.sh: SOURCE_DATE_EPOCH=$SOURCE_DATE_EPOCH: not seconds since 1970" >&2
    exit 1
fi
# Zip keeps local times; the names sort alike everywhere.
export SOURCE_DATE_EPOCH TZ=UTC LC_ALL=C

version=$("$linux_tool" --version | sed -n 's/^launcher-pack \([^ ]*\)$/\1/p')
if [ -z "$version" ]; then
    echo "dist.sh: $linux_tool --version gives no version" >&2
    exit 1
fi

# The pictures in docs/ that the README and the manual show.
mapfile -t pictures < <(cat "$source_dir/docs/release/README.md" "$source_dir/docs/launcher-pack.md" |
    grep -o '](\(docs/\)\?[^)/]*\.png)' | sed 's|^](\(docs/\)\?||; s|)$||' | sort -u)

mkdir -p "$out"
stage=$(mktemp -d "$out/.stage.XXXXXX")
trap 'rm -rf "$stage"' EXIT

# stage FOLDER STRIP TOOL: the release's folder, its modes and times the same on every run.
stage() {
    local folder=$stage/$1 strip=$2 tool=$3
    mkdir -p "$folder/docs"
    # -p keeps the PE header's time stamp (none) instead of writing the time of stripping.
    "$strip" -p -o "$folder/$(basename "$tool")" "$tool"
    cp "$stub" "$folder/launcher-stub.exe"
    cp "$source_dir/docs/release/README.md" "$source_dir/LICENSE" "$folder/"
    cp "$source_dir/docs/launcher-pack.md" "$folder/docs/"
    for picture in "${pictures[@]}"; do cp "$source_dir/docs/$picture" "$folder/docs/"; done
    find "$folder" -type d -exec chmod 755 {} +
    find "$folder" -type f -exec chmod 644 {} +
    chmod 755 "$folder/$(basename "$tool")"
    find "$folder" -exec touch -h -d "@$SOURCE_DATE_EPOCH" {} +
}

linux=launcher-pack-$version-linux-x86_64
windows=launcher-pack-$version-windows-x86
stage "$linux" strip "$linux_tool"
stage "$windows" i686-w64-mingw32-strip "$windows_tool"

tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --format=gnu -C "$stage" -cf - "$linux" | gzip -9n >"$stage/$linux.tar.gz"
# -X: no extra fields (owners, extended times); -D: no folder entries; the names in order.
(cd "$stage" && find "$windows" -type f | sort | zip -q -9 -X -D "$windows.zip" -@)

(cd "$stage" && sha256sum "$linux.tar.gz" "$windows.zip" >SHA256SUMS)
for file in "$linux.tar.gz" "$windows.zip" SHA256SUMS; do
    mv -f "$stage/$file" "$out/$file"
done
echo "dist.sh: launcher-pack $version in $out:"
sed 's/^/  /' "$out/SHA256SUMS"
