#!/usr/bin/env python3
"""Runs the graphics layer's benchmarks against the same work written directly on cairo, in one
run, and prints the layer's overhead (its time over cairo's) for paths and for image draws.

usage: graphics_vs_cairo.py BUILD_DIR
"""
import json
import subprocess
import sys


def main(argv):
    binary = f"{argv[1]}/bench/tarvish_bench"
    out = subprocess.run([binary, "--benchmark_filter=BM_(GraphicsLayer|CairoDirect)",
                          "--benchmark_format=json"], capture_output=True, text=True, check=True).stdout
    times = {b["name"].split("/")[0]: b["real_time"] for b in json.loads(out)["benchmarks"]}
    for work in ("Paths", "Images"):
        layer, cairo = times[f"BM_GraphicsLayer{work}"], times[f"BM_CairoDirect{work}"]
        print(f"{work.lower():7} layer {layer:9.1f} ms   cairo {cairo:9.1f} ms   ratio {layer / cairo:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
