#!/usr/bin/env python3
"""Times making 1,000 buttons of every style and drawing the card into a snapshot (tvrun)
against Tk (wish 8.6) making, packing and drawing as many buttons, side by side in one run.

The script makes N buttons on a card of 1,000 by 800 pixels, cycling through the styles
(standard, rectangle, roundrect, shadow, opaque, transparent, oval, check box, radio button,
option menu, tabbed menu), each with a label and a place in a grid, then draws the card into a
snapshot (its pixels exported as raw RGBA to a variable). wish makes N buttons cycling through
its kinds (buttons, check buttons, radio buttons, menu buttons), places them in a grid in a
window of the same size and draws them (update). Both print N. Each program runs --runs times
(default 3), the two in turn in every round; the figure is the median of its processor time
(user + system, whole process, start-up included). wish runs under an Xvfb the benchmark starts
itself.

    TVRUN=build/optimised/tools/tvrun bench/buttons_vs_tk.py
    TVRUN=path/to/tvrun bench/buttons_vs_tk.py --size 1000 --runs 5
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tk_side_by_side  # noqa: E402

STYLES = ["standard", "rectangle", "roundrect", "shadow", "opaque", "transparent", "oval",
          "checkbox", "radiobutton", "option", "tabbed"]


def programs(n):
    styles = ",".join(STYLES)
    tvs = f"""on startup
  create stack "Bench"
  set the rect of stack "Bench" to 0,0,1000,800
  set the defaultStack to "Bench"
  put "{styles}" into tStyles
  repeat with i = 0 to {n} - 1
    put item (i mod 11) + 1 of tStyles into tStyle
    create button ("B" & i)
    if tStyle is "option" or tStyle is "tabbed" then
      set the style of it to "menu"
      set the menuMode of it to tStyle
      set the text of it to "One" & return & "Two" & return & "Three"
    else
      set the style of it to tStyle
    end if
    set the rect of it to (i mod 20) * 50, (i div 20) * 16 mod 800, (i mod 20) * 50 + 48, (i div 20) * 16 mod 800 + 15
  end repeat
  export snapshot from this card to tPixels as rgba
  put the number of buttons
end startup
"""
    tcl = f"""wm geometry . 1000x800
set kinds {{button checkbutton radiobutton menubutton}}
for {{set i 0}} {{$i < {n}}} {{incr i}} {{
  set kind [lindex $kinds [expr {{$i % 4}}]]
  $kind .b$i -text "B$i" -padx 1 -pady 0
  place .b$i -x [expr {{($i % 20) * 50}}] -y [expr {{($i / 20) * 16 % 800}}] -width 48 -height 15
}}
update
puts [llength [winfo children .]]
exit
"""
    return tvs, tcl, str(n)


def main():
    options = tk_side_by_side.options_parser(__doc__, 1000, "buttons (N)").parse_args()
    # The engine draws without a window, in the tests' fonts.
    tk_side_by_side.compare(
        options, lambda work: [(f"buttons {n}", *programs(n)) for n in (options.size, 2 * options.size)],
        headless=True, test_fonts=True)


if __name__ == "__main__":
    main()
