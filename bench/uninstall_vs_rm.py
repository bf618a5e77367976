#!/usr/bin/env python3
"""Uninstalling a product whose files all lie in one folder, without a user interface, against
rm -rf of the same tree, side by side.

  bench/uninstall_vs_rm.py ENGINE [FILES] [RUNS]

ENGINE is an optimised engine (build/optimised/runtime/tarvish); FILES the number of files in the
one folder (5,000 by default). Each run installs into a machine of its own (HOME, the XDG
folders, TMPDIR and TARVISH_SYSTEM_ROOT in a temporary folder), copies the installed tree with
cp -a, then times the uninstaller and rm -rf of the copy; the figures are medians of wall-clock
seconds.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.dont_write_bytecode = True
from install_vs_unzip import machine_environment  # noqa: E402


def make_product(folder, count):
    """A product of COUNT small files in one folder and its uninstaller."""
    payload = os.path.join(folder, "payload")
    os.makedirs(os.path.join(payload, "files"))
    manifest = ["folder\t[[installFolder]]/files"]
    for i in range(count):
        name = f"files/file{i:06}.txt"
        with open(os.path.join(payload, name), "w") as handle:
            handle.write(f"file {i}\n")
        manifest.append(f"file\t[[installFolder]]/{name}\t{name}")
    manifest.append("uninstaller\t[[installFolder]]/.setup.exe")
    with open(os.path.join(payload, "manifest.txt"), "w") as handle:
        handle.write("\n".join(manifest) + "\n")
    with open(os.path.join(folder, "product.txt"), "w") as handle:
        handle.write("title\tBench\ntag\tBench\nproduct\tBench\n")


def main():
    engine = os.path.abspath(sys.argv[1])
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 5000
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    with tempfile.TemporaryDirectory() as work:
        product = os.path.join(work, "product")
        make_product(product, count)
        installer = os.path.join(work, "BenchSetup")
        subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_product.py"), "--engine", engine, "-o",
                        installer, product], check=True)
        uninstall, remove = [], []
        for run in range(runs):
            machine = os.path.join(work, f"machine{run}")
            environment = machine_environment(machine)
            target = os.path.join(machine, "programs", "Bench")
            result = subprocess.run([installer, "-ui", "install", "-location", target], env=environment,
                                    capture_output=True, text=True)
            if result.returncode != 0:
                raise SystemExit(f"install failed: {result.stdout}{result.stderr}")
            copy = os.path.join(machine, "copy")
            subprocess.run(["cp", "-a", target, copy], check=True)
            start = time.perf_counter()
            result = subprocess.run([os.path.join(target, ".setup.exe"), "-ui"], env=environment,
                                    capture_output=True, text=True)
            uninstall.append(time.perf_counter() - start)
            if result.returncode != 0 or os.path.exists(target):
                raise SystemExit(f"uninstall failed: {result.stdout}{result.stderr}")
            start = time.perf_counter()
            subprocess.run(["rm", "-rf", copy], check=True)
            remove.append(time.perf_counter() - start)
            shutil.rmtree(machine)
        ratios = [a / b for a, b in zip(uninstall, remove)]
        print(f"{count} files in one folder, {runs} runs (median wall-clock seconds)")
        print(f"faceless uninstall {statistics.median(uninstall):8.3f}")
        print(f"rm -rf             {statistics.median(remove):8.3f}")
        print(f"ratio uninstall/rm {statistics.median(uninstall) / statistics.median(remove):8.2f} "
              f"(paired ratios {min(ratios):.2f}-{max(ratios):.2f})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
