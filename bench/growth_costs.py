#!/usr/bin/env python3
"""Times operations a person repeats whose cost once grew faster than the work, at the sizes
that showed it, so that a change that makes one of them quadratic again shows here.

Rows (each one script run through tvrun, its processor time, start-up included):
  create-buttons N  N buttons made one by one on one card
  delete-buttons N  the same, then "delete button 1" until none is left (the row's time less
                    create-buttons' is the deletion's)
  nest-groups N     N groups, each made inside the last
  behavior-chain N  N buttons, the behavior of each the next, then a message through the chain
                    (twice; every link has a handler that passes it on)
  append-bytes N    two bytes put after a variable of bytes N times (numToByte(...) & ...)
  append-text N     two characters put after a variable of text N times (append-bytes' peer)

A row that runs out of time (--timeout, default 300 s) shows "timeout". With --before another
tvrun (an earlier engine) runs each row in the same round, side by side.

    bench/growth_costs.py                         the optimised build's tvrun (or a release one)
    bench/growth_costs.py --only nest --size nest=1000,2000 --before path/to/earlier/tvrun
"""
import argparse
import os
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_runs import cpu_seconds, find_tvrun  # noqa: E402

ROWS = {
    "create": ([100000], """  repeat {n} times
    create button
  end repeat
  put the number of buttons
""", lambda n: str(n)),
    "delete": ([100000], """  repeat {n} times
    create button
  end repeat
  repeat {n} times
    delete button 1
  end repeat
  put the number of buttons
""", lambda n: "0"),
    "nest": ([1000, 3000], """  create group "g1"
  repeat with i = 2 to {n}
    create group ("g" & i) in group ("g" & (i - 1))
  end repeat
  put the number of groups
""", lambda n: str(n)),
    "behavior": ([1000, 4000], """  repeat {n} times
    create button
  end repeat
  repeat with i = 2 to {n}
    set the script of button i to "local sSeen" & return & "on ping" & return & \\
          "add 1 to sSeen" & return & "pass ping" & return & "end ping"
  end repeat
  repeat with i = 1 to {n} - 1
    set the behavior of button i to the long id of button (i + 1)
  end repeat
  send "ping" to button 1
  send "ping" to button 1
  put the number of buttons
""", lambda n: str(n)),
    "bytes": ([100000], """  put empty into tBytes
  repeat with i = 1 to {n}
    put numToByte(i mod 256) & numToByte(7) after tBytes
  end repeat
  put the number of bytes of tBytes
""", lambda n: str(2 * n)),
    "text": ([100000], """  put empty into tText
  repeat with i = 1 to {n}
    put "ab" after tText
  end repeat
  put the number of chars of tText
""", lambda n: str(2 * n)),
}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--only", default=",".join(ROWS), help="rows, comma-separated")
    parser.add_argument("--size", action="append", default=[], help="ROW=N[,N...]")
    parser.add_argument("--runs", type=int, default=1)
    parser.add_argument("--timeout", type=float, default=300)
    parser.add_argument("--before", help="an earlier tvrun timed beside this one")
    args = parser.parse_args()
    sizes = {row: sizes for row, (sizes, _, _) in ROWS.items()}
    for item in args.size:
        row, _, values = item.partition("=")
        sizes[row] = [int(v) for v in values.split(",")]
    tvruns = [("now", find_tvrun())] + ([("before", args.before)] if args.before else [])
    env = dict(os.environ)
    env.pop("DISPLAY", None)
    with tempfile.TemporaryDirectory() as folder:
        for row in args.only.split(","):
            _, body, expected = ROWS[row]
            for n in sizes[row]:
                script = os.path.join(folder, f"{row}_{n}.tvs")
                with open(script, "w") as out:
                    out.write("on startup\n" + body.format(n=n) + "end startup\n")
                cells = []
                for label, tvrun in tvruns:
                    times = [cpu_seconds([tvrun, "-ui", script], expected(n), args.timeout, env)
                             for _ in range(args.runs)]
                    times = [t for t in times if t is not None]
                    cells.append(f"{label} {statistics.median(times):8.3f} s" if times else f"{label}  timeout")
                print(f"{row:9} {n:>7}  " + "   ".join(cells), flush=True)


if __name__ == "__main__":
    main()
