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
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tk_side_by_side  # noqa: E402

WORDS = ("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor incididunt ut labore "
         "et dolore magna aliqua enim ad minim veniam quis nostrud exercitation ullamco laboris nisi aliquip "
         "ex ea commodo consequat duis aute irure in reprehenderit voluptate velit esse cillum fugiat nulla").split()


def make_text(size, seed=46):
    """Lines of 60 to 200 characters of words, about `size` bytes in all."""
    rng = random.Random(seed)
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
    options = tk_side_by_side.options_parser(__doc__, 1000000, "bytes of text", timeout=600).parse_args()
    tk_side_by_side.compare(options, lambda work: [(f"text {options.size}", *programs(options.size, work))],
                            headless=True)


if __name__ == "__main__":
    main()
