#!/usr/bin/env python3
"""Start to the first phase line of a faceless install, paired: two installers of one 20-file
product made from the same engine, one with the script index in its capsule (each handler of the
installer's scripts parsed at its first call) and one without (each script parsed whole when it
is first needed), started in turns.

  startup_paired.py ENGINE [ROUNDS]

Prints the median and range of each, and the median and range of the paired ratios.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from install_vs_unzip import machine_environment  # noqa: E402

FILES = 20


def make_product(folder):
    payload = os.path.join(folder, "payload")
    os.makedirs(payload)
    manifest = []
    for i in range(FILES):
        name = f"file{i:02}.txt"
        with open(os.path.join(payload, name), "w") as handle:
            handle.write(f"file {i}\n" * 100)
        manifest.append(f"file\t[[installFolder]]/{name}\t{name}")
    with open(os.path.join(payload, "manifest.txt"), "w") as handle:
        handle.write("\n".join(manifest) + "\n")
    with open(os.path.join(folder, "product.txt"), "w") as handle:
        handle.write("title\tBench\ntag\tBench\nproduct\tBench\n")


def first_phase(installer, machine):
    environment = machine_environment(machine)
    target = os.path.join(machine, "programs", "Bench")
    start = time.perf_counter()
    process = subprocess.Popen([installer, "-ui", "install", "-location", target, "-log",
                                os.path.join(machine, "install.log")], env=environment, stdout=subprocess.PIPE,
                               text=True)
    process.stdout.readline()
    elapsed = time.perf_counter() - start
    rest = process.stdout.read()
    process.wait()
    if process.returncode != 0 or "Installation succeeded." not in rest:
        raise SystemExit(f"install failed: {rest}")
    subprocess.run(["rm", "-rf", machine], check=True)
    return elapsed


def main():
    engine = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 15
    with tempfile.TemporaryDirectory() as work:
        product = os.path.join(work, "product")
        make_product(product)
        installers = {}
        for kind, extra in (("indexed", []), ("whole", ["--no-script-index"])):
            installers[kind] = os.path.join(work, f"setup-{kind}")
            subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_product.py"), "--engine", engine, "-o",
                            installers[kind]] + extra + [product], check=True)
        times = {kind: [] for kind in installers}
        for round_number in range(rounds):
            for kind in (("indexed", "whole") if round_number % 2 == 0 else ("whole", "indexed")):
                times[kind].append(first_phase(installers[kind], os.path.join(work, f"machine-{kind}")))
        print(f"start to the first phase line, {FILES}-file product, {rounds} paired rounds (ms), "
              f"load {os.getloadavg()[0]:.1f}")
        for kind, values in times.items():
            print(f"{kind:8} median {statistics.median(values) * 1000:6.1f} "
                  f"({min(values) * 1000:.1f}-{max(values) * 1000:.1f})")
        ratios = [a / b for a, b in zip(times["indexed"], times["whole"])]
        print(f"indexed/whole median {statistics.median(ratios):.2f} (paired {min(ratios):.2f}-{max(ratios):.2f})")


if __name__ == "__main__":
    main()
