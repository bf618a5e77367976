#!/usr/bin/env python3
"""Installing a payload of about 3,000 files (30 MB) without a user interface, against unzip -q
of the same archive into an empty folder, side by side; and the time from the installer's start
to its first phase line.

  bench/install_vs_unzip.py ENGINE [RUNS]

ENGINE is an optimised engine (build/optimised/runtime/tarvish). Each run gets an empty target
and a machine of its own (HOME, the XDG folders, TMPDIR and TARVISH_SYSTEM_ROOT in a temporary
folder); the figures are medians of wall-clock seconds.
"""
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FILES, FOLDERS, SIZE = 3000, 60, 10_000


def make_product(folder):
    """A product whose payload holds FILES files of about SIZE bytes in FOLDERS folders."""
    words = [f"word{i}" for i in range(500)]
    generator = random.Random(7)
    payload = os.path.join(folder, "payload")
    manifest = []
    for i in range(FILES):
        name = f"part{i % FOLDERS:02}/file{i:04}.txt"
        path = os.path.join(payload, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        text = " ".join(generator.choice(words) for _ in range(SIZE // 7))
        with open(path, "w") as handle:
            handle.write(text[:SIZE] + "\n")
        manifest.append(f"file\t[[installFolder]]/{name}\t{name}")
    with open(os.path.join(payload, "manifest.txt"), "w") as handle:
        handle.write("\n".join(manifest) + "\n")
    with open(os.path.join(folder, "product.txt"), "w") as handle:
        handle.write("title\tBench\ntag\tBench\nproduct\tBench\n")
    return payload


def machine_environment(root):
    home = os.path.join(root, "home")
    for folder in (os.path.join(home, "Desktop"), os.path.join(root, "tmp"), os.path.join(root, "system")):
        os.makedirs(folder, exist_ok=True)
    return {"PATH": "/usr/bin:/bin", "HOME": home, "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CONFIG_HOME": os.path.join(home, ".config"), "TMPDIR": os.path.join(root, "tmp"),
            "TARVISH_SYSTEM_ROOT": os.path.join(root, "system")}


def main():
    engine = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    with tempfile.TemporaryDirectory() as work:
        product = os.path.join(work, "product")
        payload = make_product(product)
        installer = os.path.join(work, "BenchSetup")
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_product.py"), "--engine", engine, "-o",
                        installer, product], check=True)
        archive = os.path.join(work, "payload.zip")
        subprocess.run(["zip", "-q", "-X", "-r", archive, "manifest.txt"] +
                       sorted(n for n in os.listdir(payload) if n != "manifest.txt"), cwd=payload, check=True)
        megabytes = sum(os.path.getsize(os.path.join(d, f)) for d, _, fs in os.walk(payload) for f in fs) / 1e6

        install, first_phase, unzip = [], [], []
        for run in range(runs):
            machine = os.path.join(work, f"machine{run}")
            environment = machine_environment(machine)
            target = os.path.join(machine, "programs", "Bench")
            log = os.path.join(machine, "install.log")
            start = time.perf_counter()
            process = subprocess.Popen([installer, "-ui", "install", "-location", target, "-log", log],
                                       env=environment, stdout=subprocess.PIPE, text=True)
            first = process.stdout.readline()
            first_phase.append(time.perf_counter() - start)
            rest = process.stdout.read()
            process.wait()
            install.append(time.perf_counter() - start)
            if process.returncode != 0 or "Installation succeeded." not in rest:
                raise SystemExit(f"install failed: {first}{rest}")

            folder = os.path.join(machine, "unzipped")
            os.makedirs(folder)
            start = time.perf_counter()
            subprocess.run(["unzip", "-q", archive, "-d", folder], check=True)
            unzip.append(time.perf_counter() - start)
            shutil.rmtree(machine)

        engine_time, unzip_time = statistics.median(install), statistics.median(unzip)
        print(f"payload: {FILES} files, {megabytes:.1f} MB, {runs} runs (median wall-clock seconds)")
        def spread(times):
            return max(times) - min(times)
        ratios = [a / b for a, b in zip(install, unzip)]
        print(f"faceless install   {engine_time:8.3f} (spread {spread(install):.3f})")
        print(f"unzip -q           {unzip_time:8.3f} (spread {spread(unzip):.3f})")
        print(f"ratio install/unzip {engine_time / unzip_time:7.2f} (paired ratios {min(ratios):.2f}-{max(ratios):.2f})")
        print(f"start to first phase line {statistics.median(first_phase):8.3f} (spread {spread(first_phase):.3f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
