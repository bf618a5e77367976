#!/usr/bin/env python3
"""Frames per second of 1,000 moving sprites composed into an 800 x 600 window, and the time from
start to the first frame shown: the engine's screen path (tile cache, software compositor,
XShmPutImage; the Google Benchmark BM_ScreenMovingSprites of tarvish_bench) against Tk (wish 8.6)
moving 1,000 canvas rectangles in a window of the same size, each frame ended by `update`
(which draws it); and 1,000 stack windows opened and closed (BM_StackWindowOpenClose) against
as many Tk toplevel windows made, drawn and destroyed; side by side under one Xvfb the benchmark
starts itself.

The card rows run a script in tvrun on the same screen: a card of 1,000 graphics (8 x 8 filled
rectangles) in an 800 x 600 stack, the time from `go` to the first frame shown (the pointer rests
on a graphic of a colour of its own, and the mouseColor is read until the window shows it), then
the graphics moved (each by its own step, bouncing at the edges) frame after frame, each frame
ended by a wait that paints the window and a read of the mouseColor (a round trip, so the server
has drawn it). wish does the same with 1,000 canvas rectangles: map the window, `update`, a
pointer query; then per frame 1,000 moves, `update` and a pointer query.

    bench/screen_vs_tk.py        builds a release tarvish_bench in build/bench-release first
    BENCH=path/to/tarvish_bench TVRUN=path/to/tvrun bench/screen_vs_tk.py --frames 300
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench_runs  # noqa: E402

# The canvas of 1,000 rectangles, and the frames that move every one by its own step (bouncing
# at the edges), each ended by `update` and what %SYNC% adds; both programs print the frames per
# second and the first frame's milliseconds.
TCL_ITEMS = """canvas .c -width 800 -height 600 -highlightthickness 0 -background white
pack .c
for {set i 0} {$i < 1000} {incr i} {
  set x [expr {($i * 37) % 792}]
  set y [expr {($i * 53) % 592}]
  set r [expr {255 * ($i % 7) / 6}]
  set g [expr {255 * ($i % 5) / 4}]
  set b [expr {255 * ($i % 3) / 2}]
  set item [.c create rectangle $x $y [expr {$x + 8}] [expr {$y + 8}] -width 0 -fill [format "#%02x%02x%02x" $r $g $b]]
  set pos($item) [list $x $y [expr {1 + $i % 3}] [expr {1 + $i % 2}]]
}
"""

TCL_FRAMES = """set first [expr {([clock microseconds] - $t0) / 1000.0}]
set frames %FRAMES%
set t1 [clock microseconds]
for {set f 0} {$f < $frames} {incr f} {
  foreach item [array names pos] {
    lassign $pos($item) x y dx dy
    incr x $dx
    incr y $dy
    if {$x < 0 || $x > 792} {set dx [expr {-$dx}]}
    if {$y < 0 || $y > 592} {set dy [expr {-$dy}]}
    .c move $item [lindex $pos($item) 2] [lindex $pos($item) 3]
    set pos($item) [list $x $y $dx $dy]
  }
  update
%SYNC%}
set seconds [expr {([clock microseconds] - $t1) / 1e6}]
puts [format "%.1f %.1f" [expr {$frames / $seconds}] $first]
exit
"""

TCL = "set t0 [clock microseconds]\n" + TCL_ITEMS + "update\n" + TCL_FRAMES.replace("%SYNC%", "")


TCL_WINDOWS = """set t0 [clock microseconds]
wm withdraw .
for {set i 0} {$i < 1000} {incr i} {
  toplevel .w -width 320 -height 240
  wm geometry .w +100+100
  update
  destroy .w
  update
}
puts [format "%.1f" [expr {([clock microseconds] - $t0) / 1000.0}]]
exit
"""


CARD_TVS = """on startup
  create stack "Bench"
  set the defaultStack to "Bench"
  set the rect of stack "Bench" to 100,100,900,700
  set the backColor of this card to "255,255,255"
  repeat with i = 0 to 999
    put (i * 37) mod 792 into tX[i]
    put (i * 53) mod 592 into tY[i]
    put 1 + i mod 3 into tDX[i]
    put 1 + i mod 2 into tDY[i]
    create graphic
    set the style of it to "rectangle"
    set the filled of it to true
    set the lineSize of it to 0
    set the backColor of it to (255 * (i mod 7) div 6) & "," & (255 * (i mod 5) div 4) & "," & (255 * (i mod 3) div 2)
    set the rect of it to tX[i], tY[i], tX[i] + 8, tY[i] + 8
  end repeat
  close stack "Bench"
  -- The pointer rests on the second graphic, of a colour of its own.
  set the screenMouseLoc to 141,157
  put the milliseconds into t0
  go stack "Bench"
  repeat until the mouseColor is "42,63,127"
    wait 0 milliseconds with messages
  end repeat
  put the milliseconds - t0 into tFirst
  put the milliseconds into t1
  repeat with f = 1 to %FRAMES%
    repeat with i = 0 to 999
      add tDX[i] to tX[i]
      add tDY[i] to tY[i]
      if tX[i] < 0 or tX[i] > 792 then put -tDX[i] into tDX[i]
      if tY[i] < 0 or tY[i] > 592 then put -tDY[i] into tDY[i]
      set the topLeft of graphic (i + 1) to tX[i], tY[i]
    end repeat
    wait 0 milliseconds with messages
    get the mouseColor
  end repeat
  put (%FRAMES% * 1000 / (the milliseconds - t1)) && tFirst
  quit
