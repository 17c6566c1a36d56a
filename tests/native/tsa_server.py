#!/usr/bin/env python3
"""A time-stamp server on the loopback for the tests, answering by openssl: an RFC 3161 query
(`osslsigncode -ts`) by `openssl ts`, an Authenticode one (`-t`) by `openssl cms` signing the
signature it is sent, which becomes the counter-signature.

Usage: tsa_server.py TSA_CERT TSA_KEY WORK_DIR REQUESTS
Prints its port, answers REQUESTS requests (or waits a minute for each at most) and ends.
"""
import base64
import http.server
import os
import subprocess
import sys

cert, key, work, requests = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
config = os.path.join(work, "tsa.cnf")
with open(config, "w") as f:
    f.write(f"""[ tsa ]
default_tsa = test_tsa
[ test_tsa ]
serial = {os.path.join(work, "tsa.serial")}
crypto_device = builtin
signer_digest = sha256
default_policy = 1.2.3.4.1
digests = sha1, sha256, sha384, sha512
ess_cert_id_alg = sha256
""")


def header(der):
    """Where the contents of the DER element at the start of `der` begin, and their length."""
    length, at = der[1], 2
    if length & 0x80:
        count, length = length & 0x7F, 0
        for byte in der[2:2 + count]:
            length = length << 8 | byte
        at += count
    return at, length


def contents(der):
    at, length = header(der)
    return der[at:at + length]


def last_element(elements):
    at = 0
    while True:
        start, length = header(elements[at:])
        if at + start + length >= len(elements):
            return elements[at:]
        at += start + length


def signature_in(request):
    """The signature an Authenticode request holds, the last element at each level of
    SEQUENCE { type, SEQUENCE { data, [0] { OCTET STRING } } }."""
    element = contents(request)
    for _ in range(3):
        element = contents(last_element(element))
    return element


def openssl(*arguments):
    subprocess.run(["openssl", *arguments], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        body = self.rfile.read(int(self.headers["Content-Length"]))
        query = os.path.join(work, "query")
        reply = os.path.join(work, "reply")
        rfc3161 = self.headers.get("Content-Type") == "application/timestamp-query"
        with open(query, "wb") as f:
            f.write(body if rfc3161 else signature_in(base64.b64decode(body)))
        if rfc3161:
            openssl("ts", "-reply", "-config", config, "-queryfile", query, "-signer", cert,
                    "-inkey", key, "-out", reply)
        else:
            openssl("cms", "-sign", "-binary", "-nodetach", "-md", "sha256", "-in", query,
                    "-signer", cert, "-inkey", key, "-outform", "DER", "-out", reply)
        with open(reply, "rb") as f:
            body = f.read()
        if not rfc3161:
            body = base64.b64encode(body)
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply" if rfc3161
                         else "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
server.timeout = 60
print(server.server_address[1], flush=True)
for _ in range(requests):
    server.handle_request()
