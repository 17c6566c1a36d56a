#!/usr/bin/env bash
# Runs every libFuzzer target of the native tree for the given number of seconds each.
# Usage: fuzz.sh NATIVE_BUILD_DIR SECONDS
set -euo pipefail
build=$1; seconds=$2
shopt -s nullglob
for fuzzer in "$build"/tests/fuzz/fuzz_*; do
    [ -x "$fuzzer" ] || continue
    name=$(basename "$fuzzer")
    corpus="$build/fuzz-corpus/$name"
    mkdir -p "$corpus"
    echo "fuzzing $name for ${seconds}s"
    "$fuzzer" -max_total_time="$seconds" -print_final_stats=0 "$corpus" \
        >"$build/$name.log" 2>&1 || { tail -n 40 "$build/$name.log"; exit 1; }
done
