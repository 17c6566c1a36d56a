#!/bin/sh
# Signs LAUNCHER with a certificate made here and puts the signed file and its PKCS#7 into DIR.
# Usage: sign_seed.sh LAUNCHER DIR
set -e
work=$(mktemp -d "${TMPDIR:-/tmp}/sign-seed.XXXXXX")
trap 'rm -rf "$work"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout "$work/key.pem" -out "$work/cert.pem" \
    -subj '/CN=Fuzz Seed Signer' -addext extendedKeyUsage=codeSigning >"$work/log" 2>&1 ||
    { cat "$work/log"; exit 1; }
# osslsigncode writes only new files: each is made here, then copied over the last build's.
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$1" -out "$work/signed.exe" \
    >>"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
osslsigncode extract-signature -in "$work/signed.exe" -out "$work/signature.der" \
    >>"$work/log" 2>&1 || { cat "$work/log"; exit 1; }
cp "$work/signed.exe" "$work/signature.der" "$2/"
