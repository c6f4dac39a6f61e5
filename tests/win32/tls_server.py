#!/usr/bin/env python3
# An HTTPS server on loopback for the WinHTTP tests under Wine, with a
# certificate from a test authority made here (Wine's TLS is the host's, so
# the server lives on the host side). Prints its port, then serves:
#   /list          a word list
#   /redirect?to=U a 302 to U
# Usage: tls_server.py FOLDER   (the authority's certificate goes to FOLDER/ca.pem)
import http.server
import os
import ssl
import subprocess
import sys
import urllib.parse

LIST = '[{"word":"語彙","url":"https://example.org/1"}]'.encode()


def make_identity(folder):
    def openssl(*args):
        subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    ca, key, csr, cert = (os.path.join(folder, n) for n in ("ca", "server.key", "server.csr", "server.pem"))
    openssl("req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
            "-subj", "/CN=Lumivale test authority", "-keyout", ca + ".key", "-out", ca + ".pem",
            "-addext", "basicConstraints=critical,CA:TRUE", "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-subj", "/CN=127.0.0.1",
            "-keyout", key, "-out", csr)
    ext = os.path.join(folder, "server.ext")
    with open(ext, "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nextendedKeyUsage=serverAuth\n"
                "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n")
    openssl("x509", "-req", "-in", csr, "-CA", ca + ".pem", "-CAkey", ca + ".key", "-CAcreateserial", "-days", "2",
            "-extfile", ext, "-out", cert)
    return cert, key


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        if url.path == "/list":
            self.send_response(200)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(LIST)))
            self.end_headers()
            self.wfile.write(LIST)
            return
        to = urllib.parse.parse_qs(url.query).get("to")
        self.send_response(302 if url.path == "/redirect" and to else 404)
        if to:
            self.send_header("Location", to[0])
        self.send_header("Content-Length", "0")
        self.end_headers()

    def log_message(self, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    # Room for every connection that a busy client opens at once.
    request_queue_size = 64

    def __init__(self, address, context):
        self.context = context
        super().__init__(address, Handler)

    def finish_request(self, request, client_address):
        # The handshake in the connection's own thread: done in accept, a
        # slow or stalled one would hold every other connection back.
        try:
            request = self.context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as e:
            # Said, so that a client's failure in the tests can be read here.
            print(f"tls_server: handshake with {client_address}: {e!r}", file=sys.stderr, flush=True)
            return
        super().finish_request(request, client_address)


def main():
    cert, key = make_identity(sys.argv[1])
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    # Bound and listening before the port is printed.
    server = Server(("127.0.0.1", 0), context)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
