#!/usr/bin/env python3
"""The script layer's overhead on images: a script imports a 4000 x 3000 PNG and a 200-frame
320 x 240 GIF as images and exports each (as PNG and GIF), timed inside the script with the
milliseconds; the image library's own decode and encode of the same files (tarvish_bench) run
beside it. Prints both and the ratio (script over library; above 1 is the script's overhead).

usage: images_script_vs_library.py BUILD_DIR
"""
import json
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from images_vs_netpbm import animation, picture  # noqa: E402

SCRIPT = """on startup
  create stack "Bench"
  set the defaultStack to "Bench"
  repeat for each item tName in "picture.png,animation.gif"
    put the milliseconds into tStart
    import paint from file tName
    put the milliseconds - tStart into tImport
    put the milliseconds into tStart
    if tName ends with "png" then
      export image tName to tOut as png
    else
      export image tName to tOut as gif
    end if
    put tName & "," & tImport & "," & (the milliseconds - tStart) & "," & the frameCount of image tName
  end repeat
end startup
"""


def main(argv):
    build = os.path.abspath(argv[1])
    with tempfile.TemporaryDirectory() as folder:
        ppm = os.path.join(folder, "picture.ppm")
        with open(ppm, "wb") as out:
            out.write(picture())
        with open(ppm, "rb") as source, open(os.path.join(folder, "picture.png"), "wb") as out:
            subprocess.run(["pnmtopng"], stdin=source, stdout=out, stderr=subprocess.DEVNULL, check=True)
        with open(os.path.join(folder, "animation.gif"), "wb") as out:
            out.write(animation())
        script = os.path.join(folder, "bench.tvs")
        with open(script, "w") as out:
            out.write(SCRIPT)
        best = {}
        for _ in range(3):
            lines = subprocess.run([f"{build}/tools/tvrun", script], cwd=folder, capture_output=True, text=True,
                                   check=True).stdout.split()
            for line in lines:
                name, imported, exported, _frames = line.split(",")
                total = int(imported) + int(exported)
                best[name] = min(best.get(name, total), total)
        env = dict(os.environ, TARVISH_IMAGE_BENCH_DIR=folder)
        out = subprocess.run([f"{build}/bench/tarvish_bench", "--benchmark_filter=BM_Image(DecodePNG|EncodePNG|DecodeGIF)",
                              "--benchmark_format=json"], capture_output=True, text=True, check=True, env=env).stdout
        ours = {b["name"].split("/")[0]: b["real_time"] for b in json.loads(out)["benchmarks"]}
        library = {"picture.png": ours["BM_ImageDecodePNG"] + ours["BM_ImageEncodePNG"],
                   "animation.gif": ours["BM_ImageDecodeGIF"]}
        for name in ("picture.png", "animation.gif"):
            print(f"{name:14} script {best[name]:8.1f} ms   library {library[name]:8.1f} ms   "
                  f"ratio {best[name] / library[name]:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
