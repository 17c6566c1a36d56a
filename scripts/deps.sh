#!/usr/bin/env bash
# Installs the Debian packages that the build and the tests need, or says how to; with --build,
# then builds in BUILD_DIR/mingw the libraries that Debian packages for Linux only, from their
# source packages, for launcher-pack.exe (scripts/mingw_library.sh).
# Usage: deps.sh [--build BUILD_DIR] [PACKAGE...]; the packages named are needed too (make bench
# names its own).
set -euo pipefail

build=
if [ "${1:-}" = --build ]; then
    build=$2
    shift 2
fi
# Each source package built for the Windows compiler (its -dev package is in the list below).
mingw_sources=(xz-utils)

packages=(cmake make python3 g++ clang-14 libclang-rt-14-dev googletest liblzma-dev dpkg-dev
          g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
          wine wine32:i386 fonts-wine xvfb xdotool x11-apps imagemagick locales zip time
          libssl-dev openssl osslsigncode nsis wixl "$@")

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$p")
done
# The Japanese locale, in which a test runs a branded launcher as on a Japanese system; without
# it (not root here) that one test skips, so the rest still runs.
make_locale() {
    locale -a 2>/dev/null | grep -qix 'ja_JP.utf8' && return 0
    if [ "$(id -u)" != 0 ]; then
        echo "Missing locale ja_JP.UTF-8 (its test will skip); make it as root with:" >&2
        echo "  localedef -i ja_JP -f UTF-8 ja_JP.UTF-8" >&2
        return 0
    fi
    localedef -i ja_JP -f UTF-8 ja_JP.UTF-8
}
mingw_libraries() {
    [ -n "$build" ] || return 0
    for source in "${mingw_sources[@]}"; do
        "$(dirname "$0")/mingw_library.sh" "$build" "$source"
    done
}
[ ${#missing[@]} -eq 0 ] && { make_locale; mingw_libraries; exit; }

need_i386=false
dpkg --print-foreign-architectures | grep -qx i386 || need_i386=true

if [ "$(id -u)" != 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them as root with:" >&2
    $need_i386 && echo "  dpkg --add-architecture i386 &&" >&2
    echo "  apt-get update && apt-get install -y --no-install-recommends ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
$need_i386 && dpkg --add-architecture i386
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
make_locale
mingw_libraries
