#!/usr/bin/env python3
"""Input figures on record: the time from an X button press on a stack window to the card's
mouseUp handler having run (BM_InputButtonPressToMouseUp: the press and the release sent by a
second connection, read by the screen, queued and dispatched through the stack and card), and
10,000 characters given by the type command (BM_InputType10000Characters), from tarvish_bench
under an Xvfb this script starts itself. The issue names no peer: the figures are kept as they
are, with the machine's load.

    BENCH=build/optimised/bench/tarvish_bench bench/input_latency.py
"""
import json
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def start_xvfb():
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            break
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def main():
    bench = os.environ.get("BENCH", os.path.join(ROOT, "build", "optimised", "bench", "tarvish_bench"))
    server, display = start_xvfb()
    try:
        environment = dict(os.environ, DISPLAY=display)
        output = subprocess.run([bench, "--benchmark_filter=BM_Input", "--benchmark_format=json",
                                 "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
                                env=environment, check=True, capture_output=True, text=True).stdout
    finally:
        server.terminate()
        server.wait()
    for run in json.loads(output)["benchmarks"]:
        if run.get("aggregate_name") == "median":
            print(f"{run['run_name']}: {run['real_time']:.3f} {run['time_unit']} (median of 3)")
    print("load:", open("/proc/loadavg").read().split()[0])


if __name__ == "__main__":
    sys.exit(main())
