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
import argparse
import os
import shutil
import statistics
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from controls_vs_tk import build_tvrun, cpu_seconds, start_xvfb  # noqa: E402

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
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--size", type=int, default=1000, help="buttons (N)")
    parser.add_argument("--runs", type=int, default=3, help="runs per program (median)")
    parser.add_argument("--timeout", type=float, default=300, help="seconds before a run is given up")
    options = parser.parse_args()

    wish = shutil.which("wish8.6") or shutil.which("wish")
    if not wish:
        sys.exit("wish is not installed (apt-get install tk8.6)")
    tvrun = os.environ.get("TVRUN") or build_tvrun()
    server, display = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=display)
        # The engine draws without a window: no display for it.
        ours_env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        fonts = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "graphics", "tests",
                             "fonts", "fonts.conf")
        ours_env["FONTCONFIG_FILE"] = fonts
        with tempfile.TemporaryDirectory() as work:
            print(f"{'row':<22} {'tvrun':>9} {'wish':>9} {'ratio':>7}")
            for n in (options.size, 2 * options.size):
                tvs, tcl, expected = programs(n)
                paths = {}
                for language, text in (("tvs", tvs), ("tcl", tcl)):
                    paths[language] = os.path.join(work, f"buttons{n}.{language}")
                    with open(paths[language], "w") as f:
                        f.write(text)
                ours, theirs = [], []
                for _ in range(options.runs):
                    ours.append(cpu_seconds([tvrun, paths["tvs"]], expected, options.timeout, ours_env))
                    theirs.append(cpu_seconds([wish, paths["tcl"]], expected, options.timeout, env))
                a, b = statistics.median(ours), statistics.median(theirs)
                print(f"{'buttons ' + str(n):<22} {a:8.3f}s {b:8.3f}s {a / b:6.2f}x", flush=True)
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