end startup
"""

# The card rows' wish: the window mapped after its items are made, and a pointer query (a round
# trip) after each frame, as the engine reads the mouseColor.
CARD_TCL = ("wm withdraw .\nwm geometry . +100+100\n" + TCL_ITEMS +
            "update idletasks\nset t0 [clock microseconds]\nwm deiconify .\ntkwait visibility .c\nupdate\n"
            "winfo pointerxy .\n" + TCL_FRAMES.replace("%SYNC%", "  winfo pointerxy .\n"))


def card_rows(wish, env, frames):
    """The card rows: (engine fps, engine first frame ms, wish fps, wish first frame ms)."""
    tvrun = bench_runs.find_tvrun()
    with tempfile.TemporaryDirectory() as work:
        script = os.path.join(work, "card.tvs")
        with open(script, "w") as f:
            f.write(CARD_TVS.replace("%FRAMES%", str(frames)))
        ours = subprocess.run([tvrun, script], capture_output=True, text=True, env=env, check=True, timeout=600)
        ours_fps, ours_first = (float(v) for v in ours.stdout.split())
    tk = subprocess.run([wish], input=CARD_TCL.replace("%FRAMES%", str(frames)), capture_output=True, text=True,
                        env=env, check=True, timeout=600)
    tk_fps, tk_first = (float(v) for v in tk.stdout.split())
    return ours_fps, ours_first, tk_fps, tk_first


def build_bench():
    return bench_runs.build_release("tarvish_bench", os.path.join("bench", "tarvish_bench"), "-DTARVISH_BENCH=ON")


def start_xvfb():
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        sys.exit("Xvfb is not installed (apt-get install xvfb)")
    read, write = os.pipe()
    server = subprocess.Popen([xvfb, "-displayfd", str(write), "-noreset", "-dpi", "96", "-screen", "0",
                               "1280x1024x24", "-nolisten", "tcp"], pass_fds=(write,),
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    if not number.strip():
        server.kill()
        sys.exit("Xvfb did not start")
    return server, ":" + number.decode().strip()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--frames", type=int, default=300, help="frames Tk draws")
    options = parser.parse_args()
    wish = shutil.which("wish8.6") or shutil.which("wish")
    if not wish:
        sys.exit("wish is not installed (tools/setup.sh --bench)")
    bench = os.environ.get("BENCH") or build_bench()
    server, display = start_xvfb()
    try:
        env = dict(os.environ, DISPLAY=display)
        done = subprocess.run([bench, "--benchmark_filter=BM_ScreenMovingSprites", "--benchmark_format=json",
                               "--benchmark_min_time=3"], capture_output=True, text=True, env=env, check=True)
        run = json.loads(done.stdout)["benchmarks"][0]
        ours_fps, ours_first = run["fps"], run["first_frame_ms"]
        tk = subprocess.run([wish], input=TCL.replace("%FRAMES%", str(options.frames)), capture_output=True,
                            text=True, env=env, check=True)
        tk_fps, tk_first = (float(v) for v in tk.stdout.split())
        print(f"{'row':<28} {'engine':>10} {'wish':>10} {'ratio':>7}")
        print(f"{'frames per second':<28} {ours_fps:>10.1f} {tk_fps:>10.1f} {ours_fps / tk_fps:>7.2f}")
        print(f"{'first frame (ms)':<28} {ours_first:>10.1f} {tk_first:>10.1f} {ours_first / tk_first:>7.2f}")
        done = subprocess.run([bench, "--benchmark_filter=BM_StackWindowOpenClose", "--benchmark_format=json"],
                              capture_output=True, text=True, env=env, check=True)
        runs = [r for r in json.loads(done.stdout)["benchmarks"] if r.get("run_type") == "iteration"]
        ours_windows = min(r["real_time"] for r in runs)
        tk_windows = min(float(subprocess.run([wish], input=TCL_WINDOWS, capture_output=True, text=True, env=env,
                                              check=True).stdout) for _ in range(3))
        print(f"{'1,000 windows (ms)':<28} {ours_windows:>10.1f} {tk_windows:>10.1f} "
              f"{ours_windows / tk_windows:>7.2f}")
        ours_fps, ours_first, tk_fps, tk_first = card_rows(wish, env, options.frames)
        print(f"{'card: frames per second':<28} {ours_fps:>10.1f} {tk_fps:>10.1f} {ours_fps / tk_fps:>7.2f}")
        print(f"{'card: go to first frame (ms)':<28} {ours_first:>10.1f} {tk_first:>10.1f} "
              f"{ours_first / tk_first:>7.2f}")
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
