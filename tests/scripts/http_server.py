#!/usr/bin/env python3
"""An HTTP server for the URL library's script tests, on 127.0.0.1 only.

http_server.py [CERTIFICATE.pem] [ANYTHING...]: prints its port, then serves until its standard
input closes. With a certificate file it speaks TLS. Paths:
  /text            "hello" with its length
  /chunked         "chunked body" in three chunks
  /redirect        302 to /text;  /redirect-loop  302 to itself
  /echo            the method, the request body and the X-Test header back
  /missing         404 "not here"
  /endless-header  a header line that never ends
  /longer          announces 5 bytes and sends 12
  /drip            announces 100 bytes and sends one a second
  /big?N           N bytes of "x" (for the benchmark and downloads)
  /show/...        the path asked for
  /keep            "connection N", N counting the connections; the connection stays open
  /keep-chunked    the same in chunks, with a trailer
  /keep-then-close the same, then the server closes the connection a moment later
  /to-the-close    "ends at the close" without a length, then the end of the stream: over TLS
                   the close alert alone, the connection itself left open until the client goes
  /bad-chunk?S     a chunked answer whose first chunk-size line is S
Every other answer closes its connection.
"""
import http.server
import socketserver
import ssl
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    # The head and the body go out as they are written (no wait for the client's acknowledgement
    # between them on a kept connection).
    disable_nagle_algorithm = True
    connections = 0
    lock = threading.Lock()

    def setup(self):
        super().setup()
        with Handler.lock:
            Handler.connections += 1
            self.connection_number = Handler.connections

    def log_message(self, *args):
        pass

    def send_body(self, code, body, extra=()):
        self.send_response(code)
        for name, value in extra:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def respond(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length else b""
        path = self.path
        if path.startswith("/keep"):
            answer = b"connection %d" % self.connection_number
            if path == "/keep-chunked":
                self.send_response(200)
                self.send_header("Transfer-Encoding", "chunked")
                self.end_headers()
                self.wfile.write(b"%x\r\n%s\r\n0\r\nX-Trailer: t\r\n\r\n" % (len(answer), answer))
            else:
                self.send_body(200, answer)
            if path == "/keep-then-close":
                self.wfile.flush()
                time.sleep(0.2)
                self.close_connection = True
            return
        if path == "/to-the-close":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nends at the close")
            self.wfile.flush()
            self.close_connection = True
            if isinstance(self.connection, ssl.SSLSocket):
                # The close alert follows the body at once; the connection stays open until
                # the client closes it (or a time-out).
                try:
                    self.connection.settimeout(30)
                    self.connection = self.connection.unwrap()
                    self.connection.recv(1)
                except OSError:
                    pass
            return
        if path.startswith("/bad-chunk?"):
            self.wfile.write(b"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n%s\r\nabcde\r\n0\r\n\r\n"
                             % path[11:].encode())
            self.close_connection = True
            return
        if path.startswith("/show/"):
            self.send_body(200, path.encode())
        elif path == "/text":
            self.send_body(200, b"hello")
        elif path == "/chunked":
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for part in (b"chunked", b" ", b"body"):
                self.wfile.write(b"%x\r\n%s\r\n" % (len(part), part))
            self.wfile.write(b"0\r\n\r\n")
        elif path == "/redirect":
            self.send_body(302, b"", [("Location", "/text")])
        elif path == "/redirect-loop":
            self.send_body(302, b"", [("Location", "/redirect-loop")])
        elif path == "/echo":
            answer = b"%s %s %s" % (self.command.encode(), body, (self.headers.get("X-Test") or "").encode())
            self.send_body(200, answer)
        elif path == "/endless-header":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nX-Endless: ")
            block = b"a" * 65536
            try:
                while True:
                    self.wfile.write(block)
            except OSError:
                return
        elif path == "/longer":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello, world")
        elif path == "/drip":
            self.wfile.write(b"HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n")
            try:
                for _ in range(100):
                    self.wfile.write(b"x")
                    self.wfile.flush()
                    time.sleep(1)
            except OSError:
                return
        elif path.startswith("/big?"):
            size = int(path[5:])
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            block = b"x" * 1048576
            while size > 0:
                self.wfile.write(block[:size])
                size -= min(size, len(block))
        else:
            self.send_body(404, b"not here")
        self.close_connection = True

    do_GET = do_POST = do_PUT = do_DELETE = respond


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    certificate = next((a for a in sys.argv[1:] if a.endswith(".pem")), None)
    if certificate is not None:
        tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        tls.load_cert_chain(certificate)
        server.socket = tls.wrap_socket(server.socket, server_side=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
