#!/usr/bin/env python3
"""Servers for the socket script tests, on 127.0.0.1 only.

socket_server.py MODE [CERTIFICATE.pem] [ANYTHING...]: prints the port it listens on, then
serves until its standard input closes (the test's process ends). With a certificate file
(certificate and key, PEM), TCP connections speak TLS. Other arguments only make the command
lines of several servers differ. Modes:
  echo       TCP: sends back what it receives
  close      TCP: sends "partial" and closes the connection
  silent     TCP: accepts and never sends
  flood      TCP: sends "a" without end and never a line feed
  udp        UDP: sends every datagram back to its sender
  udpsilent  UDP: port of a socket that never answers (nothing else)
"""
import socket
import ssl
import sys
import threading


def serve_tcp(listener, handle, tls):
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=secured, args=(connection, handle, tls), daemon=True).start()


def secured(connection, handle, tls):
    if tls is not None:
        try:
            connection = tls.wrap_socket(connection, server_side=True)
        except (ssl.SSLError, OSError):
            connection.close()
            return
    try:
        handle(connection)
    except OSError:
        connection.close()


def echo(connection):
    with connection:
        while True:
            data = connection.recv(65536)
            if not data:
                return
            connection.sendall(data)


def close_mid(connection):
    connection.sendall(b"partial")
    connection.close()


def flood(connection):
    block = b"a" * 65536
    try:
        while True:
            connection.sendall(block)
    except OSError:
        connection.close()


def silent(connection):
    connection.recv(1)
    connection.close()


def main():
    mode = sys.argv[1]
    if mode.startswith("udp"):
        server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        server.bind(("127.0.0.1", 0))

        def loop():
            while mode == "udp":
                data, sender = server.recvfrom(65536)
                server.sendto(data, sender)
    else:
        server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        server.bind(("127.0.0.1", 0))
        server.listen(1024)
        handler = {"echo": echo, "close": close_mid, "silent": silent, "flood": flood}[mode]
        tls = None
        certificate = next((a for a in sys.argv[2:] if a.endswith(".pem")), None)
        if certificate is not None:
            tls = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            tls.load_cert_chain(certificate)

        def loop():
            serve_tcp(server, handler, tls)
    threading.Thread(target=loop, daemon=True).start()
    print(server.getsockname()[1], flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
