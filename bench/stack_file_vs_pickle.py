#!/usr/bin/env python3
"""Times saving and reading a stack of 1,000 cards with custom properties against python3's
pickle and json on the same data, side by side in one run.

The engine's figures come from the Google Benchmark rows BM_StackFileSave1000Cards,
BM_StackFileRead1000Cards (in memory, formats 7000 and 5500) and BM_StackFileSaveToDisk1000Cards
(a file with its "~" backup) of tarvish_bench. The peers serialise the same 1,000 records (name,
script, four texts and a number, and a nested record of two fields) with pickle (protocol 5)
and json, to bytes and back. Every figure is the median processor time of one operation.

    TARVISH_BENCH_BIN=build/rel/bench/tarvish_bench bench/stack_file_vs_pickle.py [--runs 7]

With --paired N, N rounds each time the engine's reads and pickle.loads one right after the
other, and the ratios (engine / pickle) are given as the median of the rounds with their spread
and the load average, so that a loaded machine weighs on both sides alike.
"""
import argparse
import json
import os
import pickle
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
CARDS = 1000


def records():
    cards = []
    for i in range(CARDS):
        cards.append({
            "name": "card %d" % i,
            "script": 'on openCard\n  put "card %d" into field 1\nend openCard\n' % i,
            "properties": {
                "": {"title": "Title of card %d" % i, "author": "Someone", "notes": "n" * 200,
                     "tag": "tag%d" % (i % 17), "index": i},
                "geometry": {"origin": {"x": i, "label": "point %d" % i}},
            },
        })
    return {"name": "Bench", "cards": cards}


def median_cpu(operation, runs):
    times = []
    for _ in range(runs):
        start = time.process_time()
        operation()
        times.append(time.process_time() - start)
    return statistics.median(times) * 1000.0


def engine_rows(binary, pattern="StackFile", repetitions=3):
    output = subprocess.run(
        [binary, "--benchmark_filter=" + pattern, "--benchmark_format=json",
         "--benchmark_repetitions=%d" % repetitions, "--benchmark_report_aggregates_only=true"],
        check=True, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout
    rows = {}
    for row in json.loads(output)["benchmarks"]:
        if row.get("aggregate_name") != "median":
            continue
        name = row["run_name"]
        scale = {"ms": 1.0, "us": 0.001, "ns": 0.000001}[row["time_unit"]]
        rows[name] = (row["cpu_time"] * scale, row.get("bytes"))
    return rows


READS = [("BM_StackFileRead1000Cards/7000", "read, format 7000"),
         ("BM_StackFileRead1000Cards/5500", "read, format 5500")]


def paired(binary, data, rounds):
    pickled = pickle.dumps(data, protocol=5)
    ratios = {name: [] for name, _ in READS}
    for _ in range(rounds):
        engine = engine_rows(binary, "StackFileRead", 3)
        peer = median_cpu(lambda: pickle.loads(pickled), 31)
        for name, _ in READS:
            ratios[name].append(engine[name][0] / peer)
    print("%d paired rounds against python3 pickle.loads, load average %.1f" % (rounds, os.getloadavg()[0]))
    for name, label in READS:
        values = sorted(ratios[name])
        print("tarvish %-20s median %.2fx  (%.2f-%.2f)" % (label, statistics.median(values), values[0], values[-1]))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--paired", type=int, default=0, metavar="ROUNDS")
    arguments = parser.parse_args()
    binary = os.environ.get("TARVISH_BENCH_BIN", os.path.join(ROOT, "build", "rel", "bench", "tarvish_bench"))
    if not os.path.exists(binary):
        sys.exit("stack_file_vs_pickle: no benchmark binary at %s (set TARVISH_BENCH_BIN)" % binary)
    data = records()
    if arguments.paired > 0:
        paired(binary, data, arguments.paired)
        return
    pickled = pickle.dumps(data, protocol=5)
    encoded = json.dumps(data).encode()
    engine = engine_rows(binary)
    print("%-44s %10s %10s" % ("1,000 cards with custom properties", "cpu ms", "bytes"))
    for name, label in [("BM_StackFileSave1000Cards/7000", "tarvish save, format 7000 (memory)"),
                        ("BM_StackFileSave1000Cards/5500", "tarvish save, format 5500 (memory)"),
                        ("BM_StackFileSaveToDisk1000Cards", "tarvish save to a file with backup"),
                        ("BM_StackFileRead1000Cards/7000", "tarvish read, format 7000"),
                        ("BM_StackFileRead1000Cards/5500", "tarvish read, format 5500")]:
        if name in engine:
            cpu, size = engine[name]
            print("%-44s %10.2f %10s" % (label, cpu, "%d" % size if size else ""))
    print("%-44s %10.2f %10d" % ("python3 pickle.dumps", median_cpu(lambda: pickle.dumps(data, protocol=5),
                                                                  arguments.runs), len(pickled)))
    print("%-44s %10.2f" % ("python3 pickle.loads", median_cpu(lambda: pickle.loads(pickled), arguments.runs)))
    print("%-44s %10.2f %10d" % ("python3 json.dumps", median_cpu(lambda: json.dumps(data).encode(),
                                                                arguments.runs), len(encoded)))
    print("%-44s %10.2f" % ("python3 json.loads", median_cpu(lambda: json.loads(encoded), arguments.runs)))


if __name__ == "__main__":
    main()
