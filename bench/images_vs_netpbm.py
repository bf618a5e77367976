#!/usr/bin/env python3
"""Runs the image library's decoders and encoders against Debian's tools in one run, on the same
pictures: a 4000 x 3000 photograph-like picture as PNG and JPEG (decoded by pngtopnm and djpeg,
encoded from PPM by pnmtopng and cjpeg -quality 75) and a 200-frame 320 x 240 GIF (decoded by
giftopnm -image=all). Prints each time and the ratio (ours over the peer's; below 1 is faster).
The peers write to /dev/null; ours decode into bitmaps and encode into memory.

usage: images_vs_netpbm.py BUILD_DIR
"""
import json
import os
import random
import struct
import subprocess
import sys
import tempfile
import time

WIDTH, HEIGHT = 4000, 3000


def picture():
    """Smooth gradients with a little noise: compresses like a photograph, not like noise."""
    random.seed(7)
    noise = bytes(random.randrange(8) for _ in range(4096))
    rows = []
    for y in range(HEIGHT):
        row = bytearray(WIDTH * 3)
        g = (y * 255) // HEIGHT
        for x in range(0, WIDTH):
            n = noise[(x * 7 + y * 13) & 4095]
            row[3 * x] = ((x * 255) // WIDTH + n) & 255
            row[3 * x + 1] = (g + n) & 255
            row[3 * x + 2] = ((x + y) * 255 // (WIDTH + HEIGHT)) & 255
        rows.append(bytes(row))
    return b"P6\n%d %d\n255\n" % (WIDTH, HEIGHT) + b"".join(rows)


def lzw(pixels, minimum=8):
    """GIF LZW data: variable-length codes up to 12 bits, the table cleared when it is full."""
    clear, end = 1 << minimum, (1 << minimum) + 1
    out, state = bytearray(), {"bits": 0, "count": 0, "size": minimum + 1, "next": end + 1}

    def emit(code):
        state["bits"] |= code << state["count"]
        state["count"] += state["size"]
        while state["count"] >= 8:
            out.append(state["bits"] & 255)
            state["bits"] >>= 8
            state["count"] -= 8
        if state["next"] > (1 << state["size"]) - 1 and state["size"] < 12:
            state["size"] += 1

    def reset():
        state["size"], state["next"] = minimum + 1, end + 1
        return {bytes([i]): i for i in range(clear)}

    table = reset()
    emit(clear)
    word = b""
    for pixel in pixels:
        longer = word + bytes([pixel])
        if longer in table:
            word = longer
            continue
        emit(table[word])
        if state["next"] < 4096:
            table[longer] = state["next"]
            state["next"] += 1
        else:
            emit(clear)
            table = reset()
        word = bytes([pixel])
    emit(table[word])
    emit(end)
    if state["count"]:
        out.append(state["bits"] & 255)
    data = bytearray([minimum])
    for i in range(0, len(out), 255):
        data.append(len(out[i:i + 255]))
        data += out[i:i + 255]
    return bytes(data + b"\0")


def animation(frames=200, width=320, height=240):
    palette = b"".join(bytes([i, (i * 3) & 255, 255 - i]) for i in range(256))
    body = bytearray(b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, 0, 0) + palette)
    body += b"\x21\xFF\x0bNETSCAPE2.0\x03\x01\x00\x00\x00"
    for f in range(frames):
        pixels = [(x + y + f) & 255 for y in range(height) for x in range(width)]
        body += b"\x21\xF9\x04\x04\x04\x00\x00\x00"
        body += b"," + struct.pack("<HHHHB", 0, 0, width, height, 0) + lzw(pixels)
    return bytes(body + b";")


def timed(command, stdin_path):
    best = None
    for _ in range(3):
        with open(stdin_path, "rb") as source, open(os.devnull, "wb") as sink:
            start = time.perf_counter()
            subprocess.run(command, stdin=source, stdout=sink, stderr=subprocess.DEVNULL, check=True)
            elapsed = (time.perf_counter() - start) * 1000
        best = elapsed if best is None else min(best, elapsed)
    return best


def main(argv):
    binary = f"{argv[1]}/bench/tarvish_bench"
    with tempfile.TemporaryDirectory() as folder:
        ppm = os.path.join(folder, "picture.ppm")
        with open(ppm, "wb") as out:
            out.write(picture())
        for tool, target in ((["pnmtopng"], "picture.png"), (["cjpeg", "-quality", "75"], "picture.jpg")):
            with open(ppm, "rb") as source, open(os.path.join(folder, target), "wb") as out:
                subprocess.run(tool, stdin=source, stdout=out, stderr=subprocess.DEVNULL, check=True)
        with open(os.path.join(folder, "animation.gif"), "wb") as out:
            out.write(animation())
        env = dict(os.environ, TARVISH_IMAGE_BENCH_DIR=folder)
        out = subprocess.run([binary, "--benchmark_filter=BM_Image(De|En)code", "--benchmark_format=json"],
                             capture_output=True, text=True, check=True, env=env).stdout
        ours = {b["name"].split("/")[0]: b["real_time"] for b in json.loads(out)["benchmarks"]}
        peers = {
            "BM_ImageDecodePNG": (["pngtopnm"], "picture.png"),
            "BM_ImageEncodePNG": (["pnmtopng"], "picture.ppm"),
            "BM_ImageDecodeJPEG": (["djpeg"], "picture.jpg"),
            "BM_ImageEncodeJPEG": (["cjpeg", "-quality", "75"], "picture.ppm"),
            "BM_ImageDecodeGIF": (["giftopnm", "-image=all"], "animation.gif"),
        }
        for name, (command, source) in peers.items():
            peer = timed(command, os.path.join(folder, source))
            print(f"{name[8:]:11} ours {ours[name]:9.1f} ms   {command[0]:9} {peer:9.1f} ms   "
                  f"ratio {ours[name] / peer:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
