#!/usr/bin/env python3
"""Writes the linker script that places the code a faceless run executes at the start of the
engine's text (cmake/startup_order.cmake says why).

    tools/startup_order.py BUILD [-o cmake/startup_order.ld]

BUILD is an optimised build configured without the script, whose tvrun and tarvish are linked
with their link maps beside them (tvrun.map, tarvish.map):

    cmake -S . -B build/profile -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVISH_TESTS=OFF \
      -DTARVISH_STARTUP_ORDER_SCRIPT=
    cmake --build build/profile --target tvrun tarvish

(valgrind names only the functions of an output section called .text, so the profile is taken
from the code in its usual place). Each of the runs
below goes through valgrind's callgrind, which records every instruction executed; the link map
turns each address into the input section that holds it (a function's own section, or an
archive member's whole .text where the archive was built without function sections). The script
names those sections, in their current order, in one output section placed before .text.

The runs, each in a temporary machine (HOME, the XDG folders, TMPDIR and TARVISH_SYSTEM_ROOT in
a temporary folder): tvrun with a script that does nothing, with a script that takes the SHA-256
of a file read through "binfile:", and with one that reads and writes a file line by line; the
sample product's installer installing without a user interface (its worker included) and its
uninstaller removing it.

Run it again when start-up changes much; a stale script only places fewer of the functions that
run, never changes what the engine does.
"""
import argparse
import bisect
import collections
import glob
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# An input section line of a GNU ld map: " NAME ADDRESS SIZE FILE", the name alone on its line
# when it is long (the rest then follows on the next line).
SECTION_LINE = re.compile(r"^ (\.\S+)(?:\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(.+))?$")
PLACE_LINE = re.compile(r"^\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(.+)$")


def input_sections(map_path):
    """The input sections of the output sections of code: sorted (start, size, file, name)."""
    sections = []
    inside = False
    pending = None
    with open(map_path, errors="replace") as handle:
        for line in handle:
            line = line.rstrip("\n")
            if line and not line.startswith(" "):
                inside = re.match(r"^\.text(\s|$)", line) is not None
                continue
            if not inside:
                continue
            if pending is not None:
                place = PLACE_LINE.match(line)
                if place:
                    sections.append((int(place.group(1), 16), int(place.group(2), 16), place.group(3).strip(),
                                     pending))
                pending = None
                continue
            match = SECTION_LINE.match(line)
            if not match:
                continue
            if match.group(2) is None:
                pending = match.group(1)
            else:
                sections.append((int(match.group(2), 16), int(match.group(3), 16), match.group(4).strip(),
                                 match.group(1)))
    return sorted(section for section in sections if section[1] > 0)


def executed_addresses(profile):
    """The addresses of the instructions of the profiled executable (not of the shared libraries
    it loaded) that a callgrind profile saw run, written with --dump-instr=yes --compress-pos=no
    --compress-strings=no. The installers and their workers are copies of the engine under other
    names, with the same code at the same addresses."""
    addresses = set()
    mine = False
    with open(profile, errors="replace") as handle:
        for line in handle:
            if line.startswith("ob="):
                name = line[3:].strip()
                mine = name.startswith("/") and re.search(r"\.so(\.|$)", name) is None
            elif mine and line.startswith("0x"):
                addresses.add(int(line.split(None, 1)[0], 16))
    return addresses


def pattern(file, name):
    """The linker script's input section description of the section NAME of FILE."""
    archive = re.match(r"^(.*)\((.*)\)$", file)
    if archive:
        return "*%s:%s(%s)" % (os.path.basename(archive.group(1)), archive.group(2), name)
    return "*%s(%s)" % (os.path.basename(file), name)


