#!/usr/bin/env python3
"""Measures 1 MB of mixed text through the font layer (in word chunks through the measure cache,
and whole lines without it) against HarfBuzz's own hb-shape over the same text and font, in one
run, and prints the times, their ratios and the cache's hit rate on a field-sized workload.

usage: font_vs_hb_shape.py BUILD_DIR
"""
import json
import os
import random
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
WORDS = ["the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog", "office", "AVA", "naïve",
         "שלום", "עולם", "中文", "文字", "مرحبا", "Ελληνικά", "Привет"]


def mixed_text(size):
    rng = random.Random(37)
    lines, line, total = [], [], 0
    while total < size:
        word = rng.choice(WORDS)
        line.append(word)
        total += len(word.encode()) + 1
        if len(line) >= 12:
            lines.append(" ".join(line))
            line = []
    lines.append(" ".join(line))
    return "\n".join(lines) + "\n"


def main(argv):
    env = dict(os.environ, FONTCONFIG_FILE=f"{ROOT}/graphics/tests/fonts/fonts.conf")
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "text.txt")
        with open(path, "w", encoding="utf-8") as out:
            out.write(mixed_text(1 << 20))
        env["TARVISH_BENCH_TEXT"] = path
        out = subprocess.run([f"{argv[1]}/bench/tarvish_bench", "--benchmark_filter=BM_FontMeasure",
                              "--benchmark_format=json"], capture_output=True, text=True, check=True, env=env).stdout
        results = {b["name"].split("/")[0]: b for b in json.loads(out)["benchmarks"]}
        best = None
        for _ in range(3):
            start = time.perf_counter()
            subprocess.run(["hb-shape", "--font-size=12", f"--text-file={path}", "--output-file=/dev/null",
                            FONT], check=True, env=env)
            elapsed = (time.perf_counter() - start) * 1000
            best = elapsed if best is None else min(best, elapsed)
    cold = results["BM_FontMeasureChunksCold"]["real_time"]
    lines = results["BM_FontMeasureLinesUncached"]["real_time"]
    engine = results["BM_FontMeasureEngineChunks"]["real_time"]
    print(f"chunks, cold cache  {cold:9.1f} ms   hb-shape {best:9.1f} ms   ratio {cold / best:.3f}"
          f"   hit rate {results['BM_FontMeasureChunksCold']['hit_rate']:.3f}")
    print(f"engine chunks, cold {engine:9.1f} ms   hb-shape {best:9.1f} ms   ratio {engine / best:.3f}"
          f"   hit rate {results['BM_FontMeasureEngineChunks']['hit_rate']:.3f}")
    print(f"lines, no cache     {lines:9.1f} ms   hb-shape {best:9.1f} ms   ratio {lines / best:.3f}")
    field = results["BM_FontMeasureField"]
    print(f"field-sized workload {field['real_time']:8.1f} us a pass   hit rate {field['hit_rate']:.3f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
