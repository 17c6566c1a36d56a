#!/bin/sh
# Runs a Windows test program beside a folder that holds NAME as a symbolic link to itself, a
# name whose attributes the system cannot read (Wine cannot resolve it), named to it in
# LAUNCHER_LOOPED_FOLDER as a Windows path.
# Usage: with_looped_name.sh NAME WINE PROGRAM ARGS...
name=$1
wine=$2
shift 2
folder=$(mktemp -d "${TMPDIR:-/tmp}/looped-name.XXXXXX")
trap 'rm -rf "$folder"' EXIT
trap 'exit 1' INT TERM HUP
ln -s "$name" "$folder/$name"
LAUNCHER_LOOPED_FOLDER="Z:$(printf '%s' "$folder" | tr / '\\')"
export LAUNCHER_LOOPED_FOLDER
"$wine" "$@"
