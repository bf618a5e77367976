"""The watchdog of the Python tests (as the GoogleTest main has one, foundation/tests/test_watchdog.h).

CTest stops a test that outlives its time limit without a word of where it was. arm() reads
that limit from TARVISH_TEST_TIMEOUT (the build sets it to the test's TIMEOUT) and fires some
seconds before it: it prints every Python thread's stack, the processes the test started with
their stacks as gdb tells them (where gdb is installed), kills those and fails the test.
"""
import faulthandler
import os
import signal
import subprocess
import sys
import threading
import time

NAME = os.path.basename(sys.argv[0])
STEP = ["starting"]


def step(text):
    """Tells the watchdog what the test does next; it prints the last one when the test hangs."""
    STEP[0] = text


def descendants():
    """The processes below this one, parents first, as (pid, command line)."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", encoding="utf-8", errors="replace") as handle:
                stat = handle.read()
        except OSError:
            continue
        # "pid (name) state ppid ...": the name may hold spaces and parentheses.
        fields = stat[stat.rfind(")") + 2:].split()
        if len(fields) > 1:
            children.setdefault(int(fields[1]), []).append(int(entry))
    found = [os.getpid()]
    for pid in found:
        found.extend(children.get(pid, []))
    result = []
    for pid in found[1:]:
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as handle:
                line = handle.read().rstrip(b"\0").replace(b"\0", b" ").decode(errors="replace")
        except OSError:
            line = "(ended)"
        result.append((pid, line))
    return result


def say(text):
    sys.stdout.flush()
    os.write(2, text.encode(errors="replace"))


def fire(seconds, limit):
    say(f"\n[ WATCHDOG ] {NAME} {' '.join(sys.argv[1:])[-200:]} has not ended after {seconds:g} s "
        f"(CTest stops it at {limit:g} s): it hangs.\n[ WATCHDOG ] Its last step: {STEP[0]}\n"
        "[ WATCHDOG ] The stacks of its Python threads:\n")
    faulthandler.dump_traceback(all_threads=True)
    running = descendants()
    for pid, line in running:
        say(f"[ WATCHDOG ] Still running: {pid} {line}\n")
        # The engine's processes (not the shells and servers around them) as gdb tells them.
        if line.split(" ")[0].split("/")[-1] in ("sh", "Xvfb", "xdotool", "sleep"):
            continue
        try:
            subprocess.run(["gdb", "-batch", "-nx", "-p", str(pid), "-iex", "set debuginfod enabled off", "-ex",
                            "set print thread-events off", "-ex", "thread apply all bt"],
                           stdin=subprocess.DEVNULL, stdout=2, stderr=2, timeout=20)
        except (OSError, subprocess.SubprocessError):
            say("    (gdb did not tell it)\n")
    say(f"[  FAILED  ] {NAME} hung; its last step: {STEP[0]}\n")
    for pid, _ in running:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    os._exit(1)


def arm():
    """Starts the watchdog when the build gave the test a time limit."""
    try:
        limit = float(os.environ.get("TARVISH_TEST_TIMEOUT", "0"))
    except ValueError:
        limit = 0
    if limit <= 0:
        return
    seconds = limit - min(30.0, limit / 4)

    def watch():
        time.sleep(seconds)
        fire(seconds, limit)

    threading.Thread(target=watch, name="watchdog", daemon=True).start()
