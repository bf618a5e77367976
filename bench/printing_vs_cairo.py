#!/usr/bin/env python3
"""The printing benchmark, side by side in one run: 200 cards of text and graphics printed to
one PDF file by the engine, the same cards exported as PNG snapshots by the engine, and the same
page content written to a PDF file directly with cairo; prints the three times and the engine's
PDF time over the other two.

usage: printing_vs_cairo.py BUILD_DIR
"""
import json
import os
import pathlib
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent


def main(argv):
    build = pathlib.Path(argv[1]).resolve()
    with tempfile.TemporaryDirectory(prefix="tarvish-print-bench.") as work:
        env = dict(os.environ, HOME=work, TMPDIR=work,
                   FONTCONFIG_FILE=str(HERE.parent / "graphics/tests/fonts/fonts.conf"))
        env.pop("DISPLAY", None)
        out = subprocess.run([str(build / "tools/tvrun"), str(HERE / "printing/print_cards.tvs")], cwd=work,
                             env=env, capture_output=True, text=True, check=True).stdout
        times = {line.split()[0]: float(line.split()[1]) for line in out.splitlines() if line.strip()}
        bench = subprocess.run([str(build / "bench/tarvish_bench"), "--benchmark_filter=BM_CairoDirectPdfCards",
                                "--benchmark_format=json"], env=env, capture_output=True, text=True,
                               check=True).stdout
        cairo = json.loads(bench)["benchmarks"][0]["real_time"]
    pdf, png = times["pdf"], times["png"]
    print(f"engine pdf {pdf:8.1f} ms   engine png snapshots {png:8.1f} ms   cairo direct pdf {cairo:8.1f} ms")
    print(f"pdf / png {pdf / png:.3f}   pdf / cairo {pdf / cairo:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
