#!/usr/bin/env python3
"""Times the script interpreter (tvrun) against tclsh 8.6 and python3 on the same programs,
side by side in one run.

Every row is one program written three times (script, Tcl, Python) that prints one result, which
all three must agree on. Each process is run --runs times (default 3), the three in turn in
every round; the figure is the median of its processor time (user + system, whole process,
start-up included), and the spread the lowest and highest ratio of one round's pair. The
scaling rows run at N and at 2N: their "growth" column is tvrun's time at 2N over its time at N
(about 2 when the work is linear in N, about 4 when it is quadratic).

    bench/script_vs_tcl.py                  builds a release tvrun in build/bench-release first
    TVRUN=path/to/tvrun bench/script_vs_tcl.py
    bench/script_vs_tcl.py --only array,line --size array=20000 --runs 5
    bench/script_vs_tcl.py --only getprop --runs 15 --before path/to/earlier/tvrun

Figures of 2026-12-28, 19:50 UTC (release tvrun, median of 15 paired rounds, with the engine
from before that day's work in the same rounds, machine at load 41-50; ours / peer, the spread
of the rounds' ratios in brackets): custom 0.71x tclsh (0.52-1.24; 0.89x before), getprop 1.29x
python3 (0.94-1.53), fib 0.80x python3 (0.57-1.02), handler 0.68x python3 (0.46-1.05), send
0.60x python3 (0.39-0.81), charloop 1.07x python3 (0.67-1.60; 1.50x before). At that load tclsh
paired with itself (--self-pair) spreads 0.68-1.82x on the custom row: one round of 20-40 ms
processes measures the machine as much as the engine.

The send row's peers call a procedure named by a variable (Tcl) and a method found by its name
(Python): a message sent by its name.
"""
import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from bench_runs import build_tvrun, cpu_seconds  # noqa: E402


