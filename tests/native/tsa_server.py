#!/usr/bin/env python3
"""A time-stamp server on the loopback for the tests: openssl ts answers each request.

Usage: tsa_server.py TSA_CERT TSA_KEY WORK_DIR REQUESTS
Prints its port, answers REQUESTS requests (or waits a minute for each at most) and ends.
"""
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


class Handler(http.server.BaseHTTPRequestHandler):
    def do_POST(self):
        query = os.path.join(work, "query.tsq")
        reply = os.path.join(work, "reply.tsr")
        with open(query, "wb") as f:
            f.write(self.rfile.read(int(self.headers["Content-Length"])))
        subprocess.run(["openssl", "ts", "-reply", "-config", config, "-queryfile", query,
                        "-signer", cert, "-inkey", key, "-out", reply],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(reply, "rb") as f:
            body = f.read()
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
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
