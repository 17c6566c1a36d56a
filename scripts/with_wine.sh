#!/usr/bin/env bash
# Runs a command with a private Wine prefix, a persistent wineserver and an Xvfb display,
# all started here with their output in files and stopped when the command ends.
# Usage: with_wine.sh BUILD_DIR COMMAND...
set -euo pipefail

build=$(cd "$1" && pwd); shift
export WINEPREFIX="$build/wineprefix" WINEDEBUG=-all WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$build/logs" "$WINEPREFIX"

cleanup() {
    wineserver -k >/dev/null 2>&1 || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" >/dev/null 2>&1 || true
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] || [ -n "${LAUNCHER_FORCE_XVFB:-}" ]; then
    exec 9>"$build/logs/xvfb.display"
    Xvfb -displayfd 9 -screen 0 1024x768x24 -nolisten tcp >"$build/logs/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 100); do
        [ -s "$build/logs/xvfb.display" ] && break
        sleep 0.1
    done
    exec 9>&-
    export DISPLAY=":$(head -n1 "$build/logs/xvfb.display")"
fi

wineserver -p >"$build/logs/wineserver.log" 2>&1 </dev/null
wine cmd /c exit </dev/null >"$build/logs/wine-warmup.log" 2>&1
# Wine's own fonts (MS Sans Serif, Marlett for the caption buttons), which this Wine build
# does not find in its data folder by itself.
fonts="$WINEPREFIX/drive_c/windows/Fonts"
if [ -d /usr/share/wine/fonts ] && [ ! -e "$fonts/marlett.ttf" ]; then
    ln -sf /usr/share/wine/fonts/* "$fonts/"
fi
# A crashing program ends at once instead of waiting in Wine's crash dialog.
wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f \
    </dev/null >>"$build/logs/wine-warmup.log" 2>&1

"$@"