def loop_row(n):
    return dict(
        tvs=f"""on startup
  put 0 into total
  repeat with i = 1 to {n}
    put total + i into total
  end repeat
  put total
end startup
""",
        tcl=f"""proc main {{}} {{
  set total 0
  for {{set i 1}} {{$i <= {n}}} {{incr i}} {{ set total [expr {{$total + $i}}] }}
  puts $total
}}
main
""",
        py=f"""def main():
    total = 0
    for i in range(1, {n} + 1):
        total = total + i
    print(total)
main()
""",
        expected=str(n * (n + 1) // 2),
    )


def fib_row(n):
    def fib(k):
        a, b = 0, 1
        for _ in range(k):
            a, b = b, a + b
        return a

    return dict(
        tvs=f"""on startup
  put fib({n})
end startup

function fib n
  if n < 2 then return n
  return fib(n - 1) + fib(n - 2)
end fib
""",
        tcl=f"""proc fib {{n}} {{
  if {{$n < 2}} {{ return $n }}
  return [expr {{[fib [expr {{$n - 1}}]] + [fib [expr {{$n - 2}}]]}}]
}}
puts [fib {n}]
""",
        py=f"""def fib(n):
    if n < 2:
        return n
    return fib(n - 1) + fib(n - 2)
print(fib({n}))
""",
        expected=str(fib(n)),
    )


def array_row(n):
    """N inserts keyed by text, then N lookups of the same keys."""
    return dict(
        tvs=f"""on startup
  repeat with i = 1 to {n}
    put i into a["k" & i]
  end repeat
  put 0 into total
  repeat with i = 1 to {n}
    put total + a["k" & i] into total
  end repeat
  put total
end startup
""",
        tcl=f"""proc main {{}} {{
  for {{set i 1}} {{$i <= {n}}} {{incr i}} {{ set a(k$i) $i }}
  set total 0
  for {{set i 1}} {{$i <= {n}}} {{incr i}} {{ set total [expr {{$total + $a(k$i)}}] }}
  puts $total
}}
main
""",
        py=f"""def main():
    a = {{}}
    for i in range(1, {n} + 1):
        a["k" + str(i)] = i
    total = 0
    for i in range(1, {n} + 1):
        total = total + a["k" + str(i)]
    print(total)
main()
""",
        expected=str(n * (n + 1) // 2),
    )


def indexed_row(n, chunk, delimiter_tvs, delimiter_tcl, delimiter_py):
    """Chunk i of an N-chunk text for every i in a counted loop; the peers index a list split
    once from the same text (lindex, a Python list)."""
    return dict(
        tvs=f"""on startup
  repeat with i = 1 to {n}
    put i & {delimiter_tvs} after t
  end repeat
  put 0 into total
  repeat with i = 1 to {n}
    put total + {chunk} i of t into total
  end repeat
  put total
end startup
""",
        tcl=f"""proc main {{}} {{
  set t ""
  for {{set i 1}} {{$i <= {n}}} {{incr i}} {{ append t $i "{delimiter_tcl}" }}
  set l [split $t "{delimiter_tcl}"]
  set total 0
  for {{set i 0}} {{$i < {n}}} {{incr i}} {{ set total [expr {{$total + [lindex $l $i]}}] }}
  puts $total
}}
main
""",
        py=f"""def main():
    t = []
    for i in range(1, {n} + 1):
        t.append(str(i) + "{delimiter_py}")
    t = "".join(t)
    l = t.split("{delimiter_py}")
    total = 0
    for i in range({n}):
        total = total + int(l[i])
    print(total)
main()
""",
        expected=str(n * (n + 1) // 2),
    )


def line_row(n):
    return indexed_row(n, "line", "return", "\\n", "\\n")


def item_row(n):
    return indexed_row(n, "item", "comma", ",", ",")


# (i*3+7)*2 - i mod 11 + i div 5 - (i+4)*2 + i mod 3 * 4 - 6 + i div 7 + 9 - i*2, added to a
# running total: twenty operators per iteration.
def expression_row(n):
    total = 0
    for i in range(1, n + 1):
        total = total + (i * 3 + 7) * 2 - i % 11 + i // 5 - (i + 4) * 2 + i % 3 * 4 - 6 + i // 7 + 9 - i * 2
    return dict(
        tvs=f"""on startup
  put 0 into total
  repeat with i = 1 to {n}
    put total + (i * 3 + 7) * 2 - i mod 11 + i div 5 - (i + 4) * 2 + i mod 3 * 4 - 6 + i div 7 + 9 - i * 2 into total
  end repeat
  put total
end startup
""",
        tcl=f"""proc main {{}} {{
  set total 0
  for {{set i 1}} {{$i <= {n}}} {{incr i}} {{
    set total [expr {{$total + ($i * 3 + 7) * 2 - $i % 11 + $i / 5 - ($i + 4) * 2 + $i % 3 * 4 - 6 + $i / 7 + 9 - $i * 2}}]
  }}
  puts $total
}}
main
""",
        py=f"""def main():
    total = 0
    for i in range(1, {n} + 1):
        total = total + (i * 3 + 7) * 2 - i % 11 + i // 5 - (i + 4) * 2 + i % 3 * 4 - 6 + i // 7 + 9 - i * 2
    print(total)
main()
""",
        expected=str(total),
    )


def split_row(n):
    """An N-line text split into an array numbered by line, then combined back."""
    length = len("\n".join(str(i) for i in range(1, n + 1)))
    return dict(
        tvs=f"""on startup
  put 1 into t
  repeat with i = 2 to {n}
    put return & i after t
  end repeat
  split t by return
  combine t with return
  put the length of t
end startup
""",
        tcl=f"""proc main {{}} {{
  set t 1
  for {{set i 2}} {{$i <= {n}}} {{incr i}} {{ append t "\\n" $i }}
  set i 0
  foreach x [split $t "\\n"] {{ set a([incr i]) $x }}
  set l {{}}
  set count [array size a]
  for {{set i 1}} {{$i <= $count}} {{incr i}} {{ lappend l $a($i) }}
  set t [join $l "\\n"]
  puts [string length $t]
}}
main
""",
        py=f"""def main():
    t = ["1"]
    for i in range(2, {n} + 1):
        t.append(str(i))
    t = "\\n".join(t)
    a = {{}}
    for i, x in enumerate(t.split("\\n")):
        a[i + 1] = x
    t = "\\n".join(a[i] for i in range(1, len(a) + 1))
    print(len(t))
main()
""",
        expected=str(length),
    )


def foreach_row(n):
    return dict(
        tvs=f"""on startup
  repeat with i = 1 to {n}
    put i & return after t
  end repeat
  put 0 into total
  repeat for each line l in t
    put total + l into total
  end repeat
  put total
end startup
""",
        tcl=f"""proc main {{}} {{
  set t ""
  for {{set i 1}} {{$i <= {n}}} {{incr i}} {{ append t $i "\\n" }}
  set total 0
  foreach l [split [string trimright $t "\\n"] "\\n"] {{ set total [expr {{$total + $l}}] }}
  puts $total
}}
main
""",
        py=f"""def main():
    t = ""
    for i in range(1, {n} + 1):
        t += str(i) + "\\n"
    total = 0
    for l in t.rstrip("\\n").split("\\n"):
        total = total + int(l)
    print(total)
main()
""",
        expected=str(n * (n + 1) // 2),
    )


def append_row(n):
    length = sum(len(str(i)) + 1 for i in range(1, n + 1))
    return dict(
        tvs=f"""on startup
  repeat with i = 1 to {n}
    put i & return after t
  end repeat
  put the length of t
end startup
""",
        tcl=f"""proc main {{}} {{
  set t ""
  for {{set i 1}} {{$i <= {n}}} {{incr i}} {{ append t $i "\\n" }}
  puts [string length $t]
}}
main
""",
        py=f"""def main():
    t = ""
    for i in range(1, {n} + 1):
        t += str(i) + "\\n"
    print(len(t))
main()
""",
        expected=str(length),
    )


def regex_row(n):
    """Every run of digits of an N-line text replaced by one character."""
    length = sum(len("line #\n") for _ in range(n))
    return dict(
        tvs=f"""on startup
  repeat with i = 1 to {n}
    put "line " & i & return after t
  end repeat
  put the length of replaceText(t, "[0-9]+", "#")
end startup
""",
        tcl=f"""proc main {{}} {{
  set t ""
  for {{set i 1}} {{$i <= {n}}} {{incr i}} {{ append t "line " $i "\\n" }}
  puts [string length [regsub -all {{[0-9]+}} $t "#"]]
}}
main
""",
        py=f"""import re
def main():
    t = ""
    for i in range(1, {n} + 1):
        t += "line " + str(i) + "\\n"
    print(len(re.sub("[0-9]+", "#", t)))
main()
""",
        expected=str(length),
    )


def sort_row(n):
    """N numbers in a scrambled order sorted numerically; prints the first and the last."""
    return dict(
        tvs=f"""on startup
  put 0 into t
  repeat with i = 1 to {n - 1}
    put return & (i * 7919) mod {n} after t
  end repeat
  sort lines of t numeric
  put line 1 of t && line -1 of t
end startup
""",
        tcl=f"""proc main {{}} {{
  set l {{0}}
  for {{set i 1}} {{$i < {n}}} {{incr i}} {{ lappend l [expr {{($i * 7919) % {n}}}] }}
  set l [lsort -integer $l]
  puts "[lindex $l 0] [lindex $l end]"
}}
main
""",
        py=f"""def main():
    l = [0]
    for i in range(1, {n}):
        l.append((i * 7919) % {n})
    l.sort()
    print(l[0], l[-1])
main()
""",
        expected=f"0 {n - 1}",
    )


def startup_row(_n):
    return dict(
        tvs="on startup\n  put 1\nend startup\n",
        tcl="puts 1\n",
        py="print(1)\n",
        expected="1",
    )


def startup_empty_row(_n):
    # Engine start-up to the first handler and shutdown, with nothing to do.
    return dict(
        tvs="on startup\nend startup\n",
        tcl="",
        py="pass\n",
        expected="",
    )


def pending_row(n):
    # n timed messages scheduled at once and delivered by the main loop, one turn each, against
    # Tcl's event loop (after 0) and Python's sched module.
    return dict(
        tvs=f"""local sCount
on startup
  put 0 into sCount
  repeat {n} times
    send "beat" to me in 0 milliseconds
  end repeat
end startup

on beat
  add 1 to sCount
  if sCount = {n} then put sCount
end beat
""",
        tcl=f"""set count 0
proc beat {{}} {{
  global count
  incr count
  if {{$count == {n}}} {{ puts $count; set ::done 1 }}
}}
for {{set i 0}} {{$i < {n}}} {{incr i}} {{ after 0 beat }}
vwait done
""",
        py=f"""import sched, time
count = 0
def beat():
    global count
    count += 1
    if count == {n}:
        print(count)
events = sched.scheduler(time.monotonic, time.sleep)
for i in range({n}):
    events.enter(0, 1, beat)
events.run()
""",
        expected=str(n),
    )


# name, program maker, N, whether it also runs at 2N
def charloop_row(n):
    # The installer's own path check: each character of a path of n characters tested for a
    # control character, DEL or a double quote (none found, so the whole path is walked).
    return dict(
        tvs=f"""on startup
  put empty into tPath
  repeat {n} / 10 times
    put "/usr/lib/" after tPath
  end repeat
  put 0 into tBad
  repeat for each char tChar in tPath
    if charToNum(tChar) < 32 or charToNum(tChar) = 127 or tChar is quote then add 1 to tBad
  end repeat
  put the number of chars of tPath && tBad
end startup
""",
        tcl=f"""proc main {{}} {{
  set path [string repeat "/usr/lib/" [expr {{{n} / 10}}]]
  set bad 0
  foreach c [split $path ""] {{
    scan $c %c code
    if {{$code < 32 || $code == 127 || $c eq "\\""}} {{ incr bad }}
  }}
  puts "[string length $path] $bad"
}}
main
""",
        py=f"""def main():
    path = "/usr/lib/" * ({n} // 10)
    bad = 0
    for c in path:
        if ord(c) < 32 or ord(c) == 127 or c == '"':
            bad += 1
    print(len(path), bad)
main()
""",
        expected=f"{(n // 10) * 9} 0",
    )


def custom_row(n):
    # A custom property of the running object read and set n times, against an element of a
    # global array (Tcl) and an attribute of an object (Python).
    return dict(
        tvs=f"""on startup
  set the cCount of me to 0
  repeat with i = 1 to {n}
    set the cCount of me to the cCount of me + 1
  end repeat
  put the cCount of me
end startup
""",
        tcl=f"""proc main {{}} {{
  global props
  set props(count) 0
  for {{set i 1}} {{$i <= {n}}} {{incr i}} {{ set props(count) [expr {{$props(count) + 1}}] }}
  puts $props(count)
}}
main
""",
        py=f"""class Holder:
    pass
def main():
    me = Holder()
    me.count = 0
    for i in range(1, {n} + 1):
        me.count = me.count + 1
    print(me.count)
main()
""",
        expected=str(n),
    )


def handler_row(n):
    # The baseline of the custom property rows: a plain function handler call n times.
    return dict(
        tvs=f"""on startup
  put 0 into total
  repeat with i = 1 to {n}
    put bump(total) into total
  end repeat
  put total
end startup

function bump n
  return n + 1
end bump
""",
        tcl=f"""proc bump {{n}} {{ return [expr {{$n + 1}}] }}
proc main {{}} {{
  set total 0
  for {{set i 1}} {{$i <= {n}}} {{incr i}} {{ set total [bump $total] }}
  puts $total
}}
main
""",
        py=f"""def bump(n):
    return n + 1
def main():
    total = 0
    for i in range(1, {n} + 1):
        total = bump(total)
    print(total)
main()
""",
        expected=str(n),
    )


def send_row(n):
    # A message sent by name to the running object n times (its handler keeps a count in a
    # script-local variable), against a procedure named by a variable (Tcl) and a method found by
    # its name (Python).
    return dict(
        tvs=f"""local sTotal
on startup
  put 0 into sTotal
  repeat with i = 1 to {n}
    send "bump" to me
  end repeat
  put sTotal
end startup

on bump
  add 1 to sTotal
end bump
""",
        tcl=f"""set total 0
proc bump {{}} {{ global total; incr total }}
proc main {{}} {{
  set name bump
  for {{set i 1}} {{$i <= {n}}} {{incr i}} {{ $name }}
  puts $::total
}}
main
""",
        py=f"""class Holder:
    def __init__(self):
        self.total = 0
    def bump(self):
        self.total += 1
def main():
    me = Holder()
    for i in range(1, {n} + 1):
        getattr(me, "bump")()
    print(me.total)
main()
""",
        expected=str(n),
    )


def getprop_row(n):
    # A custom property whose getProp and setProp handlers answer (each reaching the stored
    # value of its own property), against accessor procedures (Tcl) and a Python property.
    return dict(
        tvs=f"""on startup
  set the cCount of me to 0
  repeat with i = 1 to {n}
    set the cCount of me to the cCount of me + 1
  end repeat
  put the cCount of me
end startup

getProp cCount
  return the cCount of me
end cCount

setProp cCount pValue
  set the cCount of me to pValue
end cCount
""",
        tcl=f"""proc getCount {{}} {{ global props; return $props(count) }}
proc setCount {{v}} {{ global props; set props(count) $v }}
proc main {{}} {{
  setCount 0
  for {{set i 1}} {{$i <= {n}}} {{incr i}} {{ setCount [expr {{[getCount] + 1}}] }}
  puts [getCount]
}}
main
""",
        py=f"""class Holder:
    def __init__(self):
        self._count = 0
    @property
    def count(self):
        return self._count
    @count.setter
    def count(self, value):
        self._count = value
def main():
    me = Holder()
    me.count = 0
    for i in range(1, {n} + 1):
        me.count = me.count + 1
    print(me.count)
main()
""",
        expected=str(n),
    )


def pad_row(n):
    """put into line n of a two-line text: the missing lines are padded with line delimiters
    (linear in n); the program prints the length and the number of lines."""
    return dict(
        tvs=f"""on startup
  put "a" & return & "b" into x
  put "q" into line {n} of x
  put the length of x && the number of lines of x
end startup
""",
        tcl=f"""set x "a\\nb"
append x [string repeat "\\n" [expr {{{n} - 2}}]] q
puts "[string length $x] [expr {{[regexp -all {{\\n}} $x] + 1}}]"
""",
        py=f"""x = "a\\nb"
x = x + "\\n" * ({n} - 2) + "q"
print(len(x), x.count("\\n") + 1)
""",
        expected=f"{n + 2} {n}",
    )


def missing_delete_row(n):
    """delete line n of a two-line text: the line is not there, so nothing is padded and the
    text stays as it is."""
    return dict(
        tvs=f"""on startup
  put "a" & return & "b" into x
  delete line {n} of x
  put the length of x && the number of lines of x
end startup
""",
        tcl=f"""set lines [split "a\\nb" "\\n"]
set x [join [lreplace $lines [expr {{{n} - 1}}] [expr {{{n} - 1}}]] "\\n"]
puts "[string length $x] [llength [split $x "\\n"]]"
""",
        py=f"""lines = "a\\nb".split("\\n")
del lines[{n} - 1:{n}]
x = "\\n".join(lines)
print(len(x), len(x.split("\\n")))
""",
        expected="3 2",
    )


# name, program maker, N, whether it also runs at 2N
ROWS = [
    ("array", array_row, 100000, True),
    ("line", line_row, 100000, True),
    ("item", item_row, 100000, True),
    ("fib", fib_row, 25, False),
    ("expression", expression_row, 100000, False),
    ("split", split_row, 100000, True),
    ("loop", loop_row, 1000000, False),
    ("foreach", foreach_row, 200000, True),
    ("append", append_row, 200000, True),
    ("regex", regex_row, 200000, False),
    ("sort", sort_row, 200000, False),
    ("charloop", charloop_row, 1000000, False),
    ("custom", custom_row, 200000, False),
    ("handler", handler_row, 200000, False),
    ("send", send_row, 200000, False),
    ("getprop", getprop_row, 200000, False),
    ("pad", pad_row, 1000000, True),
    ("delete-missing", missing_delete_row, 2000000, False),
    ("startup", startup_row, 0, False),
    ("startup-empty", startup_empty_row, 0, False),
    ("pending", pending_row, 10000, True),
]


def round_seconds(commands, expected, runs, timeout):
    """The processor times of each command over `runs` rounds; every round runs each command
    once, in turn, so that a change in the machine's load falls on all of them alike. None for a
    command that ran out of time (it is not run again)."""
    times = [[] for _ in commands]
    for _ in range(runs):
        for index, command in enumerate(commands):
            if times[index] is None:
                continue
            seconds = cpu_seconds(command, expected, timeout)
            times[index] = None if seconds is None else times[index] + [seconds]
    return times


def median_seconds(commands, expected, runs, timeout):
    """The median processor time of each command over paired rounds (see round_seconds), None for
    one that ran out of time."""
    return [statistics.median(t) if t else None for t in round_seconds(commands, expected, runs, timeout)]


def paired_spread(ours, theirs):
    """The lowest and the highest ratio of one round's two times, or None."""
    if not ours or not theirs or len(ours) != len(theirs) or min(theirs) == 0:
        return None
    ratios = [a / b for a, b in zip(ours, theirs)]
    return min(ratios), max(ratios)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--only", help="comma-separated row names")
    parser.add_argument("--size", action="append", default=[], metavar="ROW=N", help="N of a row")
    parser.add_argument("--runs", type=int, default=3, help="runs per program (median)")
    parser.add_argument("--timeout", type=float, default=120, help="seconds before a run is given up")
    parser.add_argument("--before", metavar="TVRUN",
                        help="another tvrun (an earlier engine) run in every round as well: its time, "
                        "and tvrun's over it with the spread of the rounds' pairs")
    parser.add_argument("--self-pair", action="store_true",
                        help="run tclsh twice in every round and print the spread of its own pair: "
                        "what the machine alone makes of a round at that length")
    options = parser.parse_args()

    sizes = {}
    for pair in options.size:
        name, _, value = pair.partition("=")
        sizes[name] = int(value)
    only = set(options.only.split(",")) if options.only else None

    tclsh = shutil.which("tclsh8.6") or shutil.which("tclsh")
    if not tclsh:
        sys.exit("tclsh is not installed (apt-get install tcl8.6)")
    python = sys.executable
    tvrun = os.environ.get("TVRUN") or build_tvrun()

    print(f"{'row':<18} {'tvrun':>9} {'tclsh':>9} {'ratio':>7} {'spread':>11} {'python3':>9} {'ratio':>7} "
          f"{'spread':>11} {'growth':>7}" + (f" {'tclsh/tclsh':>12}" if options.self_pair else "") +
          (f" {'before':>9} {'ratio':>7} {'spread':>11}" if options.before else ""))
    with tempfile.TemporaryDirectory() as work:
        for name, make, default_n, scales in ROWS:
            if only and name not in only:
                continue
            n = sizes.get(name, default_n)
            ours_at_n = None
            for size in ([n, 2 * n] if scales else [n]):
                program = make(size)
                paths = {}
                for language in ("tvs", "tcl", "py"):
                    paths[language] = os.path.join(work, f"{name}{size}.{language}")
                    with open(paths[language], "w") as f:
                        f.write(program[language])
                expected = program["expected"]
                commands = [[tvrun, paths["tvs"]], [tclsh, paths["tcl"]], [python, paths["py"]]]
                if options.self_pair:
                    commands.append([tclsh, paths["tcl"]])
                if options.before:
                    commands.append([options.before, paths["tvs"]])
                rounds = round_seconds(commands, expected, options.runs, options.timeout)
                ours, tcl, py = [statistics.median(t) if t else None for t in rounds[:3]]

                def figure(seconds):
                    return f"{seconds:8.3f}s" if seconds is not None else "  timeout"

                def ratio(peer):
                    if ours is None or peer is None or peer == 0:
                        return "      -"
                    return f"{ours / peer:6.2f}x"

                def spread(peer_rounds, first=rounds[0]):
                    found = paired_spread(first, peer_rounds)
                    return f"{found[0]:5.2f}-{found[1]:4.2f}x" if found else "          -"

                growth = "      -"
                if size != n and ours is not None and ours_at_n:
                    growth = f"{ours / ours_at_n:6.2f}x"
                ours_at_n = ours if size == n else ours_at_n
                label = f"{name} {size}" if default_n else name
                own = f" {spread(rounds[3], rounds[1]):>12}" if options.self_pair else ""
                if options.before:
                    earlier = rounds[-1]
                    before = statistics.median(earlier) if earlier else None
                    own += f" {figure(before)} {ratio(before)} {spread(earlier)}"
                print(f"{label:<18} {figure(ours)} {figure(tcl)} {ratio(tcl)} {spread(rounds[1])} {figure(py)} "
                      f"{ratio(py)} {spread(rounds[2])} {growth}{own}", flush=True)


if __name__ == "__main__":
    main()
