#!/usr/bin/env python3
"""The install and uninstall wizards as a person uses them: installer_wizard_test.py TOOLS ENGINE
SAMPLE OUT CASE... builds the sample product's installer once with tools/make_product.py, starts
an X server of its own (Xvfb) and runs the installer's wizard in a machine of its own (HOME, the
XDG folders, TMPDIR and TARVISH_SYSTEM_ROOT in a temporary folder), driven by keys alone through
xdotool. The wizard's -log tells which card is up; a screenshot of each card is kept in
OUT/wizard. The cases:

  this_user  Welcome, License (Return does nothing until the check box is set by Tab and
             space), Type (This User), Confirm, Install and Finish: the files, the record, the
             registry values and the shortcuts are in place afterwards; then the installed
             uninstaller's wizard removes everything (Launch set on Finish starts the program first)
  back       a second start hands over to the running wizard and ends; Back along the path
             (Customize, Type, License and from Confirm to Customize), the choices kept; Escape
             before the install leaves nothing
  all_users  the window at the location given as the second word; the default type: the
             machine's folders (a writable TARVISH_SYSTEM_ROOT), the
             machine's registry store and menu folder
  failed     a custom location below a file: "Installation Failed", Retry back to Confirm; an
             uninstaller without an install record: "Uninstallation Failed", Retry, Quit
  cancel     Escape during the extraction of a 120 MB payload (4,800 files): "Installation
             Cancelled" and nothing left
  wait       a program started from the installed executable (a copy of sleep) holds the
             reinstall on the Wait card until it ends
  chooser    Browse... on Customize: the folder chooser (answer folder) by keys, the product's
             folder appended to the chosen one, the install there
  tour       every card once for the screenshots (tools/wizard_tour.sh): the custom path with
             the Install card while it works, then the uninstall wizard
"""
import os
import random
import shutil
import sqlite3
import struct
import subprocess
import sys
import tempfile
import time
import zlib

# The tests' watchdog (tests/watchdog.py): a hang is told before CTest's time limit. Nothing is
# written into the checkout (no compiled module beside it).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import watchdog  # noqa: E402

# Set by main (the module's helpers serve bench/wizard_responsiveness.py too).
SHOTS = None
CASE = None
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


# The tests' own font configuration.
FONTS_CONF = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "graphics", "tests", "fonts",
                          "fonts.conf")


