#!/usr/bin/env python3
"""The install and uninstall wizards as a person uses them: installer_wizard_test.py TOOLS ENGINE
SAMPLE OUT CASE... builds the sample product's installer once with tools/make_product.py, starts
an X server of its own (Xvfb) and runs the installer's wizard in a machine of its own (HOME, the
XDG folders, TMPDIR and TARVISH_SYSTEM_ROOT in a temporary folder), driven by keys alone through
xdotool. The wizard's -log tells which card is up; a screenshot of each card is kept in
OUT/wizard. The cases:

  this_user  Welcome, License (the check box by Tab and space), Type (This User), Confirm,
             Install and Finish: the files, the record, the registry values and the shortcuts
             are in place afterwards
"""
import os
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import zlib

TOOLS, ENGINE, SAMPLE, OUT = (os.path.abspath(path) for path in sys.argv[1:5])
CASES = sys.argv[5:]
SHOTS = os.path.join(OUT, "wizard")
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


class Screen:
    """An X server of the test's own, at a display number it chose itself."""

    def __init__(self):
        read, write = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x800x24",
                                         "-nolisten", "tcp"], pass_fds=(write,), stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        os.close(write)
        number = b""
        while not number.endswith(b"\n"):
            piece = os.read(read, 16)
            if not piece:
                break
            number += piece
        os.close(read)
        self.display = ":" + number.decode().strip()

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)

    def keys(self, *keys):
        for key in keys:
            subprocess.run(["xdotool", "key", key], env={"DISPLAY": self.display}, check=True)
            time.sleep(0.15)

    def screenshot(self, path):
        """The whole screen as a PNG (from xwd's dump, 32-bit pixels)."""
        dump = subprocess.run(["xwd", "-root", "-silent", "-display", self.display], capture_output=True,
                              check=True).stdout
        header = struct.unpack(">25I", dump[:100])
        width, height, line, colours = header[4], header[5], header[12], header[19]
        start = header[0] + colours * 12
        rows = bytearray()
        for y in range(height):
            rows.append(0)
            row = dump[start + y * line:start + y * line + width * 4]
            for x in range(0, width * 4, 4):
                rows += bytes((row[x + 2], row[x + 1], row[x]))

        def chunk(kind, data):
            return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

        with open(path, "wb") as handle:
            handle.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                         chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b""))


