#!/usr/bin/env bash
# Runs launcher.exe with the sample package under Wine and reports, stage by stage, what can be
# seen from outside it: its dialog, the files it writes, the installer, the clean-up, its end.
# Usage: demo.sh BUILD_DIR. Without a display (or with LAUNCHER_FORCE_XVFB set) it runs on
# Xvfb and answers the dialogs itself; on your display you answer them.
set -euo pipefail

if [ "${1:-}" != --inside ]; then
    build=${1:-build}
    auto=""
    if [ -z "${DISPLAY:-}" ] || [ -n "${LAUNCHER_FORCE_XVFB:-}" ]; then auto=1; fi
    DEMO_AUTO=$auto exec "$(dirname "$0")/with_wine.sh" "$build" "$0" --inside "$build"
fi

build=$(cd "$2" && pwd)
launcher=$build/win/launcher.exe
peek_exe=$build/win/tools/peek/peek.exe
shots=$build/demo
desktop=brelvane-demo
dialog_title="Brelvane 2.0 Setup"
installer_class=Tamberlochvin_Win
started=$(date +%s.%N)
# Waits give up after this many seconds: a person may take a while to answer.
limit=$([ -n "$DEMO_AUTO" ] && echo 60 || echo 900)

say() { printf '[%5.1fs] %s\n' "$(awk "BEGIN { print $(date +%s.%N) - $started }")" "$*"; }
stage() { printf '\n== %s\n' "$*"; }
fail() { say "demo stopped: $*"; exit 1; }

# peek ARGS...: what peek.exe sees, on the demo's own desktop when it made one.
peek() {
    local where=()
    [ -n "$DEMO_AUTO" ] && where=(--desktop "$desktop")
    wine "$peek_exe" "${where[@]}" "$@" 2>/dev/null | tr -d '\r'
}
# field LINE KEY: one key=value field of a line of peek.
field() { tr '\t' '\n' <<<"$1" | sed -n "s/^$2=//p" | head -n1; }
dialog_lines() { peek --title "$dialog_title" | awk '/^window/{keep = /class=#32770/} keep'; }
control() { grep -P "^control\t.*\ttext=$2\t" <<<"$1" | head -n1 || true; }
launcher_alive() { peek --process launcher.exe | grep -q '^process'; }

# wait_for DESCRIPTION COMMAND...: polls COMMAND until it succeeds; stops the demo after $limit.
wait_for() {
    local what=$1 deadline=$(($(date +%s) + limit)); shift
    until "$@"; do
        [ "$(date +%s)" -lt "$deadline" ] || fail "no $what after ${limit}s"
        sleep 0.3
    done
}

# crop FILE RECT: the part of the screen that a window at RECT covers.
crop() {
    IFS=, read -r l t r b <<<"$2"
    import -window root -crop "$((r - l))x$((b - t))+$l+$t" +repage "$1"
}

# shot NAME [RECT]: on Xvfb the whole screen and the window at RECT; on your display only the
# window at RECT, if any.
shot() {
    local file=$shots/$1.png
    if [ -n "$DEMO_AUTO" ]; then
        import -window root "$file"
        [ -z "${2:-}" ] || crop "$shots/$1-window.png" "$2"
    elif [ -n "${2:-}" ]; then
        crop "$file" "$2"
    else
        return 0
    fi
    say "screenshot: $file"
}

# click LINE: a click in the middle of the control or window that LINE of peek describes.
click() {
    IFS=, read -r l t r b <<<"$(field "$1" rect)"
    xdotool mousemove $(((l + r) / 2)) $(((t + b) / 2)) click 1
}

# The files that appeared in the run's own folder (~lp and five hex digits, inside the temporary
# directory) since the start, in the order written, each as FOLDER/NAME.
new_files() {
    find "$temp_dir" -mindepth 2 -maxdepth 2 -type f -path "$temp_dir/~lp*/*" -newer "$marker" \
        -printf '%T@ %P\n' | sort -n | cut -d' ' -f2-
}
# A path below the temporary directory as Windows writes it.
windows_name() { printf '%s\\%s' "$temp_win" "${1//\//\\}"; }
some_new_files() { [ -n "$(new_files)" ]; }

