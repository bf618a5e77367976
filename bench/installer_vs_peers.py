#!/usr/bin/env python3
"""Times the installer's payload and digest work against the peer tools, side by side in one run:

  extract  a payload of about 3,000 files (30 MB) extracted whole by an installer running the
           payload verbs (list, then extract each item into a folder), against unzip -q of the
           same archive;
  patch    a 10 MB file rebuilt from its base and a patch item (both stored items of the
           payload) by "_internal payload patch", against bspatch on bsdiff's own delta;
  digest   messageDigest(... "sha-256") of a 100 MB file read through "binfile:", against
           sha256sum.

Each command runs --runs times (default 3), ours and the peer's in turn; the figures are the
median wall time (start-up of the engine included) with the spread of the runs, their ratio, and
the largest peak resident memory of each; then, per task, the median of the paired ratios (each
run of ours over the peer's run after it) with their quartiles and extremes, the median CPU
seconds (user + system, all threads) of each side, and the machine's load average over the runs.
The installer is the script runner with the payload in its ".payload" section, made by
tools/make_installer.py. --tasks picks some of the rows (for example --tasks extract).

    TVRUN=build/rel/tools/tvrun bench/installer_vs_peers.py [--runs 5] [--tasks extract,patch,digest]
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def measured(command, cwd):
    """One run from an empty "out" folder: its wall time, its peak resident memory in MB and its
    CPU seconds (user and system)."""
    shutil.rmtree(os.path.join(cwd, "out"), ignore_errors=True)
    os.makedirs(os.path.join(cwd, "out"), exist_ok=True)
    # GNU time reports the peak of the command alone (a child forked from this script would
    # count the interpreter's pages until it runs the command), and its CPU time.
    peak = os.path.join(cwd, "peak.txt")
    start = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M %U %S", "-o", peak] + command, cwd=cwd, check=True,
                   stdout=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    with open(peak) as handle:
        kilobytes, user, system = handle.read().split()[-3:]
    return seconds, int(kilobytes) / 1024.0, float(user) + float(system)


def quartiles(values):
    ordered = sorted(values)
    return ordered[(len(ordered) - 1) // 4], ordered[(3 * (len(ordered) - 1)) // 4]


def paired(ours, peer, cwd, runs):
    """Both commands in turn, runs times: the medians and spreads (max - min) of their times and
    their largest peak memory; the paired ratios; the median CPU seconds of each."""
    mine, theirs = [], []
    for _ in range(runs):
        mine.append(measured(ours, cwd))
        theirs.append(measured(peer, cwd))
    def summary(rows):
        times = [row[0] for row in rows]
        return statistics.median(times), max(times) - min(times), max(row[1] for row in rows)
    ratios = [a[0] / b[0] for a, b in zip(mine, theirs)]
    cpu = (statistics.median(row[2] for row in mine), statistics.median(row[2] for row in theirs))
    return summary(mine), summary(theirs), ratios, cpu


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--tasks", default="extract,patch,digest")
    arguments = parser.parse_args()
    tasks = arguments.tasks.split(",")
    tvrun = os.path.abspath(os.environ.get("TVRUN", os.path.join(ROOT, "build", "rel", "tools", "tvrun")))
    generator = random.Random(1)
    with tempfile.TemporaryDirectory() as work:
        product = os.path.join(work, "product")
        words = [("word%d " % i).encode() for i in range(500)]
        for i in range(3000):
            folder = os.path.join(product, "folder%02d" % (i % 40))
            os.makedirs(folder, exist_ok=True)
            size = 10000
            data = b"".join(generator.choice(words) for _ in range(size // 8))[:size]
            with open(os.path.join(folder, "file%04d.txt" % i), "wb") as handle:
                handle.write(data)
        subprocess.run("zip -q -X -r ../product.zip .", shell=True, cwd=product, check=True)
        archives = [("extract", "product.zip")]
        if "patch" in tasks:
            base = bytes(generator.getrandbits(8) for _ in range(10 * 1024 * 1024))
            new = bytearray(base)
            for at in range(0, len(new), 4093):
                new[at] ^= 0x33
            with open(os.path.join(work, "base.bin"), "wb") as handle:
                handle.write(base)
            with open(os.path.join(work, "new.bin"), "wb") as handle:
                handle.write(new)
            subprocess.run(["bsdiff", "base.bin", "new.bin", "delta.bsdiff"], cwd=work, check=True)
            patches = os.path.join(work, "patches")
            os.makedirs(patches)
            shutil.copy(os.path.join(work, "base.bin"), patches)
            subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_patch.py"), "base.bin", "new.bin",
                            os.path.join(patches, "new.patch")], cwd=work, check=True)
            subprocess.run("zip -q -X -0 ../patches.zip base.bin new.patch", shell=True, cwd=patches, check=True)
            archives.append(("patch", "patches.zip"))
        for name, archive in archives:
            subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_installer.py"), "executable", "-o",
                            os.path.join(work, name + "_installer"), "--engine", tvrun, "--payload-zip",
                            os.path.join(work, archive)], check=True)
        if "digest" in tasks:
            with open(os.path.join(work, "big.bin"), "wb") as handle:
                for _ in range(100):
                    handle.write(os.urandom(1024 * 1024))
        scripts = {
            "extract": 'on startup\n  do "_internal payload open"\n  do "_internal payload list"\n'
                       '  set the itemDelimiter to numToChar(4)\n'
                       '  repeat for each item tItem in it\n    if char -1 of tItem is "/" then next repeat\n'
                       '    do "_internal payload extract tItem to " & quote & "out/" & quote\n'
                       '    if the result is not empty then put the result\n  end repeat\nend startup\n',
            "patch": 'on startup\n  do "_internal payload open"\n'
                     '  do "_internal payload patch " & quote & "new.patch" & quote && "to" && quote & "base.bin" & '
                     'quote && "into" && quote & "out/new.bin" & quote\n  if the result is not empty then put the result\n'
                     'end startup\n',
            "digest": 'on startup\n  get messageDigest(URL "binfile:big.bin", "sha-256")\nend startup\n',
        }
        for name, text in scripts.items():
            with open(os.path.join(work, name + ".tvs"), "w") as handle:
                handle.write(text)
        rows = [
            ("extract", "extract 3,000 files (30 MB)", [os.path.join(work, "extract_installer"), "extract.tvs"],
             ["unzip", "-q", "-o", "product.zip", "-d", "out"], "unzip -q"),
            ("patch", "patch 10 MB", [os.path.join(work, "patch_installer"), "patch.tvs"],
             ["bspatch", "base.bin", "out/new.bin", "delta.bsdiff"], "bspatch"),
            ("digest", "sha-256 of 100 MB", [tvrun, "digest.tvs"], ["sha256sum", "big.bin"], "sha256sum"),
        ]
        print("%-28s %15s %15s %7s %9s %9s  %s" % ("task", "tarvish s (+-)", "peer s (+-)", "ratio",
                                                    "tv MB", "peer MB", "peer"))
        details = []
        for task, title, ours, peer, peer_name in rows:
            if task not in tasks:
                continue
            load = os.getloadavg()[0]
            (mine, mine_spread, mine_mb), (theirs, theirs_spread, theirs_mb), ratios, cpu = paired(
                ours, peer, work, arguments.runs)
            load = (min(load, os.getloadavg()[0]), max(load, os.getloadavg()[0]))
            print("%-28s %9.3f %5.3f %9.3f %5.3f %7.2f %9.1f %9.1f  %s" % (
                title, mine, mine_spread, theirs, theirs_spread, mine / theirs, mine_mb, theirs_mb, peer_name))
            details.append((title, ratios, cpu, load))
        for title, ratios, cpu, load in details:
            low, high = quartiles(ratios)
            print("%-28s paired ratio %.2f (quartiles %.2f-%.2f, %.2f-%.2f), CPU s %.3f / %.3f, load %.1f-%.1f" % (
                title, statistics.median(ratios), low, high, min(ratios), max(ratios), cpu[0], cpu[1], *load))
    return 0


if __name__ == "__main__":
    sys.exit(main())
