#!/bin/sh
# launcher-pack built for Windows reads a launcher's signature with the system's crypt32 and
# says what the build machine's tool says with libcrypto: the signer, the digest, the time
# stamp; and it refuses the launcher once a byte of it changed after signing.
# Usage: signed_on_windows.sh EMULATOR TOOL.exe HOST_TOOL STUB.exe TSA_SERVER
set -e
emulator=$1
tool=$2
host=$3
stub=$4
tsa_server=$5
dir=$(mktemp -d "${TMPDIR:-/tmp}/signed-on-windows.XXXXXX")
trap 'rm -rf "$dir"' EXIT
fail() {
    echo "signed_on_windows.sh: $*" >&2
    exit 1
}
# both OUT COMMAND ARGUMENT...: each tool's output and status, the library's name made one.
both() {
    out=$1
    shift
    s=0
    $emulator "$tool" "$@" >"$out.windows" 2>"$out.windows-err" || s=$?
    echo "status $s" >>"$out.windows"
    s=0
    "$host" "$@" >"$out.linux" 2>"$out.linux-err" || s=$?
    echo "status $s" >>"$out.linux"
    tr -d '\r' <"$out.windows" | sed "s/the system's crypt32/LIBRARY/" >"$out.w"
    sed 's/libcrypto/LIBRARY/' <"$out.linux" >"$out.l"
    cmp -s "$out.w" "$out.l" || { diff "$out.l" "$out.w"; fail "the tools differ on $*"; }
}
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout "$dir/key.pem" -out "$dir/cert.pem" \
    -subj '/O=Brelvane Test/CN=Brelvane Test Signer' -addext extendedKeyUsage=codeSigning \
    >"$dir/openssl.log" 2>&1 || { cat "$dir/openssl.log"; fail "openssl made no certificate"; }
mkdir "$dir/pkg"
cp "$stub" "$dir/pkg/setup.exe"
"$host" wrap -q -o "$dir/l.exe" --stub "$stub" "$dir/pkg"
osslsigncode sign -certs "$dir/cert.pem" -key "$dir/key.pem" -h sha256 -in "$dir/l.exe" \
    -out "$dir/s.exe" >"$dir/sign.log" 2>&1 || { cat "$dir/sign.log"; fail "osslsigncode failed"; }
both "$dir/verify" verify "$dir/s.exe"
grep -q "s.exe: signed by CN=Brelvane Test Signer, O=Brelvane Test with a sha256 digest" \
    "$dir/verify.w" || { cat "$dir/verify.w"; fail "verify named no signer"; }
grep -q '^status 0$' "$dir/verify.w" || fail "verify refused the signed launcher"
both "$dir/list" list "$dir/s.exe"
grep -q '^subject	CN=Brelvane Test Signer, O=Brelvane Test$' "$dir/list.w" ||
    { cat "$dir/list.w"; fail "list named no signer"; }
both "$dir/json" list --format=json "$dir/s.exe"
# changed IN OUT WHERE: one byte of IN changed (in the payload, or in the signer's RSA signature
# 100 bytes before the end) and the checksum made right, so that only the signature can tell.
changed() {
    python3 - "$1" "$2" "$3" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], "rb").read())
if sys.argv[3] == "payload":
    data[data.index(b"setup.exe\0MZ") + 10] ^= 0x01  # setup.exe's first byte
else:
    data[len(data) - 100] ^= 0x01
at = struct.unpack_from("<I", data, 0x3C)[0] + 24 + 64
data[at:at + 4] = bytes(4)
total = 0
for i in range(0, len(data), 2):
    total += data[i] | data[i + 1] << 8
    total = (total & 0xFFFF) + (total >> 16)
data[at:at + 4] = struct.pack("<I", ((total & 0xFFFF) + len(data)) & 0xFFFFFFFF)
open(sys.argv[2], "wb").write(data)
PY
}
changed "$dir/s.exe" "$dir/changed.exe" payload
$emulator "$tool" verify "$dir/changed.exe" >/dev/null 2>"$dir/changed.err" &&
    fail "verify took a launcher changed after it was signed"
grep -q 'refused: changed after it was signed' "$dir/changed.err" ||
    { cat "$dir/changed.err"; fail "verify gave another reason"; }
both "$dir/changed" list "$dir/changed.exe"
grep -q '^digest-matches	no$' "$dir/changed.w" || fail "list missed the change"
changed "$dir/s.exe" "$dir/forged.exe" signature
$emulator "$tool" verify "$dir/forged.exe" >/dev/null 2>"$dir/forged.err" &&
    fail "verify took a launcher whose signer's signature is broken"
grep -q "refused: changed after it was signed: its signer's signature does not hold: crypt32: " \
    "$dir/forged.err" || { cat "$dir/forged.err"; fail "crypt32 did not judge the signer"; }
# A subject the system would quote (a comma, quotes) and an RFC 3161 time stamp from a server of
# the test's own: both tools print the subject escaped alike and the same time.
openssl req -x509 -key "$dir/key.pem" -days 2 -out "$dir/rev.pem" \
    -subj '/O=Rev Org, "Acme"/CN=Rev Signer' -addext extendedKeyUsage=codeSigning \
    >"$dir/openssl.log" 2>&1 || { cat "$dir/openssl.log"; fail "openssl made no certificate"; }
openssl req -x509 -newkey rsa:2048 -nodes -days 2 -keyout "$dir/tsa-key.pem" -out "$dir/tsa.pem" \
    -subj '/CN=Rev Time' -addext extendedKeyUsage=critical,timeStamping \
    >"$dir/openssl.log" 2>&1 || { cat "$dir/openssl.log"; fail "openssl made no TSA certificate"; }
mkfifo "$dir/port"
python3 "$tsa_server" "$dir/tsa.pem" "$dir/tsa-key.pem" "$dir" 1 >"$dir/port" &
server=$!
exec 3<"$dir/port"
read -r port <&3 || fail "the time-stamp server gave no port"
osslsigncode sign -certs "$dir/rev.pem" -key "$dir/key.pem" -h sha256 \
    -ts "http://127.0.0.1:$port" -in "$dir/l.exe" -out "$dir/stamped.exe" >"$dir/sign.log" 2>&1 ||
    { cat "$dir/sign.log"; fail "osslsigncode failed to time-stamp"; }
wait "$server" || fail "the time-stamp server failed"
exec 3<&-
both "$dir/stamped" verify "$dir/stamped.exe"
grep -q 'stamped.exe: signed by CN=Rev Signer, O=Rev Org\\, \\"Acme\\" with a sha256 digest, time-stamped 2' \
    "$dir/stamped.w" || { cat "$dir/stamped.w"; fail "verify named no escaped signer or time"; }
both "$dir/stamped-list" list "$dir/stamped.exe"
grep -q '^timestamp	2[0-9-]*T[0-9:]*Z$' "$dir/stamped-list.w" ||
    { cat "$dir/stamped-list.w"; fail "list gave no time stamp"; }
both "$dir/stamped-json" list --format=json "$dir/stamped.exe"
exit 0
