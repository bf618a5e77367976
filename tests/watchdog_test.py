#!/usr/bin/env python3
"""The watchdogs of the Python tests (tests/watchdog.py) and of the script tests
(run_script_test.sh): a test that hangs on purpose is failed before its time limit, and its output
tells where it waits and what it left running, which is killed. A script test that ends at once
stops its watchdog at once, and that keeps the test's working folder until the results are read.

usage: watchdog_test.py TVRUN RUN_SCRIPT_TEST"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import time

TVRUN, RUNNER = (os.path.abspath(path) for path in sys.argv[1:3])
HERE = os.path.dirname(os.path.abspath(__file__))
failures = []

# A Python test that starts a process and hangs in a function of its own.
HANGING = """
import subprocess, sys, time
sys.dont_write_bytecode = True
sys.path.insert(0, %r)
import watchdog

def hang_on_purpose():
    while True:
        time.sleep(1000)

with open(sys.argv[1], "w") as out:
    out.write(str(subprocess.Popen(["sleep", "1000"]).pid))
watchdog.arm()
watchdog.step("waiting for nothing")
hang_on_purpose()
""" % HERE


def check(condition, message, output=""):
    if not condition:
        failures.append(message)
        print("FAIL:", message, "\n", output[-3000:])


def gone(pid):
    """True once the process has ended (and been reaped by whoever is its parent now)."""
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        try:
            with open(f"/proc/{pid}/stat") as handle:
                if handle.read().rsplit(")", 1)[1].split()[0] == "Z":
                    return True
        except OSError:
            return True
        time.sleep(0.05)
    return False


def quick_runs(root):
    """Many script tests that end at once, side by side: the watchdog each stops at once must not
    take the folder its test still reads the results from."""
    bin_folder = os.path.join(root, "bin")
    temporary = os.path.join(root, "quick-tmp")
    os.makedirs(bin_folder)
    os.makedirs(temporary)
    stub = os.path.join(bin_folder, "tvrun")
    with open(stub, "w") as handle:
        handle.write("#!/bin/sh\necho quick\n")
    os.chmod(stub, 0o755)
    script = os.path.join(root, "quick")
    open(script + ".tvs", "w").close()
    with open(script + ".out", "w") as handle:
        handle.write("quick\n")
    environment = dict(os.environ, TARVISH_TEST_TIMEOUT="300", TMPDIR=temporary)

    def run(_):
        return subprocess.run(["bash", RUNNER, stub, script], env=environment, capture_output=True, text=True,
                              timeout=120)

    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        results = list(pool.map(run, range(400)))
    failed = [result for result in results if result.returncode != 0]
    check(not failed, f"{len(failed)} of {len(results)} quick script runs failed",
          failed[0].stdout + failed[0].stderr if failed else "")
    check(not os.listdir(temporary), "the quick runs leave no folder behind", " ".join(os.listdir(temporary)))


def main():
    with tempfile.TemporaryDirectory() as root:
        environment = dict(os.environ, TARVISH_TEST_TIMEOUT="2", PYTHONDONTWRITEBYTECODE="1")
        pid_file = os.path.join(root, "pid")
        result = subprocess.run([sys.executable, "-c", HANGING, pid_file], env=environment, capture_output=True,
                                text=True, timeout=120)
        output = result.stdout + result.stderr
        check(result.returncode == 1, f"the hung Python test's exit status {result.returncode}", output)
        for part in ("[ WATCHDOG ] -c", "has not ended after 1.5 s (CTest stops it at 2 s): it hangs.",
                     "Its last step: waiting for nothing", "in hang_on_purpose", "[  FAILED  ] -c hung"):
            check(part in output, f"the hung Python test's output holds {part!r}", output)
        with open(pid_file) as handle:
            sleeper = int(handle.read())
        check(f"Still running: {sleeper} sleep 1000" in output, "the process it left is named", output)
        check(gone(sleeper), "the process it left is killed")

        # A script that waits for good.
        script = os.path.join(root, "hang")
        with open(script + ".tvs", "w") as handle:
            handle.write('on startUp\n  put "before"\n  wait 1000 seconds\nend startUp\n')
        with open(script + ".out", "w") as handle:
            handle.write("before\n")
        result = subprocess.run(["bash", RUNNER, TVRUN, script], env=dict(os.environ, TARVISH_TEST_TIMEOUT="4"),
                                capture_output=True, text=True, timeout=120)
        output = result.stdout + result.stderr
        check(result.returncode != 0, "the hung script test fails", output)
        for part in ("[ WATCHDOG ] script.hang has not ended after 3 s (CTest stops it at 4 s): it hangs.",
                     "--- its output so far:\nbefore\n", "[  FAILED  ] script.hang hung"):
            check(part in output, f"the hung script test's output holds {part!r}", output)
        quick_runs(root)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
