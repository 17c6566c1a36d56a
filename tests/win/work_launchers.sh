#!/bin/sh
# Writes the launchers of test_launcher_work into OUT: slow.exe (the test installer beside
# 40 MiB of noise, compressed at level 0, whose literals are the decoder's slowest road),
# failing_slow.exe (the same with a setup.exe that is not a program), failing_stored.exe (that
# setup.exe and a few bytes, stored).
# Usage: work_launchers.sh LAUNCHER_PACK STUB INSTALLER OUT
set -eu
pack=$1 stub=$2 installer=$3 out=$4
rm -rf "$out/slow" "$out/failing" "$out/failing_stored"
mkdir -p "$out/slow" "$out/failing" "$out/failing_stored"
python3 -c "import random, sys; open(sys.argv[1], 'wb').write(random.Random(26).randbytes(40 << 20))" \
    "$out/slow/noise.bin"
cp "$installer" "$out/slow/setup.exe"
printf 'report=%%WORK_TEST_REPORT%%\r\n' >"$out/slow/setup.cfg"
cp "$out/slow/noise.bin" "$out/failing/noise.bin"
echo "not a program" >"$out/failing/setup.exe"
echo "not a program" >"$out/failing_stored/setup.exe"
echo "read me" >"$out/failing_stored/readme.txt"
"$pack" wrap --quiet --compress --compress-level=0 -o "$out/slow.exe" --stub "$stub" \
    --title "Slow Setup" --prompt "Install the slow package?" "$out/slow"
"$pack" wrap --quiet --compress --compress-level=0 -o "$out/failing_slow.exe" --stub "$stub" \
    "$out/failing" 2>/dev/null
"$pack" wrap --quiet -o "$out/failing_stored.exe" --stub "$stub" "$out/failing_stored" 2>/dev/null
rm -rf "$out/slow" "$out/failing" "$out/failing_stored"
