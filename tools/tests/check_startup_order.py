#!/usr/bin/env python3
"""Checks that an executable laid out by cmake/startup_order.ld has the code a faceless run
executes in the section placed before .text: the output section is there, and functions of the
three kinds of input the script names lie in it (main, of a plain object; the digest's blocks,
of a function section of the engine's archive; OpenSSL's processor check, of a whole member of
a system archive built without function sections). The read-only data's section is there too,
in a segment that is not executable.

usage: check_startup_order.py EXECUTABLE
"""
import re
import subprocess
import sys

SYMBOLS = ("main", "_ZN12_GLOBAL__N_112SHA256BlocksEPjPKhm", "OPENSSL_cpuid_setup")


def main(argv):
    executable = argv[1]
    sections = {}
    for line in subprocess.run(["readelf", "-SW", executable], check=True, capture_output=True,
                               text=True).stdout.splitlines():
        # "  [16] .text.faceless PROGBITS 000000000000b530 00b530 1a79a2 ...": name, address, size.
        match = re.match(r"^\s*\[\s*\d+\]\s+(\S+)\s+\S+\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)\s", line)
        if match:
            sections[match.group(1)] = (int(match.group(2), 16), int(match.group(3), 16))
    problems = []
    faceless = sections.get(".text.faceless")
    if faceless is None or faceless[1] == 0:
        problems.append("no .text.faceless section")
    elif faceless[0] >= sections[".text"][0]:
        problems.append(".text.faceless does not come before .text")
    else:
        addresses = {}
        for line in subprocess.run(["nm", executable], check=True, capture_output=True,
                                   text=True).stdout.splitlines():
            fields = line.split()
            if len(fields) == 3 and fields[2] in SYMBOLS:
                addresses[fields[2]] = int(fields[0], 16)
        for symbol in SYMBOLS:
            if symbol not in addresses:
                problems.append("%s: not in the executable" % symbol)
            elif not faceless[0] <= addresses[symbol] < faceless[0] + faceless[1]:
                problems.append("%s: at %#x, outside .text.faceless" % (symbol, addresses[symbol]))
    # The segments' flags, and the sections of each segment in the same order.
    program = subprocess.run(["readelf", "-lW", executable], check=True, capture_output=True,
                             text=True).stdout
    flags = re.findall(r"^\s+(?:LOAD|PHDR|INTERP|DYNAMIC|NOTE|TLS|GNU_\w+)\s+(?:0x[0-9a-f]+\s+){5}(.+?)\s+0x[0-9a-f]+$",
                       program, re.M)
    mapping = re.findall(r"^[ \t]+(\d\d)[ \t]*(.*)$", program.split("Section to Segment mapping:", 1)[-1], re.M)
    holding = [flags[int(index)] for index, names in mapping
               if ".rodata.faceless" in names.split() and int(index) < len(flags)]
    if not holding:
        problems.append("no .rodata.faceless section in a segment")
    elif any("E" in flag for flag in holding):
        problems.append(".rodata.faceless is in an executable segment")
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
