#!/usr/bin/env python3
"""Checks that tools/setup.sh installs every Debian package of the design's dependency table,
and the benchmark peers only with --bench (exit 1 and a line per missing package).

usage: check_setup.py ROOT DESIGN_MD   (exit 77, skipped, when DESIGN_MD does not exist)
"""
import pathlib
import re
import sys

PACKAGE = re.compile(r"[a-z0-9][a-z0-9.+-]+")
# Rows of the table the build has no use for, with the reason; setup.sh leaves them out.
NOT_USED = {
    "libpcre3-dev": "regular expressions run on ICU's regular expression engine",
}


def table_packages(design):
    """The packages of the dependency table's second column, and the benchmark peers."""
    packages, peers = set(), set()
    for line in design.splitlines():
        cells = [cell.strip() for cell in line.strip().strip("|").split("|")]
        if len(cells) < 3 or not line.lstrip().startswith("|") or set(cells[1]) <= set("-"):
            continue
        column = cells[1]
        if column == "Debian package":
            continue
        # A parenthesis names the packages a name stands for ("googletest (libgtest-dev, …)")
        # or only remarks on it ("libicu-dev (72)"): only names with a hyphen are packages.
        column = re.sub(r"\(([^)]*)\)",
                        lambda m: m.group(1) if all("-" in word for word in
                                                     re.split(r"[ ,]+", m.group(1).strip()))
                        else "", column)
        packages.update(PACKAGE.fullmatch(word).group(0) for word in re.split(r"[ ,]+", column)
                        if PACKAGE.fullmatch(word))
        bench = re.search(r"benchmark peers \(([^)]*)\)", cells[2])
        if bench:
            peers.update(PACKAGE.findall(bench.group(1)))
    return packages, peers


def setup_packages(script):
    """The names of the `packages=( … )` and `bench_packages=( … )` lists of setup.sh."""
    lists = {}
    for name, body in re.findall(r"^(\w+)=\(([^)]*)\)", script, re.M):
        words = []
        for line in body.splitlines():
            words += line.split("#", 1)[0].split()
        lists[name] = set(words)
    return lists.get("packages", set()), lists.get("bench_packages", set())


def main(argv):
    root, design_path = pathlib.Path(argv[1]), pathlib.Path(argv[2])
    if not design_path.is_file():
        print(f"check_setup: {design_path} is not here: nothing to compare")
        return 77
    wanted, peers = table_packages(design_path.read_text(encoding="utf-8"))
    installed, bench = setup_packages((root / "tools/setup.sh").read_text(encoding="utf-8"))
    problems = [f"{name}: in the design's table, not installed by tools/setup.sh"
                for name in sorted(wanted - installed - NOT_USED.keys())]
    problems += [f"{name}: a benchmark peer, not in tools/setup.sh's bench_packages"
                 for name in sorted(peers - bench)]
    problems += [f"{name}: a benchmark peer installed without --bench"
                 for name in sorted(peers & installed)]
    for problem in problems:
        print(problem)
    return 1 if problems or not wanted else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
