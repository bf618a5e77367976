#!/usr/bin/env python3
"""Times module code (module language bytecode on the VM, loaded as an extension by tvrun)
against the same programs in the script language (tvrun) and in python3, side by side in one
run.

Rows: fib, recursive fib(25); loop, a 1,000,000-iteration loop summing its counter. The module
versions are written in the assembler's text form (tools/module_assembler.h), assembled with
tvasm, and called from a one-line script; their arithmetic and comparisons go through the
builtin module's numeric handlers (shims of the builtin shim table), as compiled module code's
repeat loops do. Each program runs --runs times (default 3), the three in turn in every round;
the figure is the median processor time (user + system, whole process, start-up included).

    bench/modules_vs_script.py                       the optimised build's tvrun and tvasm
    TVRUN=path/to/tvrun bench/modules_vs_script.py   (tvasm is looked for beside it)
    bench/modules_vs_script.py --only fib --runs 5
"""
import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_runs import find_tvrun, time_module_rows  # noqa: E402

# Definitions 0-3 and types 0-4 of both modules: Number, Double and Bool from the builtin
# module, its add (RepeatUpToIterate) and its comparison (RepeatDownToCondition).
PRELUDE = """kind library
dependency __builtin__ 0
import 0 type Number
import 0 handler RepeatUpToIterate
import 0 handler RepeatDownToCondition
import 0 handler RepeatUpToCondition
definition 0 Number external 0
definition 1 Add external 1
definition 2 AtLeast external 2
definition 3 AtMost external 3
type 0 defined 0
type 1 handler (in 0 pN) returns 0
"""

FIB_MODULE = "module bench.fib\n" + PRELUDE + """value 0 2
value 1 -1
value 2 -2
export Fib 4
definition 4 Fib handler 1
  assign-constant 1 0
  invoke 2 2 0 1
  jump-if-true 2 Recurse
  return 0
Recurse:
  assign-constant 3 1
  invoke 1 4 0 3
  invoke 4 5 4
  assign-constant 6 2
  invoke 1 7 0 6
  invoke 4 8 7
  invoke 1 9 5 8
  return 9
end handler
"""

LOOP_MODULE = "module bench.loop\n" + PRELUDE + """value 0 1
value 1 0
export SumUpTo 4
definition 4 SumUpTo handler 1 locals (0 tTotal, 0 tIndex)
  assign-constant 1 1
  assign-constant 2 0
  assign-constant 3 0
Top:
  invoke 3 4 2 0
  jump-if-false 4 Done
  invoke 1 1 1 2
  invoke 1 2 2 3
  jump Top
Done:
  return 1
end handler
"""


def rows(fib_n, loop_n):
    return {
        "fib": dict(
            module=FIB_MODULE,
            call=f"Fib({fib_n})",
            tvs=f"""on startup
  put fib({fib_n})
end startup

function fib n
  if n < 2 then return n
  return fib(n - 1) + fib(n - 2)
end fib
""",
            py=f"""def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)
print(fib({fib_n}))
""",
            expected=str(_fib(fib_n)),
        ),
        "loop": dict(
            module=LOOP_MODULE,
            call=f"SumUpTo({loop_n})",
            tvs=f"""on startup
  put 0 into total
  repeat with i = 1 to {loop_n}
    put total + i into total
  end repeat
  put total
end startup
""",
            py=f"""def main():
    total = 0
    for i in range(1, {loop_n} + 1):
        total = total + i
    print(total)
main()
""",
            expected=str(loop_n * (loop_n + 1) // 2),
        ),
    }


def _fib(k):
    a, b = 0, 1
    for _ in range(k):
        a, b = b, a + b
    return a


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", default="")
    parser.add_argument("--fib", type=int, default=25)
    parser.add_argument("--loop", type=int, default=1000000)
    parser.add_argument("--timeout", type=float, default=300)
    options = parser.parse_args()
    tvrun = find_tvrun()
    table = rows(options.fib, options.loop)
    wanted = [name for name in table if not options.only or name in options.only.split(",")]
    with tempfile.TemporaryDirectory() as work:
        time_module_rows(table, wanted, work, tvrun, options.runs, options.timeout,
                         lambda module_file, row: f'on startup\n  load extension from file "{module_file}"\n'
                                                  f'  put {row["call"]}\nend startup\n')

if __name__ == "__main__":
    main()
