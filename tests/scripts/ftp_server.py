#!/usr/bin/env python3
"""An ftp server for the URL library's script tests, on 127.0.0.1 only.

ftp_server.py FOLDER: serves FOLDER (nothing outside it), prints its port, then serves until its
standard input closes. Users: "anonymous" (any password, read only) and "user" with the password
"secret" (read and write). Commands: USER, PASS, TYPE, PASV, CWD, RETR, STOR, LIST, DELE, QUIT;
any other is refused with 502. A passive data connection is accepted once, on 127.0.0.1.
"""
import os
import socket
import socketserver
import sys
import threading


class Handler(socketserver.StreamRequestHandler):
    def reply(self, text):
        self.wfile.write((text + "\r\n").encode())

    def inside(self, name):
        path = os.path.realpath(os.path.join(self.folder, name))
        root = os.path.realpath(self.server.root)
        return path if path == root or path.startswith(root + os.sep) else None

    def data_connection(self):
        if self.passive is None:
            return None
        connection, _ = self.passive.accept()
        self.passive.close()
        self.passive = None
        return connection

    def handle(self):
        self.folder = self.server.root
        self.user = None
        self.logged_in = False
        self.writable = False
        self.passive = None
        self.reply("220-Test server")
        self.reply("220 ready")
        for raw in self.rfile:
            line = raw.decode(errors="replace").rstrip("\r\n")
            command, _, argument = line.partition(" ")
            command = command.upper()
            if command == "USER":
                self.user = argument
                self.reply("331 password please")
            elif command == "PASS":
                if self.user == "anonymous" or (self.user == "user" and argument == "secret"):
                    self.logged_in = True
                    self.writable = self.user == "user"
                    self.reply("230 logged in")
                else:
                    self.reply("530 login incorrect")
            elif command == "QUIT":
                self.reply("221 bye")
                return
            elif not self.logged_in:
                self.reply("530 not logged in")
            elif command == "TYPE":
                self.reply("200 type set")
            elif command == "CWD":
                path = self.inside(argument)
                if path is not None and os.path.isdir(path):
                    self.folder = path
                    self.reply("250 folder changed")
                else:
                    self.reply("550 no such folder")
            elif command == "PASV":
                self.passive = socket.socket()
                self.passive.bind(("127.0.0.1", 0))
                self.passive.listen(1)
                port = self.passive.getsockname()[1]
                self.reply("227 Entering Passive Mode (127,0,0,1,%d,%d)" % (port // 256, port % 256))
            elif command in ("RETR", "LIST"):
                path = self.inside(argument) if command == "RETR" else self.folder
                if path is None or (command == "RETR" and not os.path.isfile(path)):
                    self.reply("550 no such file")
                    continue
                if command == "RETR":
                    with open(path, "rb") as handle:
                        data = handle.read()
                else:
                    data = "".join(name + "\r\n" for name in sorted(os.listdir(path))).encode()
                self.reply("150 sending")
                connection = self.data_connection()
                connection.sendall(data)
                connection.close()
                self.reply("226 done")
            elif command == "STOR":
                path = self.inside(argument)
                if not self.writable or path is None:
                    self.reply("553 not allowed")
                    continue
                self.reply("150 receiving")
                connection = self.data_connection()
                with open(path, "wb") as handle:
                    while True:
                        block = connection.recv(65536)
                        if not block:
                            break
                        handle.write(block)
                connection.close()
                self.reply("226 stored")
            elif command == "DELE":
                path = self.inside(argument)
                if not self.writable or path is None or not os.path.isfile(path):
                    self.reply("550 not deleted")
                    continue
                os.remove(path)
                self.reply("250 deleted")
            else:
                self.reply("502 not implemented")


class Server(socketserver.ThreadingMixIn, socketserver.TCPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    server = Server(("127.0.0.1", 0), Handler)
    server.root = sys.argv[1]
    threading.Thread(target=server.serve_forever, daemon=True).start()
    print(server.server_address[1], flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
