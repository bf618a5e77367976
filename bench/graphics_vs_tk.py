#!/usr/bin/env python3
"""Times making graphics on a card, drawing them and writing them out (tvrun) against Tk's canvas
(wish 8.6) making, drawing and writing as many canvas items, side by side in one run.

The script makes N graphics of the seven styles in turn on one card (each given a rectangle,
colours, a line size and, for polygons, curves and lines, points), then draws the card into a
snapshot and writes it as a PNG file. wish makes N canvas items of the matching kinds
(rectangles, ovals, arcs, polygons, lines), draws them (update) and writes the canvas as
PostScript. Both print N. Each program runs --runs times (default 3), the two in turn in every round; the figure is the
median of its processor time (user + system, whole process, start-up included). tvrun runs
headless (-ui); wish runs under an Xvfb the benchmark starts itself.

    TVRUN=build/optimised/tools/tvrun bench/graphics_vs_tk.py --size 10000 --runs 3
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tk_side_by_side  # noqa: E402


def programs(n, work, snapshot):
    png = os.path.join(work, "card.png")
    export = f'  export snapshot from this card to file "{png}" as PNG\n' if snapshot else ""
    tvs = f"""on startup
  create stack "Bench"
  set the defaultStack to "Bench"
  set the rect of this stack to "0,0,800,600"
  put "rectangle,roundrect,polygon,curve,oval,regular,line" into tStyles
  repeat with i = 1 to {n}
    create graphic
    put item (i mod 7) + 1 of tStyles into tStyle
    set the style of it to tStyle
    put i mod 700 into x
    put i mod 500 into y
    set the rect of it to x & "," & y & "," & (x + 100) & "," & (y + 20)
    set the foreColor of it to "red"
    set the backColor of it to "blue"
    set the filled of it to (i mod 2 = 0)
    set the lineSize of it to 2
    if tStyle is among the items of "polygon,curve,line" then
      set the points of it to x & "," & y & cr & (x + 50) & "," & (y + 20) & cr & (x + 100) & "," & y
    end if
  end repeat
{export}  put the number of graphics
end startup
"""
    tcl = f"""canvas .c -width 800 -height 600
pack .c
for {{set i 0}} {{$i < {n}}} {{incr i}} {{
  set x [expr {{$i % 700}}]
  set y [expr {{$i % 500}}]
  set fill [expr {{$i % 2 ? "" : "blue"}}]
  switch [expr {{$i % 5}}] {{
    0 {{ .c create rectangle $x $y [expr {{$x + 100}}] [expr {{$y + 20}}] -outline red -fill $fill -width 2 }}
    1 {{ .c create oval $x $y [expr {{$x + 100}}] [expr {{$y + 20}}] -outline red -fill $fill -width 2 }}
    2 {{ .c create arc $x $y [expr {{$x + 100}}] [expr {{$y + 20}}] -outline red -fill $fill -width 2 -extent 270 }}
    3 {{ .c create polygon $x $y [expr {{$x + 50}}] [expr {{$y + 20}}] [expr {{$x + 100}}] $y -outline red -fill blue -width 2 }}
    4 {{ .c create line $x $y [expr {{$x + 50}}] [expr {{$y + 20}}] [expr {{$x + 100}}] $y -fill red -width 2 }}
  }}
}}
update
.c postscript -file {os.path.join(work, "canvas.ps")}
puts [llength [.c find all]]
exit
"""
    return tvs, tcl, str(n)


def main():
    parser = tk_side_by_side.options_parser(__doc__, 10000, "graphics and canvas items (N)")
    parser.add_argument("--no-snapshot", action="store_true", help="leave out the snapshot export")
    options = parser.parse_args()
    tk_side_by_side.compare(
        options,
        lambda work: [(f"graphics {options.size}", *programs(options.size, work, not options.no_snapshot))],
        headless=True)


if __name__ == "__main__":
    main()
