#!/usr/bin/env python3
"""Times card navigation and card sorting (tvrun) against the same work written in Tcl 8.6 and
in Python, side by side in one run.

Rows:
  make-cards N  the baseline of the two others: a stack of N cards made one by one (every new
                card is gone to, so each sends its close, pre-open and open messages), each
                given a custom property.
  go-cards N    the same stack with handlers on "closeCard", "preOpenCard" and "openCard" that
                count; the stack goes to the next card N-1 times, then back through the recent
                cards N-1 times. The peers keep a list of card records, call the three handlers
                in the same order on every change and keep a history of the last 32 cards.
  sort-cards N  the cards sorted by their custom property (a scrambled number), stable and
                numeric; the peers sort their records by the same key (lsort -integer -index,
                Python's sorted).

Each program prints its result, which all three must agree on. Each runs --runs times (default
3), the three in turn in every round; the figure is the median of its processor time (user +
system, whole process, start-up included).

    bench/cards_vs_tcl.py                  builds a release tvrun in build/bench-release first
    TVRUN=path/to/tvrun bench/cards_vs_tcl.py --size 10000 --runs 5
"""
import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from script_vs_tcl import build_tvrun, median_seconds  # noqa: E402


def make_deck_tvs(n):
    return f"""  create invisible stack "Deck"
  set the defaultStack to "Deck"
  set the cKey of this card of stack "Deck" to 0
  repeat with i = 1 to {n - 1}
    create card
    set the cKey of this card to (i * 7919) mod {n}
  end repeat
"""


def make_deck_tcl(n):
    return f"""set cards [list [list 1 0]]
set current 0
for {{set i 1}} {{$i < {n}}} {{incr i}} {{
  lappend cards [list [expr {{$i + 1}}] [expr {{($i * 7919) % {n}}}]]
  closeCard; set current $i; preOpenCard; openCard
}}
"""


def make_deck_py(n):
    return f"""cards = [{{"id": 1, "key": 0}}]
current = 0
for i in range(1, {n}):
    cards.append({{"id": i + 1, "key": (i * 7919) % {n}}})
    close_card(); current = i; pre_open_card(); open_card()
"""


TCL_HANDLERS = """set count 0
proc closeCard {} { global count; incr count }
proc preOpenCard {} { global count; incr count }
proc openCard {} { global count; incr count }
"""

PY_HANDLERS = """count = 0
def close_card():
    global count
    count += 1
def pre_open_card():
    global count
    count += 1
def open_card():
    global count
    count += 1
"""


def make_row(n):
    return dict(
        tvs=f"""on startup
{make_deck_tvs(n)}  put the number of cards of stack "Deck"
end startup
""",
        tcl=TCL_HANDLERS + make_deck_tcl(n) + "puts [llength $cards]\n",
        py=PY_HANDLERS + make_deck_py(n) + "print(len(cards))\n",
        expected=str(n),
    )


def go_row(n):
    changes = 2 * (n - 1)
    return dict(
        tvs=f"""global gCount

on startup
{make_deck_tvs(n)}  set the script of stack "Deck" to the script of me
  go card 1
  put 0 into gCount
  repeat {n - 1}
    go next card
  end repeat
  repeat {n - 1}
    go back
  end repeat
  put gCount && the number of lines of the recentCards of stack "Deck"
end startup

on closeCard
  add 1 to gCount
end closeCard

on preOpenCard
  add 1 to gCount
end preOpenCard

on openCard
  add 1 to gCount
end openCard
""",
        tcl=TCL_HANDLERS + make_deck_tcl(n) + f"""set recent {{}}
proc go {{target}} {{
  global current recent
  closeCard; set current $target; preOpenCard; openCard
  lappend recent $target
  if {{[llength $recent] > 32}} {{ set recent [lrange $recent end-31 end] }}
}}
set current 0
set count 0
for {{set i 1}} {{$i < {n}}} {{incr i}} {{ go $i }}
for {{set i [expr {{{n} - 2}}]}} {{$i >= 0}} {{incr i -1}} {{ go $i }}
puts "$count [llength $recent]"
""",
        py=PY_HANDLERS + make_deck_py(n) + f"""recent = []
def go(target):
    global current, recent
    close_card(); current = target; pre_open_card(); open_card()
    recent.append(target)
    if len(recent) > 32:
        recent = recent[-32:]
current = 0
count = 0
for i in range(1, {n}):
    go(i)
for i in range({n} - 2, -1, -1):
    go(i)
print(count, len(recent))
""",
        expected=f"{3 * changes} 32",
    )


def sort_row(n):
    return dict(
        tvs=f"""on startup
{make_deck_tvs(n)}  sort cards numeric by the cKey of this card
  put the cKey of card 1 && the cKey of card 2 && the cKey of last card
end startup
""",
        tcl=TCL_HANDLERS + make_deck_tcl(n) + """set cards [lsort -integer -index 1 $cards]
puts "[lindex $cards 0 1] [lindex $cards 1 1] [lindex $cards end 1]"
""",
        py=PY_HANDLERS + make_deck_py(n) + """cards = sorted(cards, key=lambda card: card["key"])
print(cards[0]["key"], cards[1]["key"], cards[-1]["key"])
""",
        expected=f"0 1 {n - 1}",
    )


ROWS = [("make-cards", make_row), ("go-cards", go_row), ("sort-cards", sort_row)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--size", type=int, default=10000, help="cards in the stack")
    parser.add_argument("--runs", type=int, default=3, help="runs per program (median)")
    parser.add_argument("--timeout", type=float, default=300, help="seconds before a run is given up")
    options = parser.parse_args()

    tclsh = shutil.which("tclsh8.6") or shutil.which("tclsh")
    if not tclsh:
        sys.exit("tclsh is not installed (apt-get install tcl8.6)")
    tvrun = os.environ.get("TVRUN") or build_tvrun()

    def figure(seconds):
        return f"{seconds:8.3f}s" if seconds is not None else "  timeout"

    print(f"{'row':<18} {'tvrun':>9} {'tclsh':>9} {'ratio':>7} {'python3':>9} {'ratio':>7}")
    with tempfile.TemporaryDirectory() as work:
        for name, make in ROWS:
            program = make(options.size)
            paths = {}
            for language in ("tvs", "tcl", "py"):
                paths[language] = os.path.join(work, f"{name}.{language}")
                with open(paths[language], "w") as f:
                    f.write(program[language])
            ours, tcl, py = median_seconds([[tvrun, paths["tvs"]], [tclsh, paths["tcl"]],
                                            [sys.executable, paths["py"]]], program["expected"],
                                           options.runs, options.timeout)

            def ratio(peer):
                return f"{ours / peer:6.2f}x" if ours is not None and peer else "      -"

            print(f"{name + ' ' + str(options.size):<18} {figure(ours)} {figure(tcl)} {ratio(tcl)} "
                  f"{figure(py)} {ratio(py)}", flush=True)


if __name__ == "__main__":
    main()
