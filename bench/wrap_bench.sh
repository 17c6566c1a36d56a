#!/usr/bin/env bash
# Wraps a 1 GiB package and copies the same bytes with cp, side by side in one run, and prints
# both times and their ratio (the goal: wrap within about twice the time of cp); then the time
# and peak resident memory of list, verify and extract of that 1 GiB launcher (the goal: a few
# MiB whatever the launcher's size, as they read it in place).
# Usage: bench/wrap_bench.sh [BUILD]   (builds BUILD's Release launcher-pack and the stub first)
set -euo pipefail
build=${1:-build}
rounds=${ROUNDS:-3}
make -s tool stub BUILD="$build" >/dev/null
tool="$build/tool/src/cli/launcher-pack"
stub="$build/win/launcher-stub.exe"
work=$(mktemp -d "${TMPDIR:-/tmp}/wrap-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

mkdir "$work/package"
head -c 1073741824 /dev/urandom >"$work/package/data.cab"
printf 'MZ' >"$work/package/setup.exe"
cat "$work/package/data.cab" >/dev/null  # both runs read from the page cache

seconds() { local start=$(date +%s%N); "$@" >/dev/null; echo $((($(date +%s%N) - start) / 1000000)); }
median() { sort -n | sed -n "$(((rounds + 1) / 2))p"; }

copy_times=() wrap_times=()
for _ in $(seq "$rounds"); do
    copy_times+=("$(seconds cp "$work/package/data.cab" "$work/copy.bin")")
    rm -f "$work/copy.bin"
    wrap_times+=("$(seconds "$tool" wrap -o "$work/launcher.exe" --stub "$stub" "$work/package")")
    "$tool" verify "$work/launcher.exe" >/dev/null
    rm -f "$work/launcher.exe"
done
# The payload streams through a fixed buffer: the peak memory does not grow with the package.
if [ -x /usr/bin/time ]; then
    rss=$(/usr/bin/time -f %M "$tool" wrap -o "$work/launcher.exe" --stub "$stub" "$work/package" 2>&1 >/dev/null)
    echo "launcher-pack wrap of 1 GiB: peak resident memory ${rss} KiB"
fi
copy=$(printf '%s\n' "${copy_times[@]}" | median)
wrap=$(printf '%s\n' "${wrap_times[@]}" | median)
echo "1 GiB package, median of $rounds rounds: cp ${copy} ms, launcher-pack wrap ${wrap} ms," \
    "ratio $(awk -v w="$wrap" -v c="$copy" 'BEGIN { printf "%.2f", w / c }')"

# Reading the launcher: alternating rounds, each command's median and every raw value.
[ -x /usr/bin/time ] || exit 0
[ -f "$work/launcher.exe" ] || "$tool" wrap -o "$work/launcher.exe" --stub "$stub" "$work/package" >/dev/null
declare -A runs
for _ in $(seq "$rounds"); do
    for command in list verify extract; do
        args=("$work/launcher.exe")
        [ "$command" = extract ] && { rm -rf "$work/out"; args=(-o "$work/out" "$work/launcher.exe"); }
        runs[$command]+="$(/usr/bin/time -f '%e %M' "$tool" "$command" "${args[@]}" 2>&1 >/dev/null | tail -n 1);"
    done
done
rm -rf "$work/out"
for command in list verify extract; do
    raw=${runs[$command]%;}
    seconds=$(tr ';' '\n' <<<"$raw" | cut -d' ' -f1 | median)
    kib=$(tr ';' '\n' <<<"$raw" | cut -d' ' -f2 | median)
    echo "launcher-pack $command of the 1 GiB launcher: median ${seconds} s, peak resident" \
        "memory ${kib} KiB (raw seconds and KiB: ${raw//;/, })"
done
