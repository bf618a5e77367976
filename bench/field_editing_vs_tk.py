#!/usr/bin/env python3
"""Times single-character edits at random places of a 100 KB field with undo on, and find over
1 MB of field text (tvrun, headless), against Tk's text widget (wish 8.6) doing the same, side by
side in one run.

Edits: the field (600 wide, Liberation Mono 10) holds about 100 KB of generated lines; each edit
puts the caret at a random character (`select after char N of field`) and types one character
through the field's key actions (`type`, typing rate 0), so that every edit leaves an undo record,
then one undo takes the last edit back. Tk: a text widget with -undo 1 of the same text, each edit
an insert at "1.0 + N chars" (a separator per edit, as the field's new caret place starts a new
record), then one edit undo. The positions are the same pseudo-random sequence in both.

Find: about 1 MB of lines in the field searched --searches times (default 100) with `find chars`
for a word it does not hold, so that each search reads the whole text; Tk: the same searches with
`.t search -nocase` from the start to the end.

Each program runs --runs times (default 3), in turn in every round; the figure is the median of
its processor time (user + system, whole process, start-up included).

    TVRUN=build/optimised/tools/tvrun bench/field_editing_vs_tk.py --size 100000 --runs 3
"""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tk_side_by_side  # noqa: E402

from fields_vs_tk import make_text  # noqa: E402


def edit_programs(size, edits, work):
    text = make_text(size, 47)
    text_file = os.path.join(work, "edit.txt")
    with open(text_file, "w") as f:
        f.write(text)
    rng = random.Random(48)
    # Positions as the text grows by one character an edit.
    positions = [rng.randint(1, len(text) + i) for i in range(edits)]
    positions_file = os.path.join(work, "positions.txt")
    with open(positions_file, "w") as f:
        f.write("\n".join(str(p) for p in positions))
    tvs = f"""on startup
  create stack "Bench"
  set the defaultStack to "Bench"
  create field "F"
  set the rect of it to "0,0,600,400"
  set the textFont of it to "Liberation Mono"
  set the textSize of it to 10
  set the text of field "F" to url "file:{text_file}"
  put url "file:{positions_file}" into tPositions
  set the typingRate to 0
  focus on field "F"
  repeat for each line p in tPositions
    select after char p of field "F"
    type "x"
  end repeat
  undo
  put the length of field "F" into tLength
  set the lockText of field "F" to true
  put "done" && tLength
end startup
"""
    tcl = f"""text .t -width 97 -height 30 -wrap word -undo 1 -font {{{{Liberation Mono}} -10}}
set f [open {{{text_file}}} r]
set data [read $f]
close $f
.t insert end $data
.t edit reset
set f [open {{{positions_file}}} r]
set positions [split [read $f] "\\n"]
close $f
foreach p $positions {{
  .t edit separator
  .t insert "1.0 + $p chars" x
}}
.t edit undo
puts "done [expr {{[string length [.t get 1.0 end]] - 1}}]"
exit
"""
    return tvs, tcl, f"done {len(text) + edits - 1}"


def find_programs(size, searches, work):
    text = make_text(size, 49)
    text_file = os.path.join(work, "find.txt")
    with open(text_file, "w") as f:
        f.write(text)
    # A word the text does not hold: every search reads the whole text.
    tvs = f"""on startup
  create stack "Bench"
  set the defaultStack to "Bench"
  create field "F"
  set the rect of it to "0,0,600,400"
  set the textFont of it to "Liberation Mono"
  set the textSize of it to 10
  set the text of field "F" to url "file:{text_file}"
  repeat {searches}
    find chars "quixotic"
  end repeat
  put "done" && the result
end startup
"""
    tcl = f"""text .t -width 97 -height 30 -wrap word -font {{{{Liberation Mono}} -10}}
set f [open {{{text_file}}} r]
set data [read $f]
close $f
.t insert end $data
for {{set i 0}} {{$i < {searches}}} {{incr i}} {{
  set at [.t search -nocase -- quixotic 1.0 end]
}}
puts "done not found"
exit
"""
    return tvs, tcl, "done not found"


def main():
    parser = tk_side_by_side.options_parser(__doc__, 100000, "bytes of text in the edited field", timeout=1200)
    parser.add_argument("--edits", type=int, default=100000, help="single-character edits")
    parser.add_argument("--find-size", type=int, default=1000000, help="bytes of text searched")
    parser.add_argument("--searches", type=int, default=100, help="searches of the whole text")
    options = parser.parse_args()

    def rows(work):
        tvs, tcl, expected = edit_programs(options.size, options.edits, work)
        yield (f"edits {options.edits} in {options.size}", tvs, tcl, expected)
        yield (f"find {options.searches} in {options.find_size}",
               *find_programs(options.find_size, options.searches, work))

    tk_side_by_side.compare(options, lambda work: list(rows(work)), headless=True)


if __name__ == "__main__":
    main()
