#!/usr/bin/env python3
"""Decoding a 4000 x 3000 JPEG as a script does it (an image's filename set to the file, then its
imageData read), beside djpeg decoding the same file to /dev/null, in one run. The script times
itself with the milliseconds; the image library's own decode (tarvish_bench BM_ImageDecodeJPEG)
is printed too. The script and djpeg run in pairs, one right after the other (each the best of
three decodes), seven pairs; the script's ratio is the median of the pairs' ratios. Prints the
times and the ratios over djpeg (below 1 is faster). djpeg and cjpeg are libjpeg-turbo-progs
(tools/setup.sh --bench).

usage: jpeg_decode_vs_djpeg.py BUILD_DIR
"""
import json
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from images_vs_netpbm import picture, timed  # noqa: E402

RUNS = 5
PAIRS = 7

SCRIPT = """on startup
  create stack "Bench"
  set the defaultStack to "Bench"
  repeat 3 times
    create image "Picture"
    put the milliseconds into tStart
    set the filename of image "Picture" to "picture.jpg"
    get the imageData of image "Picture"
    put the milliseconds - tStart & "," & the length of it
    delete image "Picture"
  end repeat
end startup
"""


def main(argv):
    build = os.path.abspath(argv[1])
    with tempfile.TemporaryDirectory() as folder:
        ppm = os.path.join(folder, "picture.ppm")
        with open(ppm, "wb") as out:
            out.write(picture())
        jpeg = os.path.join(folder, "picture.jpg")
        with open(ppm, "rb") as source, open(jpeg, "wb") as out:
            subprocess.run(["cjpeg", "-quality", "75"], stdin=source, stdout=out, check=True)
        script = os.path.join(folder, "bench.tvs")
        with open(script, "w") as out:
            out.write(SCRIPT)
        env = dict(os.environ, TARVISH_IMAGE_BENCH_DIR=folder)
        env.pop("DISPLAY", None)
        pairs = []
        for _ in range(PAIRS):
            lines = subprocess.run([f"{build}/tools/tvrun", script], cwd=folder, capture_output=True, text=True,
                                   check=True, env=env).stdout.split()
            times = []
            for line in lines:
                elapsed, length = (int(field) for field in line.split(","))
                if length != 4000 * 3000 * 4:
                    raise SystemExit(f"the imageData holds {length} bytes")
                times.append(elapsed)
            pairs.append((min(times), timed(["djpeg"], jpeg)))
        out = subprocess.run([f"{build}/bench/tarvish_bench", "--benchmark_filter=BM_ImageDecodeJPEG",
                              f"--benchmark_repetitions={RUNS}", "--benchmark_format=json"],
                             capture_output=True, text=True, check=True, env=env).stdout
        library = min(b["real_time"] for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration")
        peer = statistics.median(p for _, p in pairs)
        script_ms = statistics.median(t for t, _ in pairs)
        ratio = statistics.median(t / p for t, p in pairs)
        print(f"djpeg                          {peer:8.1f} ms   (median of {PAIRS})")
        print(f"library decode (bitmap)        {library:8.1f} ms   ratio {library / peer:.2f}")
        print(f"script: filename + imageData   {script_ms:8.1f} ms   ratio {ratio:.2f} (median of the pairs)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