def profiled(command, environment, folder):
    """Runs COMMAND (and its children) under callgrind; the profile files it wrote."""
    out = os.path.join(folder, "callgrind.%p")
    before = set(glob.glob(os.path.join(folder, "callgrind.*")))
    subprocess.run(["valgrind", "--tool=callgrind", "--trace-children=yes", "--dump-instr=yes",
                    "--compress-pos=no", "--compress-strings=no", "--callgrind-out-file=" + out] + command,
                   env=environment, cwd=folder, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    return sorted(set(glob.glob(os.path.join(folder, "callgrind.*"))) - before)


def machine(folder):
    """A temporary machine's environment."""
    home = os.path.join(folder, "home")
    environment = {key: value for key, value in os.environ.items() if key != "DISPLAY"}
    environment.update(HOME=home, TMPDIR=os.path.join(folder, "tmp"), TARVISH_SYSTEM_ROOT=os.path.join(folder, "root"),
                       XDG_DATA_HOME=os.path.join(home, ".local/share"), XDG_CONFIG_HOME=os.path.join(home, ".config"),
                       XDG_CACHE_HOME=os.path.join(home, ".cache"))
    for key in ("HOME", "TMPDIR", "TARVISH_SYSTEM_ROOT", "XDG_DATA_HOME", "XDG_CONFIG_HOME"):
        os.makedirs(environment[key], exist_ok=True)
    os.makedirs(os.path.join(home, "Desktop"), exist_ok=True)
    os.makedirs(os.path.join(environment["XDG_DATA_HOME"], "applications"), exist_ok=True)
    return environment


SCRIPTS = {
    "empty.tvs": "on startup\nend startup\n",
    "digest.tvs": 'on startup\n  get messageDigest(URL "binfile:data.bin", "sha-256")\n'
                  '  get messageDigest(URL "binfile:data.bin", "md5")\nend startup\n',
    "lines.tvs": 'on startup\n  open file "lines.txt" for write\n  repeat with i = 1 to 200\n'
                 '    write "line" && i & return to file "lines.txt"\n  end repeat\n  close file "lines.txt"\n'
                 '  open file "lines.txt" for read\n  repeat\n    read from file "lines.txt" for 1 line\n'
                 '    if it is empty then exit repeat\n  end repeat\n  close file "lines.txt"\nend startup\n',
}


def profiles(build, folder):
    """Runs every profiled command; {executable: [profile files]}."""
    tvrun = os.path.join(build, "tools", "tvrun")
    tarvish = os.path.join(build, "runtime", "tarvish")
    found = collections.defaultdict(list)
    runs = os.path.join(folder, "runs")
    os.makedirs(runs)
    environment = machine(os.path.join(folder, "machine"))
    for name, text in SCRIPTS.items():
        with open(os.path.join(runs, name), "w") as handle:
            handle.write(text)
    with open(os.path.join(runs, "data.bin"), "wb") as handle:
        handle.write(os.urandom(256 * 1024))
    for name in SCRIPTS:
        found[tvrun] += profiled([tvrun, name], environment, runs)
    installer = os.path.join(folder, "SampleNotesInstaller")
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_product.py"), "--engine", tarvish, "-o", installer,
                    os.path.join(ROOT, "samples", "sample-notes")], check=True, stdout=subprocess.DEVNULL)
    location = os.path.join(folder, "machine", "programs", "Sample Notes")
    found[tarvish] += profiled([installer, "-ui", "install", "-location", location, "-desktopshortcut",
                                "-startmenu"], environment, runs)
    uninstallers = glob.glob(os.path.join(location, "*setup*"))
    if uninstallers:
        found[tarvish] += profiled([uninstallers[0], "-ui", "uninstall"], environment, runs)
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("-o", "--output", default=os.path.join(ROOT, "cmake", "startup_order.ld"))
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    # Section description -> size, in the order of the first executable's layout, then the
    # sections only the next one ran in its order.
    chosen = {}
    with tempfile.TemporaryDirectory() as folder:
        for executable, files in profiles(build, folder).items():
            sections = input_sections(executable + ".map")
            starts = [section[0] for section in sections]
            addresses = set()
            for file in files:
                addresses |= executed_addresses(file)
            print("%s: %d profiles, %d instructions" % (os.path.basename(executable), len(files), len(addresses)))
            for address in sorted(addresses):
                at = bisect.bisect_right(starts, address) - 1
                if at >= 0 and address < sections[at][0] + sections[at][1]:
                    _, size, file, name = sections[at]
                    chosen.setdefault(pattern(file, name), size)
    total = sum(chosen.values())
    with open(arguments.output, "w") as handle:
        handle.write("/* Written by tools/startup_order.py: the code a faceless run executes, placed together\n"
                     "   before the rest of the text (%d sections, %d bytes). */\n" % (len(chosen), total))
        handle.write("SECTIONS\n{\n  .text.faceless :\n  {\n")
        for description in chosen:
            handle.write("    %s\n" % description)
        handle.write("  }\n}\nINSERT BEFORE .text;\n")
    print("%s: %d sections, %d bytes" % (arguments.output, len(chosen), total))
    return 0


if __name__ == "__main__":
    sys.exit(main())
