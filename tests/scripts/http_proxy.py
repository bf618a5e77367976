#!/usr/bin/env python3
"""An HTTP proxy for the URL library's script tests, on 127.0.0.1 only.

http_proxy.py: prints its port, then serves until its standard input closes. A request with an
absolute URL is sent on to its server, its answer relayed back; CONNECT host:port opens a tunnel
(only to 127.0.0.1). A request for http://proxy.test/count answers how many requests and tunnels
it has handled, as "requests N tunnels M". Every connection carries one request.
"""
import socket
import socketserver
import sys
import threading
import urllib.parse

counts = {"requests": 0, "tunnels": 0}
lock = threading.Lock()


def relay(source, target):
    try:
        while True:
            block = source.recv(65536)
            if not block:
                break
            target.sendall(block)
    except OSError:
        pass
    finally:
        try:
            target.shutdown(socket.SHUT_WR)
        except OSError:
            pass


class Handler(socketserver.StreamRequestHandler):
    def handle(self):
        head = b""
        while b"\r\n\r\n" not in head:
            block = self.request.recv(65536)
            if not block:
                return
            head += block
        head, _, rest = head.partition(b"\r\n\r\n")
        lines = head.decode("latin-1").split("\r\n")
        method, target, version = lines[0].split(" ")
        if method == "CONNECT":
            host, _, port = target.partition(":")
            if host != "127.0.0.1":
                self.request.sendall(b"HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n")
                return
            with lock:
                counts["tunnels"] += 1
            upstream = socket.create_connection((host, int(port)))
            self.request.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
            if rest:
                upstream.sendall(rest)
            back = threading.Thread(target=relay, args=(upstream, self.request), daemon=True)
            back.start()
            relay(self.request, upstream)
            back.join()
            upstream.close()
            return
        url = urllib.parse.urlsplit(target)
        if url.hostname == "proxy.test":
            with lock:
                body = ("requests %d tunnels %d" % (counts["requests"], counts["tunnels"])).encode()
            self.request.sendall(b"HTTP/1.1 200 OK\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s"
                                 % (len(body), body))
            return
        with lock:
            counts["requests"] += 1
        headers = [line for line in lines[1:] if not line.lower().startswith("connection:")]
        request = "%s %s %s\r\n%s\r\nConnection: close\r\n\r\n" % (
            method, url.path + ("?" + url.query if url.query else ""), version, "\r\n".join(headers))
        upstream = socket.create_connection((url.hostname, url.port or 80))
        upstream.sendall(request.encode("latin-1") + rest)
        relay(upstream, self.request)
        upstream.close()


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