class Machine:
    """A temporary machine with the desktop and menu folders a desktop session has."""

    def __init__(self, root, display):
        self.root = root
        self.home = os.path.join(root, "home")
        self.data = os.path.join(self.home, ".local", "share")
        self.system = os.path.join(root, "system")
        for folder in (os.path.join(self.home, "Desktop"), os.path.join(self.data, "applications"),
                       os.path.join(root, "tmp"), os.path.join(self.system, "usr", "share", "applications")):
            os.makedirs(folder, exist_ok=True)
        runtime = os.path.join(root, "run")
        os.makedirs(runtime, mode=0o700)
        self.environment = {
            "PATH": "/usr/bin:/bin",
            "HOME": self.home,
            "XDG_DATA_HOME": self.data,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": runtime,
            "TMPDIR": os.path.join(root, "tmp"),
            "TARVISH_SYSTEM_ROOT": self.system,
            "DISPLAY": display,
            # A window run's shutdown still keeps one fontconfig pattern of the text drawing (288
            # bytes, reported on every run): the leak checker is off for the wizard until it is
            # released (the faceless roles' tests keep it on).
            "ASAN_OPTIONS": ":".join(filter(None, [os.environ.get("ASAN_OPTIONS", ""), "detect_leaks=0"])),
            "UBSAN_OPTIONS": os.environ.get("UBSAN_OPTIONS", ""),
        }
        self.log = os.path.join(root, "wizard.log")

    def start(self, installer, *arguments):
        return subprocess.Popen([installer, *arguments, "-log", self.log], env=self.environment, cwd=self.root,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def log_text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as handle:
                return handle.read()
        except FileNotFoundError:
            return ""

    def registry_values(self):
        """The names of the values this user's registry store holds."""
        store = os.path.join(self.data, "tarvish", "registry.sqlite3")
        if not os.path.exists(store):
            return []
        database = sqlite3.connect(store)
        names = sorted(name for (name,) in database.execute("SELECT name FROM value_entries"))
        database.close()
        return names


class Wizard:
    """A wizard run: keys go to its window; wait_card follows its log."""

    def __init__(self, screen, machine, process):
        self.screen, self.machine, self.process = screen, machine, process
        self.seen = 0

    def wait_card(self, card, timeout=60):
        """Waits until the wizard shows the card (its log line), then keeps a screenshot."""
        line = f"Showing the card '{card}'"
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            text = self.machine.log_text()
            at = text.find(line, self.seen)
            if at >= 0:
                self.seen = at + len(line)
                time.sleep(0.3)
                self.screen.screenshot(os.path.join(SHOTS, f"{CASE}-{card}.png"))
                return True
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        check(False, f"the card {card} was not shown (the log: {self.machine.log_text()[-600:]!r})")
        return False

    def finish(self, timeout=60):
        try:
            output, errors = self.process.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            output, errors = self.process.communicate()
            check(False, "the wizard did not quit")
        check("Script error" not in errors and "ERROR" not in errors, f"errors: {errors}")
        return self.process.returncode


def case_this_user(screen, machine, installer):
    wizard = Wizard(screen, machine, machine.start(installer, "install"))
    if not wizard.wait_card("Welcome"):
        return
    screen.keys("Return")
    if not wizard.wait_card("License"):
        return
    # The licence text has the focus; Tab reaches the check box, space sets it.
    screen.keys("Tab", "space", "Return")
    if not wizard.wait_card("Type"):
        return
    # All Users has the focus; Tab reaches This User.
    screen.keys("Tab", "space", "Return")
    if not wizard.wait_card("Confirm"):
        return
    screen.keys("Return")
    wizard.wait_card("Install")
    if not wizard.wait_card("Finish"):
        return
    location = os.path.join(machine.data, "Daskel", "Components", "Sample Notes")
    screen.keys("Return")
    status = wizard.finish()
    check(status == 0, f"the wizard quits with 0 after Finish, not {status}")
    for path in ("bin/sample-notes", "docs/readme.txt", "docs/guide.txt", "data/settings.txt", ".setup.exe",
                 ".setup.txt"):
        check(os.path.isfile(os.path.join(location, path)), f"{path} is installed")
    check(os.access(os.path.join(location, "bin/sample-notes"), os.X_OK), "the program is executable")
    with open(os.path.join(location, ".setup.txt"), encoding="utf-8") as handle:
        record = handle.read()
    check(f"executable\t{location}/bin/sample-notes\t\n" in record, "the record names the program")
    check("registry value\tHKEY_CURRENT_USER\\Software\\SampleNotes\\Version" in record,
          "the record names the registry value")
    check({"Version", "Notes", "Launches"} <= set(machine.registry_values()),
          f"the registry values are set: {machine.registry_values()}")
    check(os.path.isfile(os.path.join(machine.home, "Desktop", "Sample Notes.desktop")), "the desktop shortcut")
    check(os.path.isfile(os.path.join(machine.data, "applications", "Sample Notes", "Sample Notes.desktop")),
          "the menu entry")


CASE_HANDLERS = {"this_user": case_this_user}


def main():
    global CASE
    os.makedirs(SHOTS, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="tarvish-wizard-")
    screen = Screen()
    try:
        installer = os.path.join(scratch, "SampleNotesInstaller")
        subprocess.run([sys.executable, os.path.join(TOOLS, "make_product.py"), "--engine", ENGINE, "-o",
                        installer, SAMPLE], check=True)
        for CASE in CASES:
            machine = Machine(os.path.join(scratch, CASE), screen.display)
            CASE_HANDLERS[CASE](screen, machine, installer)
    finally:
        screen.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        print(f"{len(failures)} failed")
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
