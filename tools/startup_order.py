#!/usr/bin/env python3
"""Writes the linker script that places the code and the read-only data a faceless run uses at
the start of the engine's text and read-only data (cmake/startup_order.cmake says why).

    tools/startup_order.py BUILD [-o cmake/startup_order.ld]

BUILD is an optimised build configured without the script, whose tvrun and tarvish are linked
with their link maps beside them (tvrun.map, tarvish.map):

    cmake -S . -B build/profile -G Ninja -DCMAKE_BUILD_TYPE=Release -DTARVISH_TESTS=OFF \
      -DTARVISH_STARTUP_ORDER_SCRIPT=
    cmake --build build/profile --target tvrun tarvish

(valgrind names only the functions of an output section called .text, so the profile is taken
from the code in its usual place). Each run below goes through valgrind twice: callgrind records
every instruction executed, lackey every address read or written. The link map turns each
address into the input section that holds it (a function's own section, an object's read-only
data or strings, or an archive member's whole .text where the archive was built without function
sections). The script names those sections, in the order the runs met them, in an output section
placed before .text and one placed after .rodata; with them the code that valgrind cannot run
(UNSEEN_CODE) and the merged constants and strings of every object whose code is named (MERGED).

The runs, each in a temporary machine (HOME, the XDG folders, TMPDIR and TARVISH_SYSTEM_ROOT in
a temporary folder): tvrun with a script that does nothing, with a script that takes the SHA-256
and the MD5 of a file read through "binfile:", and with one that writes and reads a file line by
line; the sample product's installer installing without a user interface (its worker included)
and its installed uninstaller removing it. It takes some ten minutes (lackey's traces of the
install run to gigabytes in the temporary folder, one at a time).

Run it again when start-up changes much; a stale script only places fewer of the functions and
data that are used, never changes what the engine does.
"""
import argparse
import bisect
import glob
import itertools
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
# Valgrind loads a position-independent executable at this address (checked: the profile must
# show the executable's entry point executed there).
VALGRIND_BASE = 0x108000


def input_sections(map_path, output):
    """The input sections of the output section OUTPUT (".text", ".rodata"): sorted (start,
    size, file, name)."""
    sections = []
    inside = False
    pending = None
    with open(map_path, errors="replace") as handle:
        for line in handle:
            line = line.rstrip("\n")
            if line and not line.startswith(" "):
                inside = re.match(r"^%s(\s|$)" % re.escape(output), line) is not None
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


def read_addresses(trace, entry, low, high):
    """The addresses in [LOW, HIGH) of the executable that a lackey trace (--trace-mem=yes) saw
    read or written. The traces run to gigabytes: grep picks the lines of those pages (lackey
    writes addresses as eight or more hexadecimal digits) and of the entry point."""
    start = VALGRIND_BASE + entry
    patterns = ["I  %08x," % start]
    for page in range((VALGRIND_BASE + low) >> 12, ((VALGRIND_BASE + high - 1) >> 12) + 1):
        patterns += [(" %s %08x" % (kind, page << 12))[:-3] for kind in "LSM"]
    addresses = set()
    entered = False
    with subprocess.Popen(["grep", "-F", "-e", "\n".join(patterns), trace], stdout=subprocess.PIPE,
                          text=True) as grep:
        for line in grep.stdout:
            if line.startswith("I"):
                entered = entered or line.startswith(patterns[0])
                continue
            address = int(line[3:].split(",", 1)[0], 16) - VALGRIND_BASE
            if low <= address < high:
                addresses.add(address)
    if not entered:
        raise SystemExit("%s: the executable's entry point was not executed at %#x: valgrind loaded it "
                         "elsewhere" % (trace, start))
    return addresses


def pattern(file, name):
    """The linker script's input section description of the section NAME of FILE."""
    archive = re.match(r"^(.*)\((.*)\)$", file)
    if archive:
        return "*%s:%s(%s)" % (os.path.basename(archive.group(1)), archive.group(2), name)
    return "*%s(%s)" % (os.path.basename(file), name)


