#!/usr/bin/env python3
"""Checks that the objects of a strict library need no symbol of the engine.

A strict library (graphics/, images/formats/) may call the libraries below it and the system's,
never the engine above it: every symbol its objects leave undefined must be defined by the
objects themselves or by the allowed libraries, or come from outside the project (the C and C++
runtimes, cairo, ...). A symbol that only the engine archive defines is a violation.

usage: check_strict_objects.py --name NAME [--library ARCHIVE]... --engine ARCHIVE OBJECT...
"""
import argparse
import subprocess
import sys


def symbols(paths, defined):
    """The defined (or undefined) global symbols of the object files and archives."""
    if not paths:
        return set()
    flag = "--defined-only" if defined else "--undefined-only"
    out = subprocess.run(["nm", "--format=posix", flag, "--extern-only", *paths],
                         capture_output=True, text=True, check=True).stdout
    found = set()
    for line in out.splitlines():
        fields = line.split()
        if len(fields) >= 2 and not line.endswith(":"):
            found.add(fields[0])
    return found


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--name", required=True)
    parser.add_argument("--library", action="append", default=[])
    parser.add_argument("--engine", required=True)
    parser.add_argument("objects", nargs="+")
    args = parser.parse_args(argv[1:])
    needed = symbols(args.objects, defined=False) - symbols(args.objects, defined=True)
    needed -= symbols(args.library, defined=True)
    engine = symbols([args.engine], defined=True)
    problems = sorted(needed & engine)
    for symbol in problems:
        demangled = subprocess.run(["c++filt", symbol], capture_output=True, text=True).stdout.strip()
        print(f"{args.name}/ needs the engine's symbol {demangled}")
    if problems:
        print(f"check_strict_objects: {args.name}/ is a strict library and needs {len(problems)} "
              f"symbol(s) of the engine")
        return 1
    print(f"check_strict_objects: {args.name}/ needs no symbol of the engine "
          f"({len(args.objects)} objects)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