class Screen:
    """An X server of the test's own, at a display number it chose itself, of the size given and
    with the server's further options."""

    def __init__(self, size="1280x800x24", options=()):
        read, write = os.pipe()
        # No auto-repeat: a key's release that comes late on a loaded machine must not repeat it.
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-r", *options, "-screen", "0", size,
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
        # SIGTERM again every quarter second: the server looks at the flag its handler sets just
        # before it sleeps in its poll, and a signal that comes between the two leaves it asleep.
        deadline = time.monotonic() + 60
        while self.process.poll() is None and time.monotonic() < deadline:
            self.process.terminate()
            try:
                self.process.wait(timeout=0.25)
            except subprocess.TimeoutExpired:
                pass
        if self.process.poll() is None:
            check(False, "Xvfb did not end within 60 s of SIGTERM")
            self.process.kill()
            self.process.wait()

    def type(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", text], env={"DISPLAY": self.display}, check=True)
        time.sleep(0.15)

    def repeat(self, key, count):
        subprocess.run(["xdotool", "key", "--repeat", str(count), "--delay", "10", key],
                       env={"DISPLAY": self.display}, check=True)
        time.sleep(0.15)

    def keys(self, *keys):
        for key in keys:
            subprocess.run(["xdotool", "key", key], env={"DISPLAY": self.display}, check=True)
            time.sleep(0.15)

    def focused(self):
        """The name of the window that typed keys reach: the one with the keyboard focus, or, while
        the focus is on the root window (as after a focused window closed), the one under the
        pointer. Empty when it has no name."""
        def xdotool(*words):
            return subprocess.run(["xdotool", *words], env={"DISPLAY": self.display}, capture_output=True,
                                  text=True).stdout.strip()
        name = xdotool("getwindowname", xdotool("getwindowfocus", "-f"))
        if name:
            return name
        place = dict(line.split("=", 1) for line in xdotool("getmouselocation", "--shell").split() if "=" in line)
        return xdotool("getwindowname", place.get("WINDOW", ""))

    def wait_focus(self, title, timeout=60):
        """Waits until typed keys reach a window whose name holds the text: keys typed before then
        would go elsewhere. False after the time."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if title in self.focused():
                return True
            time.sleep(0.05)
        check(False, f"keys reach the window {title!r} (they reach {self.focused()!r})")
        return False

    def window(self, title):
        """The id of the shown window whose title holds the text, or None."""
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", title],
                               env={"DISPLAY": self.display}, capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def screenshot(self, path, window=None):
        """The window (else the whole screen) as a PNG, from xwd's dump of 32-bit pixels."""
        where = ["-id", window] if window else ["-root"]
        dump = subprocess.run(["xwd", *where, "-silent", "-display", self.display], capture_output=True,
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
            # The tests' own fonts: every machine draws the cards alike (and the system's font
            # configuration, whose parser leaks inside fontconfig, is not read).
            "FONTCONFIG_FILE": FONTS_CONF,
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", ""),
            "UBSAN_OPTIONS": os.environ.get("UBSAN_OPTIONS", ""),
        }
        self.log = os.path.join(root, "wizard.log")

    def start(self, installer, *arguments):
        # Each run's log starts empty, so that no card of an earlier run is taken for this one's.
        if os.path.exists(self.log):
            os.remove(self.log)
        return subprocess.Popen([installer, *arguments, "-log", self.log], env=self.environment, cwd=self.root,
                                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)

    def log_text(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as handle:
                return handle.read()
        except FileNotFoundError:
            return ""

    def listing(self):
        """Every path of the machine but the log and the registry stores' files."""
        paths = []
        for folder, folders, files in os.walk(self.root):
            for name in folders + files:
                path = os.path.relpath(os.path.join(folder, name), self.root)
                if path != "wizard.log" and "tarvish/registry.sqlite3" not in path:
                    paths.append(path)
        return paths

    def registry_values(self, machine_store=False):
        """The names of the values this user's (or the machine's) registry store holds."""
        store = os.path.join(self.system, "var", "lib", "tarvish", "registry.sqlite3") if machine_store else \
            os.path.join(self.data, "tarvish", "registry.sqlite3")
        # A worker that is still ending may remove its emptied store while it is read.
        for attempt in range(50):
            if not os.path.exists(store):
                return []
            try:
                # Read-only, so that a store removed after the check is not made anew.
                database = sqlite3.connect(f"file:{store}?mode=ro", uri=True)
                names = sorted(name for (name,) in database.execute("SELECT name FROM value_entries"))
                database.close()
                return names
            except sqlite3.DatabaseError:
                time.sleep(0.1)
        return ["(the store could not be read)"]


class Wizard:
    """A wizard run: keys go to its window; wait_card follows its log."""

    def __init__(self, screen, machine, process):
        self.screen, self.machine, self.process = screen, machine, process
        self.seen = 0

    def wait_card(self, card, timeout=120, shot=None):
        """Waits until the wizard shows the card (its log line), then keeps a screenshot (named
        after the case and the card unless shot names it)."""
        line = f"Showing the card '{card}'"
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            text = self.machine.log_text()
            at = text.find(line, self.seen)
            if at >= 0:
                self.seen = at + len(line)
                # The keys that follow go to the focused window: the wizard's once the engine
                # has given its window the focus.
                self.screen.wait_focus("Sample Notes")
                time.sleep(0.3)
                if SHOTS is not None:
                    self.screen.screenshot(os.path.join(SHOTS, (shot or f"{CASE}-{card}") + ".png"),
                                           self.screen.window("Sample Notes"))
                return True
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        check(False, f"the card {card} was not shown (the log: {self.machine.log_text()[-600:]!r})")
        return False

    @staticmethod
    def to_type(screen, machine, installer):
        """Starts the install wizard and goes by keys to its Type card (the licence accepted);
        None when a card did not come."""
        wizard = Wizard(screen, machine, machine.start(installer, "install"))
        if not wizard.wait_card("Welcome"):
            return None
        screen.keys("Return")
        if not wizard.wait_card("License"):
            return None
        # The licence text has the focus; Tab reaches the check box, space sets it.
        screen.keys("Tab", "space", "Return")
        return wizard if wizard.wait_card("Type") else None

    @staticmethod
    def to_confirm(screen, machine, installer):
        """As to_type, then This User and on to the Confirm card."""
        wizard = Wizard.to_type(screen, machine, installer)
        if wizard is None:
            return None
        # All Users has the focus; Tab reaches This User.
        screen.keys("Tab", "space", "Return")
        return wizard if wizard.wait_card("Confirm") else None

    def shows_no_card(self, seconds=0.8):
        """True when no further card is shown within the time."""
        time.sleep(seconds)
        return "Showing the card" not in self.machine.log_text()[self.seen:]

    def wait_log(self, text, timeout=60):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in self.machine.log_text()[self.seen:]:
                return True
            if self.process.poll() is not None:
                break
            time.sleep(0.05)
        check(False, f"the log does not say {text!r} (the log: {self.machine.log_text()[-600:]!r})")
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
    # Continue stays disabled until the licence is accepted.
    screen.keys("Return")
    check(wizard.shows_no_card(), "Return on License goes on without the licence accepted")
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
    check("The installation is complete" in machine.log_text(), "the outcome is logged")
    location = os.path.join(machine.data, "Daskel", "Components", "Sample Notes")
    # Launch has the focus: space sets it, Finish starts the program.
    screen.keys("space", "Return")
    status = wizard.finish()
    check(f"Launching '{location}/bin/sample-notes'" in machine.log_text(), "Finish launches the program")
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

    # The installed uninstaller (its name holds "setup") shows the uninstall wizard.
    wizard = Wizard(screen, machine, machine.start(os.path.join(location, ".setup.exe")))
    if not wizard.wait_card("Welcome"):
        return
    screen.keys("Return")
    wizard.wait_card("Uninstall")
    if not wizard.wait_card("Finish"):
        return
    check("The uninstallation is complete" in machine.log_text(), "the uninstall's outcome is logged")
    screen.keys("Return")
    status = wizard.finish()
    check(status == 0, f"the uninstall wizard quits with 0 after Finish, not {status}")
    check(not os.path.exists(location), "the install folder is removed")
    check(not os.path.exists(os.path.join(machine.home, "Desktop", "Sample Notes.desktop")),
          "the desktop shortcut is removed")
    check(not os.path.exists(os.path.join(machine.data, "applications", "Sample Notes")), "the menu entries are removed")
    check(machine.registry_values() == [], f"the registry values are removed: {machine.registry_values()}")


def case_back(screen, machine, installer):
    wizard = Wizard(screen, machine, machine.start(installer, "install"))
    if not wizard.wait_card("Welcome"):
        return
    # A second start while the wizard runs hands its words over and ends: one wizard stays.
    second = subprocess.run([installer, "install"], env=machine.environment, cwd=machine.root,
                            capture_output=True, text=True, timeout=60)
    check(second.returncode == 0, f"the second start ends with 0: {second.returncode} {second.stderr}")
    windows = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Sample Notes"],
                             env={"DISPLAY": screen.display}, capture_output=True, text=True).stdout.split()
    check(len(windows) == 1, f"one wizard window: {windows}")
    screen.keys("Return")
    wizard.wait_card("License")
    screen.keys("Tab", "space", "Return")
    wizard.wait_card("Type")
    # Custom: the third choice.
    screen.keys("Tab", "Tab", "space", "Return")
    if not wizard.wait_card("Customize"):
        return
    # Back is the first shared button, after the card's six controls.
    screen.keys(*["Tab"] * 6, "space")
    if not wizard.wait_card("Type"):
        return
    # Custom is still chosen: Tab from it reaches Back.
    screen.keys("Tab", "Tab", "Tab", "space")
    if not wizard.wait_card("License"):
        return
    # The licence stays accepted.
    screen.keys("Return")
    wizard.wait_card("Type")
    screen.keys("Return")
    wizard.wait_card("Customize")
    screen.keys("Return")
    wizard.wait_card("Confirm")
    # From Confirm, Back goes to Customize (the summary, then Back).
    screen.keys("Tab", "space")
    wizard.wait_card("Customize")
    screen.keys("Escape")
    status = wizard.finish()
    check(status == 1, f"Escape before the install quits with 1, not {status}")
    check(not os.path.exists(os.path.join(machine.system, "opt", "Daskel")), "nothing is installed")


def case_chooser(screen, machine, installer):
    chosen = os.path.join(machine.root, "chosen")
    os.makedirs(chosen)
    wizard = Wizard.to_type(screen, machine, installer)
    if wizard is None:
        return
    screen.keys("Tab", "Tab", "space", "Return")
    if not wizard.wait_card("Customize"):
        return
    # Browse... comes after the two targets and the location field.
    screen.keys("Tab", "Tab", "Tab", "space")
    dialog = None
    deadline = time.monotonic() + 30
    while dialog is None and time.monotonic() < deadline:
        dialog = screen.window("Choose a Folder")
        time.sleep(0.1)
    if dialog is None:
        check(False, "the folder chooser opens")
        return
    if not screen.wait_focus("Choose a Folder"):
        return
    time.sleep(0.5)
    screen.screenshot(os.path.join(SHOTS, "chooser-dialog.png"), dialog)
    screen.keys("ctrl+a")
    screen.type(chosen)
    screen.keys("Return")
    # The chooser closes and keys reach the wizard's window again.
    deadline = time.monotonic() + 30
    while screen.window("Choose a Folder") is not None and time.monotonic() < deadline:
        time.sleep(0.05)
    if not screen.wait_focus("Sample Notes"):
        return
    time.sleep(0.8)
    screen.screenshot(os.path.join(SHOTS, "chooser-Customize.png"), screen.window("Sample Notes"))
    # Browse... has the focus again (Return would open it again): past the two shortcut boxes
    # and Back, Tab reaches Next.
    screen.keys("Tab", "Tab", "Tab", "Tab", "Return")
    if not wizard.wait_card("Confirm"):
        return
    screen.keys("Return")
    if not wizard.wait_card("Finish"):
        return
    screen.keys("Return")
    check(wizard.finish() == 0, "the wizard quits with 0 after Finish")
    # The chooser's folder with the product's folder appended.
    check(os.path.isfile(os.path.join(chosen, "Sample Notes", "bin", "sample-notes")),
          "installed into the chosen folder's Sample Notes")


def case_all_users(screen, machine, installer):
    # The second word is the window's location (its centre, in points).
    wizard = Wizard(screen, machine, machine.start(installer, "install", "400,330"))
    if not wizard.wait_card("Welcome"):
        return
    geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", screen.window("Sample Notes")],
                              env={"DISPLAY": screen.display}, capture_output=True, text=True).stdout
    place = dict(line.split("=") for line in geometry.split())
    centre = (int(place["X"]) + int(place["WIDTH"]) // 2, int(place["Y"]) + int(place["HEIGHT"]) // 2)
    # The screen's scale (its resolution over 96) may stretch points a little.
    check(abs(centre[0] - 400) <= 40 and abs(centre[1] - 330) <= 40, f"the window is centred at 400,330: {place}")
    screen.keys("Return")
    wizard.wait_card("License")
    screen.keys("Tab", "space", "Return")
    wizard.wait_card("Type")
    screen.keys("Return")
    wizard.wait_card("Confirm")
    screen.keys("Return")
    if not wizard.wait_card("Finish"):
        return
    screen.keys("Return")
    check(wizard.finish() == 0, "the wizard quits with 0 after Finish")
    location = os.path.join(machine.system, "opt", "Daskel", "Sample Notes")
    check(os.path.isfile(os.path.join(location, "bin", "sample-notes")), "installed into the machine's folder")
    check(os.path.isfile(os.path.join(machine.system, "usr", "share", "applications", "Sample Notes.desktop")),
          "the desktop shortcut for all users")
    check(os.path.isfile(os.path.join(machine.system, "usr", "share", "applications", "Sample Notes",
                                      "Sample Notes.desktop")), "the menu entry for all users")
    check({"Version", "Notes", "Launches"} <= set(machine.registry_values(machine_store=True)),
          "the values are in the machine's registry store")
    check(machine.registry_values() == [], "this user's registry store holds nothing")


def case_failed(screen, machine, installer):
    blocker = os.path.join(machine.root, "plain-file")
    with open(blocker, "w") as handle:
        handle.write("not a folder\n")
    wizard = Wizard.to_type(screen, machine, installer)
    if wizard is None:
        return
    screen.keys("Tab", "Tab", "space", "Return")
    if not wizard.wait_card("Customize"):
        return
    # The location field takes the focus with its text selected: a folder below a file typed
    # over it.
    screen.keys("Tab", "Tab")
    screen.type(os.path.join(blocker, "SampleNotes"))
    screen.keys("Return")
    wizard.wait_card("Confirm")
    screen.keys("Return")
    if not wizard.wait_card("Finish"):
        return
    check("The installation failed: Unable to create required folder" in machine.log_text(),
          "the failure names the folder")
    # Retry goes back to Confirm; Escape there quits.
    screen.keys("Return")
    wizard.wait_card("Confirm")
    screen.keys("Escape")
    check(wizard.finish() == 1, "Escape after a failure quits with 1")
    check(os.path.isfile(blocker), "the file is untouched")

    # An uninstaller in a folder without an install record fails, and offers Quit and Retry.
    lone = os.path.join(machine.root, "lone")
    os.makedirs(lone)
    shutil.copy(installer, os.path.join(lone, ".setup.exe"))
    wizard = Wizard(screen, machine, machine.start(os.path.join(lone, ".setup.exe")))
    if not wizard.wait_card("Welcome"):
        return
    screen.keys("Return")
    if not wizard.wait_card("Finish", shot="failed-uninstall-Finish"):
        return
    check("The uninstallation failed: Not a valid install of Tarvish." in machine.log_text(),
          "the uninstall wizard names the missing record")
    # Retry runs the uninstall again; Quit (Back) ends it.
    screen.keys("Return")
    wizard.wait_card("Finish")
    screen.keys("Tab", "space")
    check(wizard.finish() == 1, "Quit after a failed uninstall quits with 1")


def sleeper_product(folder):
    """The sample's properties with a copy of sleep as its executable (so that a process started
    from it holds it) and one document."""
    payload = os.path.join(folder, "payload")
    os.makedirs(os.path.join(payload, "bin"))
    shutil.copy("/bin/sleep", os.path.join(payload, "bin", "sample-notes"))
    with open(os.path.join(payload, "readme.txt"), "w") as handle:
        handle.write("Sample Notes\n")
    with open(os.path.join(payload, "manifest.txt"), "w") as handle:
        handle.write("executable\t[[installFolder]]/bin/sample-notes\tbin/sample-notes\n"
                     "file\t[[installFolder]]/readme.txt\treadme.txt\n"
                     "uninstaller\t[[installFolder]]/.setup.exe\n")
    with open(os.path.join(folder, "product.txt"), "w") as handle:
        handle.write("title\tSample Notes\ntag\tSampleNotes\nproduct\tSampleNotes\n")
    return folder


def big_product(folder, files=1200):
    """A product of 1,200 (or files) incompressible files of 25 KiB (30 MB) in folders of 60,
    whose executable is a copy of sleep (so that a process started from it holds it)."""
    payload = os.path.join(folder, "payload")
    generator = random.Random(51)
    lines = ["executable\t[[installFolder]]/bin/sample-notes\tbin/sample-notes"]
    os.makedirs(os.path.join(payload, "bin"))
    shutil.copy("/bin/sleep", os.path.join(payload, "bin", "sample-notes"))
    for number in range(files):
        name = f"data/part{number // 60:02d}/item{number:04d}.bin"
        os.makedirs(os.path.dirname(os.path.join(payload, name)), exist_ok=True)
        with open(os.path.join(payload, name), "wb") as handle:
            handle.write(generator.randbytes(25 * 1024))
        lines.append(f"file\t[[installFolder]]/{name}\t{name}")
    lines.append("uninstaller\t[[installFolder]]/.setup.exe")
    with open(os.path.join(payload, "manifest.txt"), "w") as handle:
        handle.write("\n".join(lines) + "\n")
    with open(os.path.join(folder, "product.txt"), "w") as handle:
        handle.write("title\tSample Notes\ntag\tSampleNotes\nproduct\tSampleNotes\n")
    return folder


def case_cancel(screen, machine, installer):
    before = machine.listing()
    wizard = Wizard.to_confirm(screen, machine, installer)
    if wizard is None:
        return
    screen.keys("Return")
    # Escape from the moment the Install card shows until the worker turns to its cleanup: the
    # first presses come before the install phase enables Cancel, and a fast machine extracts the
    # payload in well under a second, so a press after the card's screenshot can come too late.
    deadline = time.monotonic() + 60
    while "Showing the card 'Install'" not in machine.log_text()[wizard.seen:] and time.monotonic() < deadline:
        if wizard.process.poll() is not None:
            break
        time.sleep(0.01)
    while time.monotonic() < deadline and wizard.process.poll() is None:
        log = machine.log_text()[wizard.seen:]
        if "Entering phase Cleanup" in log or "The installation is complete" in log:
            break
        subprocess.run(["xdotool", "key", "Escape"], env={"DISPLAY": screen.display}, check=True)
        time.sleep(0.05)
    if not wizard.wait_card("Install"):
        return
    screen.screenshot(os.path.join(SHOTS, "cancel-Install-cancelling.png"), screen.window("Sample Notes"))
    if not wizard.wait_card("Finish"):
        return
    check("The installation is cancelled" in machine.log_text(), "the outcome is Installation Cancelled")
    check("Entering phase Cleanup" in machine.log_text(), "the worker cleaned up")
    screen.keys("Return")
    check(wizard.finish() == 1, "the wizard quits with 1 after a cancelled install")
    left = sorted(set(machine.listing()) - set(before))
    check(left == [], f"nothing is left: {left}")


def case_wait(screen, machine, installer):
    location = os.path.join(machine.data, "Daskel", "Components", "Sample Notes")
    installed = subprocess.run([installer, "-ui", "install", "-location", location], env=machine.environment,
                               cwd=machine.root, capture_output=True, text=True, timeout=300)
    check(installed.returncode == 0, f"the faceless install: {installed.stdout} {installed.stderr}")
    program = subprocess.Popen([os.path.join(location, "bin", "sample-notes"), "60"], env=machine.environment)
    try:
        wizard = Wizard.to_confirm(screen, machine, installer)
        if wizard is None:
            return
        screen.keys("Return")
        if not wizard.wait_card("Wait") or not wizard.wait_log("Waiting for the running programs:"):
            return
        check("bin/sample-notes" in machine.log_text()[wizard.seen:], "the Wait card names the program")
        # Still waiting after the next check.
        check(wizard.shows_no_card(2.5), "the wizard goes on while the program runs")
        program.terminate()
        program.wait()
        wizard.wait_card("Install", timeout=10)
        if not wizard.wait_card("Finish"):
            return
        check("The installation is complete" in machine.log_text(), "the reinstall is complete")
        screen.keys("Return")
        check(wizard.finish() == 0, "the wizard quits with 0 after Finish")
    finally:
        program.kill()
        program.wait()


def case_tour(screen, machine, installer):
    wizard = Wizard.to_type(screen, machine, installer)
    if wizard is None:
        return
    screen.keys("Tab", "Tab", "space", "Return")
    wizard.wait_card("Customize")
    # For you only.
    screen.keys("Tab", "space", "Return")
    wizard.wait_card("Confirm")
    screen.keys("Return")
    if wizard.wait_card("Install") and wizard.wait_log("Extracting"):
        screen.screenshot(os.path.join(SHOTS, "tour-Install-working.png"), screen.window("Sample Notes"))
    if not wizard.wait_card("Finish"):
        return
    screen.keys("Return")
    check(wizard.finish() == 0, "the wizard quits with 0 after Finish")
    location = os.path.join(machine.data, "Daskel", "Components", "Sample Notes")
    wizard = Wizard(screen, machine, machine.start(os.path.join(location, ".setup.exe")))
    for card in ("Welcome", "Uninstall", "Finish"):
        if not wizard.wait_card(card, shot=f"tour-uninstall-{card}"):
            return
        if card != "Uninstall":
            screen.keys("Return")
    check(wizard.finish() == 0, "the uninstall wizard quits with 0 after Finish")


def case_keys(screen, machine, installer):
    """Return presses the focused push button (Cancel on the Welcome card quits at once), else
    the default; the arrow keys move within a set of radio buttons, wrapping round."""
    before = machine.listing()
    wizard = Wizard(screen, machine, machine.start(installer, "install"))
    if not wizard.wait_card("Welcome"):
        return
    # Next has the focus; Tab reaches Cancel, and Return presses it.
    screen.keys("Tab", "Return")
    check(wizard.finish() == 1 and "Showing the card 'License'" not in machine.log_text(),
          "Return on the focused Cancel quits instead of going on")
    wizard = Wizard.to_type(screen, machine, installer)
    if wizard is None:
        return
    # All Users has the focus: Down twice reaches Custom and picks it; Return goes on.
    screen.keys("Down", "Down", "Return")
    if not wizard.wait_card("Customize", shot="keys-Customize"):
        return
    screen.keys("Escape")
    check(wizard.finish() == 1, "Escape quits before the install")
    wizard = Wizard.to_type(screen, machine, installer)
    if wizard is None:
        return
    # Up from All Users wraps round to Custom; Down from there to All Users again, then This User.
    screen.keys("Up")
    time.sleep(0.3)
    screen.screenshot(os.path.join(SHOTS, "keys-Type-custom-picked.png"), screen.window("Sample Notes"))
    screen.keys("Down", "Down", "Return")
    if not wizard.wait_card("Confirm", shot="keys-Confirm"):
        return
    screen.keys("Escape")
    check(wizard.finish() == 1, "Escape quits on the Confirm card")
    left = sorted(set(machine.listing()) - set(before))
    check(left == [], f"nothing is left: {left}")


CASE_HANDLERS = {"keys": case_keys, "this_user": case_this_user, "back": case_back, "all_users": case_all_users,
                 "failed": case_failed, "cancel": case_cancel, "wait": case_wait, "tour": case_tour,
                 "chooser": case_chooser}
# The product each case installs (the sample's unless named here).
# The extraction of 120 MB lasts long enough on a fast machine for Escape to reach it and for
# the tour's screenshot of the Install card at work.
def longer_product(folder):
    return big_product(folder, files=4800)


CASE_PRODUCTS = {"cancel": longer_product, "tour": longer_product, "wait": sleeper_product}


def build_installer(tools, engine, product, installer):
    subprocess.run([sys.executable, os.path.join(tools, "make_product.py"), "--engine", engine, "-o", installer,
                    product], check=True)


def main():
    global CASE, SHOTS
    watchdog.arm()
    tools, engine, sample, out = (os.path.abspath(path) for path in sys.argv[1:5])
    cases = sys.argv[5:]
    SHOTS = os.path.join(out, "wizard")
    os.makedirs(SHOTS, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="tarvish-wizard-")
    screen = Screen()
    try:
        # One installer for each product the run's cases install, made once.
        installers = {}
        for case in cases:
            make = CASE_PRODUCTS.get(case)
            if make not in installers:
                product = make(os.path.join(scratch, make.__name__)) if make else sample
                installers[make] = os.path.join(scratch, f"installer-{len(installers)}", "SampleNotesInstaller")
                os.makedirs(os.path.dirname(installers[make]))
                build_installer(tools, engine, product, installers[make])
        for CASE in cases:
            machine = Machine(os.path.join(scratch, CASE), screen.display)
            CASE_HANDLERS[CASE](screen, machine, installers[CASE_PRODUCTS.get(CASE)])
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
