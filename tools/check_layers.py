#!/usr/bin/env python3
"""Checks the include layers of the tree (exit 1 and one line per violation when broken).

The foundation includes only the foundation. Every other folder is a layer of the engine, in
this order from the bottom: objects, script, exec, stacks, runtime and platform, installer, then
the rest. A folder's headers are its interface and may include only the foundation, their own
folder and the interface headers of folders below it. Implementation files (.cpp) may include
the interface headers of any folder. A header in an `internal/` folder, or named `*_internal.h`,
is private: only files of its own folder may include it. Tools, benchmarks and tests are above
every layer.

usage: check_layers.py [ROOT] [FILE...]   (FILEs: check only these, relative to ROOT)
"""
import pathlib
import re
import subprocess
import sys

LAYERS = {
    "foundation": 0,
    "objects": 1,
    "script": 2,
    "exec": 3,
    "stacks": 4,
    "runtime": 5,
    "platform": 5,
    "installer": 6,
}
REST = 7  # graphics, rendering, fields, controls, images, services, network, modules, ...
TOP = {"tools", "bench", "tests"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(path):
    return path.split("/", 1)[0]


def layer_of(folder):
    if folder in TOP:
        return 99
    return LAYERS.get(folder, REST)


def is_private(path):
    return "/internal/" in path or path.endswith("_internal.h")


def is_test(path):
    parts = path.split("/")
    return "tests" in parts[:-1] or folder_of(path) in TOP


def check(root, files):
    problems = []
    for rel in files:
        here = folder_of(rel)
        if here not in LAYERS and here not in TOP and "/" not in rel:
            continue
        text = (root / rel).read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if "/" not in target:
                continue  # a header beside the file
            there = folder_of(target)
            where = f"{rel}:{number}: includes {target}"
            if is_private(target) and there != here:
                problems.append(f"{where}: a private header of {there}/")
                continue
            if is_test(rel):
                continue
            if here == "foundation" and there != "foundation":
                problems.append(f"{where}: the foundation includes only the foundation")
            elif rel.endswith(".h") and there not in (here, "foundation") and \
                    layer_of(there) >= layer_of(here):
                problems.append(f"{where}: an interface header of {here}/ may include only "
                                f"folders below it")
    return problems


def tracked_sources(root):
    out = subprocess.run(["git", "-C", str(root), "ls-files", "--cached", "--others",
                          "--exclude-standard", "*.h", "*.cpp"],
                         capture_output=True, text=True, check=True).stdout
    return [line for line in out.splitlines() if (root / line).is_file()]


def main(argv):
    root = pathlib.Path(argv[1] if len(argv) > 1 else ".").resolve()
    files = argv[2:] or tracked_sources(root)
    problems = check(root, files)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_layers: {len(problems)} include(s) against the layer order")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
