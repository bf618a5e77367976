#!/usr/bin/env python3
"""Servers for the socket script tests, on 127.0.0.1 only.

socket_server.py MODE: prints the port it listens on, then serves until its standard input
closes (the test's process ends). Modes:
  echo       TCP: sends back what it receives
  close      TCP: sends "partial" and closes the connection
  silent     TCP: accepts and never sends
  flood      TCP: sends "a" without end and never a line feed
  udp        UDP: sends every datagram back to its sender
  udpsilent  UDP: port of a socket that never answers (nothing else)
"""
import socket
import sys
import threading


def serve_tcp(listener, handle):
    while True:
        connection, _ = listener.accept()
        threading.Thread(target=handle, args=(connection,), daemon=True).start()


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

        def loop():
            serve_tcp(server, handler)
    threading.Thread(target=loop, daemon=True).start()
    print(server.getsockname()[1], flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
