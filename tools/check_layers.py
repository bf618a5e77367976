#!/usr/bin/env python3
"""Checks the include layers of the tree (exit 1 and one line per violation when broken).

Every folder of the engine is a layer, in this order from the bottom: foundation, graphics,
objects, script, exec, stacks, then runtime, platform and network, installer and the screen
(platform/x11, whose screen is a display of the runtime), rendering, then
fields, controls and images, services, modules, and last libbrowser and externals. A folder's
headers are its interface and may include only the foundation, their own folder and the
interface headers of folders below it. Implementation files (.cpp) may include the interface
headers of any folder, except in the strict libraries: the foundation, graphics/ and
images/formats/ include only what lies below them, in their headers and their implementation
files alike. A header in an `internal/` folder, or named `*_internal.h`, is private: only files
of its own folder may include it. Tools, benchmarks and tests are above every layer. A source
file in a folder that has no row here is an error.

usage: check_layers.py [ROOT] [FILE...]   (FILEs: check only these, relative to ROOT)
"""
import pathlib
import re
import subprocess
import sys

LAYERS = {
    "foundation": 0,
    "graphics": 1,
    "images/formats": 1,
    "objects": 2,
    "script": 3,
    "exec": 4,
    "stacks": 5,
    "runtime": 6,
    "platform": 6,
    "network": 6,
    "platform/x11": 7,
    "installer": 7,
    "rendering": 8,
    "fields": 9,
    "controls": 9,
    "images": 9,
    "services": 10,
    "modules": 11,
    "libbrowser": 12,
    "externals": 12,
}
# The strict libraries and what each may include, implementation files too.
STRICT = {
    "foundation": {"foundation"},
    "graphics": {"foundation", "graphics"},
    "images/formats": {"foundation", "graphics", "images/formats"},
}
TOP = {"tools", "bench", "tests"}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>')
# The raster, font and shaping libraries stay behind graphics/internal/; benchmarks that
# measure the graphics layer against them may include them too.
BACK_END_HEADER = re.compile(r"^(cairo|pixman|ft2build\.h|freetype|hb[-.]|harfbuzz|fontconfig)")


def unit_of(path):
    """The layer a path belongs to: its top folder, images/formats for the image library, or
    platform/x11 for the screen (a display of the runtime, so above it)."""
    if path.startswith("images/formats/"):
        return "images/formats"
    if path.startswith("platform/x11/"):
        return "platform/x11"
    return path.split("/", 1)[0]


def is_private(path):
    return "/internal/" in path or path.endswith("_internal.h")


def is_test(path):
    parts = path.split("/")
    return "tests" in parts[:-1] or parts[0] in TOP


def include_problem(rel, here, there):
    """Why a file of the unit `here` may not include a header of the unit `there`, or None."""
    if here in STRICT:
        if there not in STRICT[here]:
            allowed = ", ".join(sorted(f"{unit}/" for unit in STRICT[here]))
            return f"{here}/ is a strict library and includes only {allowed}"
        return None
    if rel.endswith(".h") and there not in (here, "foundation") and \
            LAYERS[there] >= LAYERS[here]:
        return f"an interface header of {here}/ may include only folders below it"
    return None


def check(root, files):
    problems = []
    for rel in files:
        if "/" not in rel:
            continue  # a file at the top of the tree (none belong there)
        here = unit_of(rel)
        if here not in LAYERS and here not in TOP:
            problems.append(f"{rel}: the folder {here}/ has no row in the layer check")
            continue
        text = (root / rel).read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            system = SYSTEM_INCLUDE.match(line)
            if system:
                if BACK_END_HEADER.match(system.group(1)):
                    if not rel.startswith("graphics/internal/") and unit_of(rel) != "bench":
                        problems.append(f"{rel}:{number}: includes <{system.group(1)}>: only "
                                        f"graphics/internal/ includes the graphics back end")
                continue
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if "/" not in target:
                continue  # a header beside the file
            there = unit_of(target)
            where = f"{rel}:{number}: includes {target}"
            if is_private(target) and there != here:
                problems.append(f"{where}: a private header of {there}/")
                continue
            if is_test(rel):
                continue
            if there not in LAYERS:
                problems.append(f"{where}: the folder {there}/ has no row in the layer check")
                continue
            problem = include_problem(rel, here, there)
            if problem:
                problems.append(f"{where}: {problem}")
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
