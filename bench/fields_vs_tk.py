#!/usr/bin/env python3
"""Times putting 1 MB of text into a field, reading its formattedHeight (the whole text laid out)
and scrolling it end to end a view at a time (tvrun, headless), against Tk's text widget (wish
8.6) inserting the same text, counting its display lines (the whole text laid out at the
widget's width) and scrolling it end to end the same way, side by side in one run.

Both wrap at the same width in a monospaced font: the field is 600 wide (584 of layout) in
Liberation Mono 10, the text widget 97 characters wide in the same family. The text is
generated: lines of 60 to 200 characters of words, about 1 MB in all. Both print "done". Each
program runs --runs times (default 3), in turn in every round; the figure is the median of its
processor time (user + system, whole process, start-up included). wish runs under an Xvfb the
benchmark starts itself.

    bench/fields_vs_tk.py                  builds a release tvrun in build/bench-release first
    TVRUN=path/to/tvrun bench/fields_vs_tk.py --size 1000000 --runs 5
"""
import argparse
import os
import random
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from controls_vs_tk import build_tvrun, cpu_seconds, start_xvfb  # noqa: E402

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore "
         "et dolore magna aliqua enim ad minim veniam quis nostrud exercitation ullamco laboris nisi aliquip "
         "ex ea commodo consequat duis aute irure in reprehenderit voluptate velit esse cillum fugiat nulla").split()


def make_text(size):
    rng = random.Random(46)
    lines, total = [], 0
    while total < size:
        length = rng.randint(60, 200)
        words, n = [], 0
        while n < length:
            word = rng.choice(WORDS)
            words.append(word)
            n += len(word) + 1
        line = " ".join(words)
        lines.append(line)
        total += len(line) + 1
    return "\n".join(lines)


def programs(size, work):
    text_file = os.path.join(work, "text.txt")
    with open(text_file, "w") as f:
        f.write(make_text(size))
    tvs = f"""on startup
  create stack "Bench"
  set the defaultStack to "Bench"
  create field "F"
  set the rect of it to "0,0,600,400"
  set the textFont of it to "Liberation Mono"
  set the textSize of it to 10
  set the text of field "F" to url "file:{text_file}"
  put the formattedHeight of field "F" into tHeight
  -- formattedHeight stops at 32767: scroll a view at a time until the scroll stops growing.
  put 0 into y
  repeat
    set the scroll of field "F" to y
    if the scroll of field "F" < y then exit repeat
    add 400 to y
  end repeat
  put "done"
end startup
"""
    tcl = f"""text .t -width 97 -height 30 -wrap word -font {{{{Liberation Mono}} -10}}
pack .t
set f [open {{{text_file}}} r]
set data [read $f]
close $f
.t insert end $data
update idletasks
set lines [.t count -displaylines 1.0 end]
for {{set i 0}} {{$i < $lines}} {{incr i 30}} {{
  .t yview scroll 30 units
  update idletasks
}}
puts done
exit
"""
    return tvs, tcl, "done"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--size", type=int, default=1000000, help="bytes of text")
    parser.add_argument("--runs", type=int, default=3, help="runs per program (median)")
    parser.add_argument("--timeout", type=float, default=600, help="seconds before a run is given up")
    options = parser.parse_args()

    wish = shutil.which("wish8.6") or shutil.which("wish")
    if not wish:
        sys.exit("wish is not installed (apt-get install tk8.6)")
    tvrun = os.environ.get("TVRUN") or build_tvrun()
    server, display = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=display)
        tvrun_env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        with tempfile.TemporaryDirectory() as work:
            print(f"{'row':<22} {'tvrun':>9} {'wish':>9} {'ratio':>7}")
            tvs, tcl, expected = programs(options.size, work)
            paths = {}
            for language, text in (("tvs", tvs), ("tcl", tcl)):
                paths[language] = os.path.join(work, f"fields.{language}")
                with open(paths[language], "w") as f:
                    f.write(text)
            ours, theirs = [], []
            for _ in range(options.runs):
                ours.append(cpu_seconds([tvrun, "-ui", paths["tvs"]], expected, options.timeout, tvrun_env))
                theirs.append(cpu_seconds([wish, paths["tcl"]], expected, options.timeout, env))
            a, b = statistics.median(ours), statistics.median(theirs)
            print(f"{'text ' + str(options.size):<22} {a:8.3f}s {b:8.3f}s {a / b:6.2f}x", flush=True)
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
