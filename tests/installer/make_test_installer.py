#!/usr/bin/env python3
"""Builds the installer that the payload script tests run in:
make_test_installer.py TOOLS ENGINE OUT_FOLDER makes OUT_FOLDER/payload (a deterministic
product: a manifest, text in a folder, bytes that zip stores, a base file with a patch to its
next version and that next version to compare with) and OUT_FOLDER/bin/tvrun, the engine
given with that payload in its ".payload" section, made by the installer builder."""
import os
import random
import shutil
import subprocess
import sys


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as handle:
        handle.write(data)


def main():
    tools, engine, out = sys.argv[1:4]
    payload = os.path.join(out, "payload")
    shutil.rmtree(payload, ignore_errors=True)
    generator = random.Random(19)
    write(os.path.join(payload, "manifest.txt"),
          b"folder\t[[installFolder]]/Docs\nfile\t[[installFolder]]/Docs/Guide.txt\tDocs/Guide.txt\n"
          b"file\t[[installFolder]]/app.bin\tapp.patch\tapp-1.0.bin\n")
    lines = ["%05d the quick brown fox jumps over the lazy dog %d\n" % (i, generator.randrange(10 ** 6))
             for i in range(4000)]
    write(os.path.join(payload, "Docs", "Guide.txt"), "".join(lines).encode())
    write(os.path.join(payload, "stored.bin"), bytes(generator.randrange(256) for _ in range(3000)))
    base = bytearray(generator.randrange(256) for _ in range(50000))
    new = bytearray(base)
    for at in range(0, len(new), 997):
        new[at] = (new[at] + 1) % 256
    new[20000:20000] = b"inserted text " * 40
    write(os.path.join(payload, "app-1.0.bin"), bytes(base))
    write(os.path.join(payload, "app-2.0.bin"), bytes(new))
    subprocess.run([sys.executable, os.path.join(tools, "make_patch.py"), os.path.join(payload, "app-1.0.bin"),
                    os.path.join(payload, "app-2.0.bin"), os.path.join(payload, "app.patch")], check=True)
    os.makedirs(os.path.join(out, "bin"), exist_ok=True)
    subprocess.run([sys.executable, os.path.join(tools, "make_installer.py"), "executable", "-o",
                    os.path.join(out, "bin", "tvrun"), "--engine", engine, "--payload-folder", payload], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
