#!/usr/bin/env python3
"""Times the open-file and process commands (tvrun) against python3 doing the same work, side by
side in one run.

Rows: reading a 5 MB text file to its end in one read, reading it line by line (100,000 lines),
writing 100,000 lines, and taking 2 MB of a process's output. Each program prints one result,
which both must agree on. Every process runs --runs times (default 3), the two in turn; the
figure is the median of its processor time (user + system, start-up included), then the median
of the rounds' paired ratios (ours over python3's run after it) with their lowest and highest,
and the load average at the end of the row. Everything runs
in a temporary folder, which HOME and TMPDIR point into as well.

    TVRUN=build/optimised/tools/tvrun bench/open_files_vs_python.py [--runs 5] [--before EARLIER_TVRUN]
"""
import argparse
import os
import resource
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LINES = 100000

ROWS = [
    (
        "read 5 MB until empty",
        """on startup
  open file "data.txt" for read
  read from file "data.txt" until empty
  close file "data.txt"
  put the number of chars of it
end startup""",
        """with open("data.txt", newline=None) as f:
    print(len(f.read()))""",
    ),
    (
        "read 100,000 lines",
        """on startup
  open file "data.txt" for read
  put 0 into tCount
  repeat forever
    read from file "data.txt" for 1 line
    if it is empty then exit repeat
    add 1 to tCount
  end repeat
  close file "data.txt"
  put tCount
end startup""",
        """count = 0
with open("data.txt") as f:
    while f.readline():
        count += 1
print(count)""",
    ),
    (
        "write 100,000 lines",
        f"""on startup
  open file "out.txt" for write
  repeat with i = 1 to {LINES}
    write "line " & i & return to file "out.txt"
  end repeat
  close file "out.txt"
  put the number of lines of url "file:out.txt"
end startup""",
        f"""with open("out.txt", "w") as f:
    for i in range(1, {LINES + 1}):
        f.write("line %d\\n" % i)
print(len(open("out.txt").read().splitlines()))""",
    ),
    (
        "process output 2 MB",
        """on startup
  open process "head -c 2000000 data.txt" for binary read
  read from process "head -c 2000000 data.txt" until empty
  put the number of bytes of it
end startup""",
        """import subprocess
print(len(subprocess.run(["head", "-c", "2000000", "data.txt"], capture_output=True).stdout))""",
    ),
]


def child_seconds(command, folder, environment):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(command, cwd=folder, env=environment, capture_output=True, text=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if done.returncode != 0:
        sys.exit(f"{command[0]} failed: {done.stderr.strip()}")
    seconds = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return seconds, done.stdout.strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--before", metavar="TVRUN", help="an earlier tvrun run in every round as well: "
                        "the median of the rounds' ratios of tvrun over it, with their spread")
    arguments = parser.parse_args()
    tvrun = os.path.abspath(os.environ.get("TVRUN", os.path.join(ROOT, "build", "optimised", "tools", "tvrun")))
    if not os.access(tvrun, os.X_OK):
        sys.exit(f"no tvrun at {tvrun} (set TVRUN)")
    with tempfile.TemporaryDirectory() as folder:
        environment = dict(os.environ, HOME=folder, TMPDIR=folder, TARVISH_SYSTEM_ROOT=folder)
        for variable in ("XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"):
            environment[variable] = os.path.join(folder, variable.lower())
        with open(os.path.join(folder, "data.txt"), "w") as data:
            line = "line %06d of the data file, with some words to read\n"
            for i in range(LINES):
                data.write(line % i)
        print(f"{'row':<24}{'tvrun s':>10}{'python3 s':>12}{'ratio':>8}{'paired':>8}{'spread':>13}{'load':>6}" +
              (f"{'before s':>10}{'paired':>8}{'spread':>13}" if arguments.before else ""))
        for name, script, program in ROWS:
            with open(os.path.join(folder, "row.tvs"), "w") as f:
                f.write(script + "\n")
            with open(os.path.join(folder, "row.py"), "w") as f:
                f.write(program + "\n")
            ours, theirs, earlier = [], [], []
            for _ in range(arguments.runs):
                seconds, answer = child_seconds([tvrun, "row.tvs"], folder, environment)
                ours.append(seconds)
                peer_seconds, peer_answer = child_seconds([sys.executable, "row.py"], folder, environment)
                theirs.append(peer_seconds)
                if answer != peer_answer:
                    sys.exit(f"{name}: tvrun printed {answer!r}, python3 {peer_answer!r}")
                if arguments.before:
                    before_seconds, before_answer = child_seconds([arguments.before, "row.tvs"], folder, environment)
                    earlier.append(before_seconds)
                    if before_answer != answer:
                        sys.exit(f"{name}: the earlier tvrun printed {before_answer!r}, tvrun {answer!r}")
            a, b = statistics.median(ours), statistics.median(theirs)
            ratios = [mine / peer for mine, peer in zip(ours, theirs) if peer]
            pair = f"{statistics.median(ratios):>8.2f}{min(ratios):>7.2f}-{max(ratios):.2f}" if ratios else ""
            own = ""
            if earlier:
                against = [mine / old for mine, old in zip(ours, earlier) if old]
                own = f"{statistics.median(earlier):>10.3f}{statistics.median(against):>8.2f}" \
                      f"{min(against):>7.2f}-{max(against):.2f}"
            print(f"{name:<24}{a:>10.3f}{b:>12.3f}{a / b if b else 0:>8.2f}{pair}{os.getloadavg()[0]:>6.1f}{own}")


if __name__ == "__main__":
    main()
