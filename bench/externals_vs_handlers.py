#!/usr/bin/env python3
"""Times 1,000,000 calls of an external function against the same calls of a script handler and
of a foreign handler of the module VM (libffi), side by side in one run of tvrun each.

Every row calls a function of one number a million times in a script loop and prints the last
answer: the version-1 example external's xvSum (its argument fetched as a double through the
interface record, the sum stored back), the version-0 example external's xAdd (the argument as
a C string, the answer parsed and formatted), a script function returning its argument plus 0,
and a module library's handler that calls its foreign handler bound to the C library's sqrt
through libffi (a foreign handler is reached from scripts through a module handler). Each runs
--runs times (default 3), in turn in every round; the figure is the median processor time
(user + system, whole process, start-up included), and the ratios are against the script
handler and the foreign handler.

    bench/externals_vs_handlers.py                       the optimised build's tvrun and tvasm
    TVRUN=path/to/tvrun bench/externals_vs_handlers.py   (tvasm and the examples beside it)
    bench/externals_vs_handlers.py --calls 100000 --runs 5
"""
import argparse
import os
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_runs import cpu_seconds, find_tvrun  # noqa: E402

FOREIGN_MODULE = """module bench.ffi
kind library
dependency __builtin__ 0
import 0 type Number
import 0 type Double
definition 0 Number external 0
definition 1 Double external 1
type 0 defined 0
type 1 defined 1
type 2 foreign-handler (in 1 pValue) returns 1
type 3 handler (in 0 pValue) returns 0
definition 2 Sqrt foreign-handler 2 "libm.so.6>sqrt"
definition 3 ForeignSqrt handler 3 locals (0 tResult)
  invoke 2 1 0
  return 1
end handler
export ForeignSqrt 3
"""


def loop(prelude, call, calls, extra=""):
    return f"""on startup
{prelude}  send "run" to me
end startup

on run
  repeat with i = 1 to {calls}
    get {call}
  end repeat
  put it
end run
{extra}"""


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--calls", type=int, default=1000000)
    parser.add_argument("--timeout", type=float, default=600)
    options = parser.parse_args()
    tvrun = find_tvrun()
    folder = os.path.dirname(tvrun)
    tvasm = os.path.join(folder, "tvasm")
    for needed in (tvasm, os.path.join(folder, "tarvish_sample_v0.so"), os.path.join(folder, "tarvish_sample_v1.so")):
        if not os.path.exists(needed):
            sys.exit(f"no {os.path.basename(needed)} beside {tvrun}")
    n = options.calls
    with tempfile.TemporaryDirectory() as work:
        module_text = os.path.join(work, "ffi.tvasm")
        module_file = os.path.join(work, "ffi.tvm")
        with open(module_text, "w") as out:
            out.write(FOREIGN_MODULE)
        if os.spawnv(os.P_WAIT, tvasm, [tvasm, module_text, module_file]) != 0:
            sys.exit("tvasm failed")
        rows = {
            "external v1": (loop('  set the externals of me to "./tarvish_sample_v1"\n', "xvSum(i)", n), str(n)),
            "external v0": (loop('  set the externals of me to "./tarvish_sample_v0"\n', "xAdd(i)", n), str(n)),
            "script handler": (loop("", "scriptSum(i)", n, "\nfunction scriptSum n\n  return n + 0\nend scriptSum\n"),
                               str(n)),
            "foreign handler": (loop(f'  load extension from file "{module_file}"\n', "ForeignSqrt(i)", n),
                                f"{n ** 0.5:f}".rstrip("0").rstrip(".")),
        }
        paths = {}
        for name, (text, _) in rows.items():
            paths[name] = os.path.join(work, name.replace(" ", "_") + ".tvs")
            with open(paths[name], "w") as out:
                out.write(text)
        times = {name: [] for name in rows}
        for _ in range(options.runs):
            for name, (_, expected) in rows.items():
                times[name].append(cpu_seconds([tvrun, paths[name]], expected, options.timeout))
        median = {name: statistics.median(values) for name, values in times.items()}
        print(f"{options.calls} calls of a one-number function, median of {options.runs} runs")
        print(f"{'row':16} {'seconds':>9} {'/script':>9} {'/foreign':>9}")
        for name in rows:
            print(f"{name:16} {median[name]:>9.3f} {median[name] / median['script handler']:>8.2f}x "
                  f"{median[name] / median['foreign handler']:>8.2f}x")


if __name__ == "__main__":
    main()
