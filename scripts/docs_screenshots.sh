#!/usr/bin/env bash
# Takes the README's pictures under Xvfb: the launcher's dialog (from the demo), the failure
# dialog over it (a launcher whose setup.exe is not a program), the dialog at work with its
# bar, and a branded launcher's dialog.
# Usage: docs_screenshots.sh BUILD_DIR (after make demo and make stub in that build).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" != --inside ]; then
    LAUNCHER_FORCE_XVFB=1 scripts/demo.sh "$1"
    cp "$1/demo/1-dialog-window.png" "$repo/docs/launcher-dialog.png"
    LAUNCHER_FORCE_XVFB=1 exec scripts/with_wine.sh "$1" "$0" --inside "$1"
fi

build=$(cd "$2" && pwd)
work=$build/docs-shots
peek_exe=$build/win/tools/peek/peek.exe
desktop=brelvane-docs
rm -rf "$work" && mkdir -p "$work/package"
echo "not a program" >"$work/package/setup.exe"
"$build/tool/src/cli/launcher-pack" wrap -o "$work/failing.exe" --stub "$build/win/launcher-stub.exe" \
    "$work/package" >/dev/null

peek() { wine "$peek_exe" --desktop "$desktop" "$@" 2>/dev/null | tr -d '\r'; }
field() { tr '\t' '\n' <<<"$1" | sed -n "s/^$2=//p" | head -n1; }
find=(--title "Brelvane 2.0 Setup")
dialogs() { peek "${find[@]}" | LC_ALL=C grep -aP '^window\t.*class=#32770.*visible=1' || true; }
wait_dialogs() {
    for _ in $(seq 100); do
        [ "$(dialogs | wc -l)" -ge "$1" ] && return 0
        sleep 0.2
    done
    echo "docs_screenshots: expected $1 dialogs" >&2 && exit 1
}
# The visible dialogs with a margin around them all, into the picture $1.
shoot_dialogs() {
    IFS=, read -r l t r b <<<"$(dialogs | while read -r line; do field "$line" rect; done |
        awk -F, 'NR == 1 { l = $1; t = $2; r = $3; b = $4 }
                 { if ($1 < l) l = $1; if ($2 < t) t = $2; if ($3 > r) r = $3; if ($4 > b) b = $4 }
                 END { print l - 12 "," t - 12 "," r + 12 "," b + 12 }')"
    import -window root -crop "$((r - l))x$((b - t))+$l+$t" +repage "$1"
}

# Starts launcher $1 in the desktop and clicks its "Yes".
start_and_press_yes() {
    wine explorer /desktop="$desktop",1024x768 "$1" >/dev/null 2>&1 &
    wait_dialogs 1
    yes=$(peek --title "Brelvane 2.0 Setup" | grep -P '^control\tid=1\t' | head -n1)
    IFS=, read -r l t r b <<<"$(field "$yes" rect)"
    xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
}

start_and_press_yes "$work/failing.exe"
wait_dialogs 2
sleep 0.5
# The launcher's dialog with the failure dialog over it, and a margin around both.
shoot_dialogs "$repo/docs/failure-dialog.png"
xdotool key Escape

# A launcher of 40 MiB of noise (seconds to decode) at work, its bar part-way; Escape stops it.
for _ in $(seq 100); do
    [ "$(dialogs | wc -l)" -eq 0 ] && break
    sleep 0.2
done
mkdir -p "$work/slow"
cp "$build/win/tools/testinstaller/setup.exe" "$work/slow/setup.exe"
python3 -c "import random, sys; open(sys.argv[1], 'wb').write(random.Random(26).randbytes(40 << 20))" \
    "$work/slow/noise.bin"
"$build/tool/src/cli/launcher-pack" wrap --quiet --compress --compress-level=0 -o "$work/slow.exe" \
    --stub "$build/win/launcher-stub.exe" "$work/slow" >/dev/null
start_and_press_yes "$work/slow.exe"
sleep 1.5
shoot_dialogs "$repo/docs/launcher-progress.png"
xdotool key Escape

# A launcher branded as docs/launcher-pack.md shows, its question alone; "No" ends it.
python3 "$repo/tests/win/make_brand_icon.py" "$work/brand.ico"
cp "$build/win/tools/testinstaller/setup.exe" "$work/package/setup.exe"
# Found by its class: a title beyond ASCII would not pass peek's command line whole.
find=(--class "#32770")
for _ in $(seq 100); do
    [ "$(dialogs | wc -l)" -eq 0 ] && break
    sleep 0.2
done
"$build/tool/src/cli/launcher-pack" wrap -o "$work/branded.exe" \
    --stub "$build/win/launcher-stub.exe" --title "Müller Büro 2.0 Setup" \
    --prompt "Müller Büro 2.0 jetzt installieren?" --icon "$work/brand.ico" "$work/package" \
    >/dev/null
wine explorer /desktop="$desktop",1024x768 "$work/branded.exe" >/dev/null 2>&1 &
wait_dialogs 1
sleep 0.5
shoot_dialogs "$repo/docs/branded-dialog.png"
xdotool key Escape

# The same launcher with a German section, shown in a German locale: the dialog grown for the
# longer question, and the buttons' own labels.
for _ in $(seq 100); do
    [ "$(dialogs | wc -l)" -eq 0 ] && break
    sleep 0.2
done
cat >"$work/translated.conf" <<'END'
title = Müller Büro 2.0 Setup
prompt = Do you wish to install Müller Büro 2.0 now?
[de]
title = Müller Büro 2.0 Einrichtung
prompt = Möchten Sie Müller Büro 2.0 jetzt installieren? Es dauert nur eine Minute.
yes = &Ja
no = &Nein
END
"$build/tool/src/cli/launcher-pack" wrap -q -o "$work/translated.exe" \
    --stub "$build/win/launcher-stub.exe" --settings "$work/translated.conf" \
    --icon "$work/brand.ico" "$work/package" >/dev/null
LANG=de_DE.UTF-8 LC_ALL=de_DE.UTF-8 wine explorer /desktop="$desktop",1024x768 \
    "$work/translated.exe" >/dev/null 2>&1 &
wait_dialogs 1
sleep 0.5
shoot_dialogs "$repo/docs/translated-dialog.png"
xdotool key Escape
