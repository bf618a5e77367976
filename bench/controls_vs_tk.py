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
import argparse
import os
import resource
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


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


def cpu_seconds(command, expected, timeout, env=None):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run(command, capture_output=True, text=True, timeout=timeout, env=env)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    output = done.stdout.strip()
    if done.returncode != 0 or output != expected:
        sys.exit(f"unexpected result from {' '.join(command)}: exit {done.returncode}, "
                 f"output {output[:200]!r}, expected {expected!r}\n{done.stderr[:2000]}")
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def build_tvrun():
    build = os.path.join(ROOT, "build", "bench-release")
    subprocess.run(["cmake", "-S", ROOT, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DTARVISH_TESTS=OFF"], check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build, "--target", "tvrun"], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(build, "tools", "tvrun")


def start_xvfb():
    xvfb = shutil.which("Xvfb")
    if not xvfb:
        sys.exit("Xvfb is not installed (apt-get install xvfb)")
    for display in range(91, 120):
        if os.path.exists(f"/tmp/.X11-unix/X{display}") or os.path.exists(f"/tmp/.X{display}-lock"):
            continue
        server = subprocess.Popen([xvfb, f":{display}", "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if os.path.exists(f"/tmp/.X11-unix/X{display}"):
                return server, f":{display}"
            time.sleep(0.05)
        server.kill()
    sys.exit("no free display for Xvfb")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--size", type=int, default=10000, help="controls and canvas items (N)")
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
        with tempfile.TemporaryDirectory() as work:
            print(f"{'row':<22} {'tvrun':>9} {'wish':>9} {'ratio':>7}")
            for n in (options.size, 2 * options.size):
                tvs, tcl, expected = programs(n, work)
                paths = {}
                for language, text in (("tvs", tvs), ("tcl", tcl)):
                    paths[language] = os.path.join(work, f"controls{n}.{language}")
                    with open(paths[language], "w") as f:
                        f.write(text)
                ours, theirs = [], []
                for _ in range(options.runs):
                    ours.append(cpu_seconds([tvrun, paths["tvs"]], expected, options.timeout))
                    theirs.append(cpu_seconds([wish, paths["tcl"]], expected, options.timeout, env))
                a, b = statistics.median(ours), statistics.median(theirs)
                print(f"{'controls ' + str(n):<22} {a:8.3f}s {b:8.3f}s {a / b:6.2f}x", flush=True)
    finally:
        server.terminate()
        server.wait()


if __name__ == "__main__":
    main()
