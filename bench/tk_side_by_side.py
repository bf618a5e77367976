"""The side-by-side loop the benchmarks against Tk share: each row's two programs written into a
temporary folder, run --runs times in turn (tvrun, then wish under an Xvfb started here), the
median processor time of each (user + system, whole process, start-up included) and the ratio
printed on one line per row.

A benchmark builds its options with `options_parser`, then calls `compare` with a function that
answers its rows for a work folder: (label, tvs text, tcl text, the output both must print).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_runs  # noqa: E402
from bench_runs import ROOT, find_tvrun  # noqa: E402,F401

TEST_FONTS = os.path.join(ROOT, "graphics", "tests", "fonts", "fonts.conf")


def cpu_seconds(command, expected, timeout, env=None):
    seconds = bench_runs.cpu_seconds(command, expected, timeout, env)
    if seconds is None:
        sys.exit(f"{' '.join(command)} ran out of time ({timeout} s)")
    return seconds


def start_xvfb():
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        sys.exit("Xvfb is not installed (apt-get install xvfb)")
    for display in range(91, 120):
        if os.path.exists(f"/tmp/.X11-unix/X{display}") or os.path.exists(f"/tmp/.X{display}-lock"):
            continue
        server = subprocess.Popen([xvfb, f":{display}", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                return server, f":{display}"
            time.sleep(0.05)
        server.kill()
    sys.exit("no free display for Xvfb")


def options_parser(doc, size, size_help, timeout=300):
    parser = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--size", type=int, default=size, help=size_help)
    parser.add_argument("--runs", type=int, default=3, help="runs per program (median)")
    parser.add_argument("--timeout", type=float, default=timeout, help="seconds before a run is given up")
    return parser


def compare(options, rows, headless=False, test_fonts=False):
    """Runs every row of rows(work) side by side. headless: tvrun runs with -ui and without a
    display; test_fonts: tvrun finds its fonts through the tests' fontconfig file."""
    wish = shutil.which("wish8.6") or shutil.which("wish")
    if not wish:
        sys.exit("wish is not installed (tools/setup.sh --bench)")
    tvrun = find_tvrun()
    ours_command = [tvrun, "-ui"] if headless else [tvrun]
    ours_env = {k: v for k, v in os.environ.items() if not (headless and k == "DISPLAY")}
    if test_fonts:
        ours_env["FONTCONFIG_FILE"] = TEST_FONTS
    server, display = start_xvfb()
    try:
        wish_env = dict(os.environ, DISPLAY=display)
        with tempfile.TemporaryDirectory() as work:
            print(f"{'row':<22} {'tvrun':>9} {'wish':>9} {'ratio':>7}")
            for number, (label, tvs, tcl, expected) in enumerate(rows(work)):
                paths = {}
                for language, text in (("tvs", tvs), ("tcl", tcl)):
                    paths[language] = os.path.join(work, f"row{number}.{language}")
                    with open(paths[language], "w") as f:
                        f.write(text)
                ours, theirs = [], []
                for _ in range(options.runs):
                    ours.append(cpu_seconds(ours_command + [paths["tvs"]], expected, options.timeout, ours_env))
                    theirs.append(cpu_seconds([wish, paths["tcl"]], expected, options.timeout, wish_env))
                a, b = statistics.median(ours), statistics.median(theirs)
                print(f"{label:<22} {a:8.3f}s {b:8.3f}s {a / b:6.2f}x", flush=True)
    finally:
        server.terminate()
        server.wait()