def profiled(tool, command, environment, folder):
    """Runs COMMAND (and its children) under valgrind's TOOL ("callgrind" or "lackey"); the
    files it wrote, one a process."""
    options = {
        "callgrind": ["--dump-instr=yes", "--compress-pos=no", "--compress-strings=no",
                      "--callgrind-out-file=" + os.path.join(folder, "callgrind.%p")],
        "lackey": ["--trace-mem=yes", "--log-file=" + os.path.join(folder, "lackey.%p")],
    }[tool]
    before = set(glob.glob(os.path.join(folder, tool + ".*")))
    subprocess.run(["valgrind", "--tool=" + tool, "--trace-children=yes"] + options + command, env=environment,
                   cwd=folder, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return sorted(set(glob.glob(os.path.join(folder, tool + ".*"))) - before)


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


# Code that the runs execute natively but not under valgrind, which emulates no SHA instructions
# (the engine picks its digest rounds by what the processor has).
UNSEEN_CODE = ("*libengine.a:message_digest.cpp.o(.text._ZN12_GLOBAL__N_120SHA256BlocksHardwareEPjPKhm)",)
# Sections of constants and strings that the linker merges: a constant that two objects share
# is kept once, where the first of them lies, so which copy the code reads depends on the order.
MERGED = re.compile(r"^\.rodata(\..*)?\.(str|cst)\d+(\.\d+)?$")


class Layout:
    """What the profiles saw of one output section: input section description -> size, in the
    order the runs first met them (each run's in its executable's current order)."""

    def __init__(self, output):
        self.output = output
        self.chosen = {}

    def add(self, map_path, addresses):
        sections = input_sections(map_path, self.output)
        starts = [section[0] for section in sections]
        for address in sorted(addresses):
            at = bisect.bisect_right(starts, address) - 1
            if at >= 0 and address < sections[at][0] + sections[at][1]:
                _, size, file, name = sections[at]
                self.chosen.setdefault(pattern(file, name), size)

    def add_described(self, map_path, descriptions):
        """Adds the sections of DESCRIPTIONS that are in the executable of MAP_PATH; the others."""
        sizes = {pattern(file, name): size for _, size, file, name in input_sections(map_path, self.output)}
        missing = []
        for description in descriptions:
            if description in sizes:
                self.chosen.setdefault(description, sizes[description])
            else:
                missing.append(description)
        return missing

    def add_merged_of(self, map_path, objects):
        """Adds the merged constants and strings of OBJECTS (descriptions' "*archive:member"
        parts): placed together with the rest, each such object's code finds its constants
        here whichever object's copy the linker keeps."""
        for _, size, file, name in input_sections(map_path, self.output):
            description = pattern(file, name)
            if MERGED.match(name) and description.split("(", 1)[0] in objects:
                self.chosen.setdefault(description, size)

    def objects(self):
        return {description.split("(", 1)[0] for description in self.chosen}

    def span(self, map_path):
        """The output section's [start, end) in the executable of MAP_PATH."""
        sections = input_sections(map_path, self.output)
        return sections[0][0], sections[-1][0] + sections[-1][1]

    def script(self):
        lines = ["  %s.faceless :\n  {\n" % self.output]
        lines += ["    %s\n" % description for description in self.chosen]
        lines.append("  }\n")
        return "".join(lines)


def entry_point(executable):
    header = subprocess.run(["readelf", "-h", executable], capture_output=True, text=True, check=True).stdout
    return int(re.search(r"Entry point address:\s+0x([0-9a-f]+)", header).group(1), 16)


def profile_runs(build, folder, code, data):
    """Runs every profiled command under callgrind (CODE, a Layout of .text) and lackey (DATA, a
    Layout of .rodata), adding what each saw."""
    tvrun = os.path.join(build, "tools", "tvrun")
    tarvish = os.path.join(build, "runtime", "tarvish")
    runs = os.path.join(folder, "runs")
    os.makedirs(runs)
    environment = machine(os.path.join(folder, "machine"))
    for name, text in SCRIPTS.items():
        with open(os.path.join(runs, name), "w") as handle:
            handle.write(text)
    with open(os.path.join(runs, "data.bin"), "wb") as handle:
        handle.write(os.urandom(256 * 1024))
    installer = os.path.join(folder, "SampleNotesInstaller")
    subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_product.py"), "--engine", tarvish, "-o", installer,
                    os.path.join(ROOT, "samples", "sample-notes")], check=True, stdout=subprocess.DEVNULL)
    location = os.path.join(folder, "machine", "programs", "Sample Notes")

    def install_and_uninstall():
        yield [installer, "-ui", "install", "-location", location, "-desktopshortcut", "-startmenu"]
        # The installed uninstaller (".setup.exe" beside the install record).
        for name in sorted(os.listdir(location)):
            path = os.path.join(location, name)
            if name.startswith(".setup") and os.path.isfile(path) and os.access(path, os.X_OK):
                yield [path, "-ui", "uninstall"]
                return
        raise SystemExit("the install left no uninstaller in %s" % location)

    # First, beside the script runner's code.
    for description in code.add_described(tvrun + ".map", UNSEEN_CODE):
        print("not in the executable: %s" % description)
    for tool, layout in (("callgrind", code), ("lackey", data)):
        commands = [(tvrun, [tvrun, name]) for name in SCRIPTS]
        # The uninstaller is looked for once the install has run.
        for executable, command in itertools.chain(commands, ((tarvish, command)
                                                              for command in install_and_uninstall())):
            map_path = executable + ".map"
            for file in profiled(tool, command, environment, runs):
                if tool == "callgrind":
                    addresses = executed_addresses(file)
                else:
                    low, high = layout.span(map_path)
                    addresses = read_addresses(file, entry_point(executable), low, high)
                os.unlink(file)
                layout.add(map_path, addresses)
            print("%s %s: %d sections so far" % (tool, " ".join(os.path.basename(word) for word in command[:3]),
                                                 len(layout.chosen)))
    data.add_merged_of(tvrun + ".map", code.objects())
    data.add_merged_of(tarvish + ".map", code.objects())


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("-o", "--output", default=os.path.join(ROOT, "cmake", "startup_order.ld"))
    arguments = parser.parse_args()
    build = os.path.abspath(arguments.build)
    code, data = Layout(".text"), Layout(".rodata")
    with tempfile.TemporaryDirectory() as folder:
        profile_runs(build, folder, code, data)
    sizes = [(len(layout.chosen), sum(layout.chosen.values())) for layout in (code, data)]
    with open(arguments.output, "w") as handle:
        handle.write("/* Written by tools/startup_order.py: the code (%d sections, %d bytes) and the read-only\n"
                     "   data (%d sections, %d bytes) a faceless run uses, each placed together apart from\n"
                     "   the rest of its kind. */\n" % (sizes[0] + sizes[1]))
        handle.write("SECTIONS\n{\n%s}\nINSERT BEFORE .text;\n" % code.script())
        # After .rodata: placed before it, the section would join the executable segment.
        handle.write("SECTIONS\n{\n%s}\nINSERT AFTER .rodata;\n" % data.script())
    print("%s: code %d sections (%d bytes), read-only data %d sections (%d bytes)" % (
        (arguments.output,) + sizes[0] + sizes[1]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