start_launcher() {
    stage "1. Start"
    [ -f "$launcher" ] || fail "$launcher is missing: run make win first"
    mkdir -p "$shots" && rm -f "$shots"/*.png
    temp_win=$(wine cmd /c echo %TEMP% | tr -d '\r')
    temp_dir=$(winepath -u "$temp_win" 2>/dev/null)
    marker=$shots/.started && touch "$marker"
    say "temporary directory: $temp_win ($temp_dir)"
    say "starting $(basename "$launcher") ($(stat -c %s "$launcher") bytes) on display $DISPLAY"
    if [ -n "$DEMO_AUTO" ]; then
        say "Xvfb display: this script answers the dialogs itself"
        wine explorer /desktop="$desktop",1024x768 "$launcher" >/dev/null 2>&1 &
    else
        say "your display: answer the dialogs yourself"
        wine "$launcher" >/dev/null 2>&1 &
    fi
}

dialog_up() {
    dialog=$(dialog_lines)
    grep -q $'^window\t.*\tvisible=1' <<<"$dialog"
}

show_dialog() {
    stage "2. The launcher's dialog"
    wait_for "launcher dialog" dialog_up
    local window text yes
    window=$(head -n1 <<<"$dialog")
    text=$(grep -P '^control\tid=1001\t' <<<"$dialog" | head -n1)
    yes=$(control "$dialog" Yes)
    say "dialog \"$(field "$window" title)\" at $(field "$window" rect), process $(field "$window" pid)"
    say "it asks: \"$(field "$text" text)\"; buttons: $(grep -oP '^control\tid=[12]\tclass=Button\ttext=\K[^\t]+' <<<"$dialog" | paste -sd' ' | sed 's/ / and /')"
    [ "$(field "$yes" focus)" = 1 ] && say "the keyboard focus is on \"Yes\""
    say "files written so far: $(new_files | wc -l)"
    shot 1-dialog "$(field "$window" rect)"
    if [ -n "$DEMO_AUTO" ]; then
        say "pressing \"Yes\""
        click "$yes"
    else
        say "press \"Yes\" to install (or \"No\" to end it here)"
    fi
}

answered() { ! launcher_alive || some_new_files; }

# After "No" (on your display) the launcher ends with nothing written.
report_refusal() {
    stage "3. The launcher ended without installing"
    say "files written to the temporary directory: $(new_files | wc -l)"
    exit 0
}

show_extraction() {
    wait_for "answer" answered
    some_new_files || report_refusal
    stage "3. The package is written into the temporary directory"
    dialog=$(dialog_lines)
    local text
    text=$(grep -P '^control\tid=1001\t' <<<"$dialog" | head -n1)
    say "the dialog's text now: \"$(field "$text" text)\"; visible=$(field "$(head -n1 <<<"$dialog")" visible)"
    written=$(new_files)
    say "the run's own folder: $(windows_name "$(dirname "$(head -n1 <<<"$written")")")"
    for name in $written; do say "written: $(windows_name "$name") ($(stat -c %s "$temp_dir/$name") bytes)"; done
}

installer_up() {
    installer=$(peek --class "$installer_class" --process setup.exe)
    grep -q $'^window\t' <<<"$installer"
}

show_installer() {
    stage "4. The installer runs"
    wait_for "installer window" installer_up
    local window process
    window=$(grep $'^window\t' <<<"$installer" | head -n1)
    process=$(grep $'^process\t' <<<"$installer" | head -n1 || true)
    say "process $(field "$process" pid): $(field "$process" image)"
    say "window of class $installer_class: \"$(field "$window" title)\""
    say "the launcher's dialog is hidden: visible=$(field "$(dialog_lines | head -n1)" visible)"
    shot 2-installer "$(field "$window" rect)"
}

# "Finish" can be pressed; or the installer is gone already (its window closed by hand).
finish_or_gone() {
    ! installer_up || [ "$(field "$(control "$installer" Finish)" enabled)" = 1 ]
}

show_installed() {
    stage "5. The installer has installed the product"
    wait_for "enabled \"Finish\" button" finish_or_gone
    installer_up || { say "the installer's window was closed without \"Finish\""; return 0; }
    local progress folder
    progress=$(grep -P '^control\tid=101\t' <<<"$installer" | head -n1)
    say "installer says: \"$(field "$progress" text)\""
    folder=$(grep -oP 'into \K.*' <<<"$(field "$progress" text)" || true)
    if [ -n "$folder" ]; then
        for f in "$(winepath -u "$folder" 2>/dev/null)"/*; do say "installed: $folder$(basename "$f")"; done
    fi
    shot 3-installed "$(field "$(grep $'^window\t' <<<"$installer" | head -n1)" rect)"
    if [ -n "$DEMO_AUTO" ]; then
        say "pressing \"Finish\""
        click "$(control "$installer" Finish)"
    else
        say "press \"Finish\" in the installer's window"
    fi
}

installer_gone() { ! peek --class "$installer_class" --process setup.exe | grep -q .; }
written_gone() {
    for name in $written; do [ ! -e "$temp_dir/$name" ] || return 1; done
}
launcher_gone() { ! launcher_alive; }

show_end() {
    stage "6. The installer ends; the launcher cleans up and ends"
    wait_for "end of the installer" installer_gone
    say "no setup.exe process and no window of class $installer_class any more"
    wait_for "removal of the written files" written_gone
    for name in $written; do say "removed: $(windows_name "$name")"; done
    [ -d "$temp_dir/$(dirname "$(head -n1 <<<"$written")")" ] || say "removed: the run's own folder"
    wait_for "end of launcher.exe" launcher_gone
    say "launcher.exe has ended; no window of it is left: $(dialog_lines | grep -c '^window' || true)"
    shot 4-end
    stage "Done: screenshots in $shots"
}

start_launcher
show_dialog
show_extraction
show_installer
show_installed
show_end
