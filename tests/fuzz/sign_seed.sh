#!/bin/sh
# Signs LAUNCHER with a certificate made here and puts the signed file and its PKCS#7 into DIR.
# Usage: sign_seed.sh LAUNCHER DIR
set -e
work=$(mktemp -d "${TMPDIR:-/tmp}/sign-seed.XXXXXX")
trap 'rm -rf "$work"' EXIT
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout "$work/key.pem" -out "$work/cert.pem" \
    -subj '/CN=Fuzz Seed Signer' -addext extendedKeyUsage=codeSigning >"$work/log" 2>&1
osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$1" -out "$2/signed.exe" \
    >>"$work/log" 2>&1
osslsigncode extract-signature -in "$2/signed.exe" -out "$2/signature.der" >>"$work/log" 2>&1
