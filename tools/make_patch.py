#!/usr/bin/env python3
"""The patch maker: make_patch.py BASE NEW OUT writes the patch item that turns BASE into NEW.

Debian's bsdiff makes the delta ("BSDIFF40": three bzip2 blocks of 64-bit sign-magnitude
control triples, diff bytes and extra bytes); it is converted to the payload's patch format:
four big-endian 32-bit lengths (control block, diff block, extra block, new file), then the
control triples as big-endian signed 32-bit words, the diff block and the extra block, all
uncompressed.
"""
import bz2
import os
import struct
import subprocess
import sys
import tempfile


def offtin(data):
    """bsdiff's 64-bit integer: little-endian magnitude, sign in the top bit."""
    value = int.from_bytes(data[:8], "little")
    return -(value & ~(1 << 63)) if value >> 63 else value


def convert(delta):
    if len(delta) < 32 or delta[:8] != b"BSDIFF40":
        raise ValueError("not a bsdiff delta")
    control_length, diff_length, new_length = (offtin(delta[8 + 8 * i:16 + 8 * i]) for i in range(3))
    if min(control_length, diff_length, new_length) < 0 or 32 + control_length + diff_length > len(delta):
        raise ValueError("corrupt bsdiff delta")
    control = bz2.decompress(delta[32:32 + control_length])
    diff = bz2.decompress(delta[32 + control_length:32 + control_length + diff_length])
    extra = bz2.decompress(delta[32 + control_length + diff_length:])
    words = []
    for at in range(0, len(control) - len(control) % 24, 24):
        for i in range(3):
            value = offtin(control[at + 8 * i:at + 8 * i + 8])
            if not -(1 << 31) <= value < (1 << 31):
                raise ValueError("a control value does not fit 32 bits")
            words.append(value)
    for name, size in (("diff", len(diff)), ("extra", len(extra)), ("new file", new_length)):
        if size >= 1 << 32:
            raise ValueError("the %s is 4 GiB or larger" % name)
    header = struct.pack(">IIII", 4 * len(words), len(diff), len(extra), new_length)
    return header + struct.pack(">%di" % len(words), *words) + diff + extra


def main():
    if len(sys.argv) != 4:
        sys.stderr.write("usage: make_patch.py BASE NEW OUT\n")
        return 2
    base, new, output = sys.argv[1:]
    # bsdiff maps both files and cannot take an empty one: an empty new file needs no blocks,
    # and against an empty base every byte is an extra byte.
    if os.path.getsize(new) == 0 or os.path.getsize(base) == 0:
        with open(new, "rb") as handle:
            data = handle.read()
        words = [0, len(data), 0] if data else []
        patch = struct.pack(">IIII", 4 * len(words), 0, len(data), len(data))
        with open(output, "wb") as handle:
            handle.write(patch + struct.pack(">%di" % len(words), *words) + data)
        return 0
    with tempfile.TemporaryDirectory() as scratch:
        delta = os.path.join(scratch, "delta")
        subprocess.run(["bsdiff", base, new, delta], check=True)
        with open(delta, "rb") as handle:
            patch = convert(handle.read())
    with open(output, "wb") as handle:
        handle.write(patch)
    return 0


if __name__ == "__main__":
    sys.exit(main())
