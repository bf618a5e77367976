#!/usr/bin/env python3
"""The install wizard's responsiveness while the worker extracts a 30 MB payload (1,200 files
of 25 KiB that do not compress), in a window under an X server of its own (Xvfb):

  bench/wizard_responsiveness.py ENGINE [RUNS]

- from the Return that presses Install to the first progress the window shows (the bar's first
  filled pixels read back from the X server);
- how long an expose of the whole window takes to be answered while the extraction runs:
  a window of xlogo covers the screen and is taken away again, and the wizard's header is read
  back until it shows its colour again (each reading costs one xwd of the window, a few
  milliseconds, which the figure includes).

ENGINE is an optimised engine (build/optimised/runtime/tarvish). Each run gets a machine of its
own; the figures are medians (and the worst) in milliseconds.
"""
import importlib.util
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
spec = importlib.util.spec_from_file_location("wizard_test",
                                              os.path.join(ROOT, "tests", "installer", "installer_wizard_test.py"))
wizard_test = importlib.util.module_from_spec(spec)
spec.loader.exec_module(wizard_test)

# Points of the card (760 by 520) whose colours tell the state: the bar's first blocks and the
# header band.
BAR_POINT = (44, 196)
BAND_POINT = (12, 40)
PRIMARY = (36, 99, 178)
BAND = (27, 47, 82)


def pixel(screen, window, point):
    """The window's pixel at the card's point (the window is the card scaled to the screen)."""
    dump = subprocess.run(["xwd", "-id", window, "-silent", "-display", screen.display], capture_output=True,
                          check=True).stdout
    header = struct.unpack(">25I", dump[:100])
    width, height, line, colours = header[4], header[5], header[12], header[19]
    x, y = round(point[0] * width / 760), round(point[1] * height / 520)
    at = header[0] + colours * 12 + y * line + x * 4
    return dump[at + 2], dump[at + 1], dump[at]


def near(colour, wanted):
    return all(abs(a - b) <= 24 for a, b in zip(colour, wanted))


def one_run(screen, installer, scratch, number, expose):
    """One install through the wizard: the milliseconds from Install to the first progress
    drawn, or (with expose) from uncovering the window during the extraction to its header
    drawn again."""
    machine = wizard_test.Machine(os.path.join(scratch, f"run{number}"), screen.display)
    wizard = wizard_test.Wizard.to_confirm(screen, machine, installer)
    window = screen.window("Sample Notes")
    figure = None
    cover = None
    if expose:
        cover = subprocess.Popen(["xlogo", "-geometry", "1280x800+0+0", "-bg", "white", "-display", screen.display],
                                 stderr=subprocess.DEVNULL)
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--class", "xlogo"],
                       env={"DISPLAY": screen.display}, capture_output=True, timeout=10)
    pressed = time.monotonic()
    subprocess.run(["xdotool", "key", "Return"], env={"DISPLAY": screen.display}, check=True)
    if expose:
        wizard.wait_log("Extracting file")
        cover.kill()
        cover.wait()
        uncovered = time.monotonic()
        while time.monotonic() - uncovered < 5:
            if near(pixel(screen, window, BAND_POINT), BAND):
                figure = (time.monotonic() - uncovered) * 1000
                break
        if "Showing the card 'Finish'" in machine.log_text():
            figure = None
    else:
        while time.monotonic() - pressed < 30:
            if near(pixel(screen, window, BAR_POINT), PRIMARY):
                figure = (time.monotonic() - pressed) * 1000
                break
    wizard.wait_card("Finish")
    screen.keys("Return")
    wizard.finish()
    return figure


def main():
    engine = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    scratch = tempfile.mkdtemp(prefix="tarvish-wizard-bench-")
    screen = wizard_test.Screen()
    try:
        installer = os.path.join(scratch, "SampleNotesInstaller")
        wizard_test.build_installer(os.path.join(ROOT, "tools"), engine,
                                    wizard_test.big_product(os.path.join(scratch, "big")), installer)
        firsts, exposes = [], []
        for number in range(runs):
            first = one_run(screen, installer, scratch, 2 * number, False)
            if first is not None:
                firsts.append(first)
            answered = one_run(screen, installer, scratch, 2 * number + 1, True)
            if answered is not None:
                exposes.append(answered)
    finally:
        screen.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    if wizard_test.failures:
        print("the wizard did not go through:", wizard_test.failures)
        return 1
    print(f"Install pressed to the first progress drawn: median {statistics.median(firsts):.0f} ms, "
          f"worst {max(firsts):.0f} ms ({len(firsts)} runs)")
    if exposes:
        print(f"expose answered during the extraction: median {statistics.median(exposes):.0f} ms, "
              f"worst {max(exposes):.0f} ms ({len(exposes)} exposes, "
              f"{sum(1 for e in exposes if e <= 100)} within 100 ms)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
