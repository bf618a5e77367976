#!/usr/bin/env python3
"""Times making, relayering and saving controls (tvrun) against Tk's canvas (wish 8.6) making
and restacking as many canvas items, side by side in one run.

The script makes N groups inside one group, moves each to the front of that group in the order
they were made (every one changes place, and the group recomputes its bounds each time), then
saves the stack. wish makes N rectangles on a canvas and raises each above all others in the
same order. Both print N. Each program runs --runs times (default 3), the two in turn in every
round; the figure is the median of its processor time (user + system, whole process, start-up
included). wish runs under an Xvfb the benchmark starts itself.

    bench/controls_vs_tk.py                  builds a release tvrun in build/bench-release first
    TVRUN=path/to/tvrun bench/controls_vs_tk.py --size 10000 --runs 5
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tk_side_by_side  # noqa: E402


def programs(n, work):
    stack_file = os.path.join(work, "bench.stack")
    tvs = f"""on startup
  create stack "Bench"
  set the defaultStack to "Bench"
  create group "Box"
  put the id of group "Box" into tBox
  repeat with i = 1 to {n}
    create group in group id tBox
    put the id of it into tIds[i]
  end repeat
  repeat with i = 1 to {n}
    relayer group id tIds[i] to front of group id tBox
  end repeat
  save stack "Bench" as "{stack_file}"
  put the number of lines of the childControlIDs of group id tBox
end startup
"""
    tcl = f"""canvas .c -width 800 -height 600
pack .c
set ids {{}}
for {{set i 0}} {{$i < {n}}} {{incr i}} {{
  lappend ids [.c create rectangle [expr {{$i % 700}}] [expr {{$i % 500}}] [expr {{$i % 700 + 100}}] [expr {{$i % 500 + 20}}]]
}}
foreach id $ids {{ .c raise $id }}
update
puts [llength [.c find all]]
exit
"""
    return tvs, tcl, str(n)


def main():
    parser = tk_side_by_side.options_parser(__doc__, 10000, "controls and canvas items (N)")
    options = parser.parse_args()
    tk_side_by_side.compare(
        options, lambda work: [(f"controls {n}", *programs(n, work)) for n in (options.size, 2 * options.size)])


if __name__ == "__main__":
    main()
