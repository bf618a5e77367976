#!/usr/bin/env python3
"""End-to-end tests of the installer project: installer_project_test.py TOOLS ENGINE SAMPLE CASE
builds real installers from the built engine with tools/make_product.py and runs them in a
machine of their own (HOME, the XDG folders, TMPDIR and TARVISH_SYSTEM_ROOT in a temporary
folder). The cases:

  faceless   install, reinstall and uninstall without a user interface: output lines, exit
             codes, files, the record, the registry, the shortcut, and nothing left behind
  worker     the worker run directly: its protocol lines; "cancel" on its standard input; a
             worker started ahead of its words ("-await") given them on its input or not
  extraction many items in the manifest's order: the protocol lines and the record byte for
             byte, every file whole; an item damaged midway: its error, nothing left
  manifest   manifest errors, each with its exact line and nothing left
  hostile    manifests and records that name anything outside the product: each refused,
             nothing outside touched; a payload entry named with ".."
  killed     the worker killed with SIGKILL at 20 points of an install and while it writes a
             large file, then a reinstall and the uninstaller clean up completely
  rights     an existing install holding a file the user cannot delete: installing over it or
             uninstalling it asks for administrator rights (run as root, the test hands the
             machine to another user id; otherwise skipped)
  links      symbolic links planted in the install folder and in the shortcut folder: no write
             lands outside; an all-users folder another user owns is refused (run as root, the
             test gives a folder of its machine to another user id; otherwise that part is
             skipped: only root can make a file another user owns)
  options    help, unknown options, missing values, a log that cannot be made, the log's lines,
             the quiet and the verbose uninstaller, shortcut base folders made and removed
  upgrade    a new version with a bad line, a damaged item or a missing item leaves the old one
             byte for byte; a good one replaces it
  killed_upgrade  the upgrade's worker killed after every line: the next installer run leaves
             the new version whole, the old uninstaller leaves nothing
  interrupt  SIGINT to the terminal group and SIGTERM to the front: cleanup, 130 and 143;
             SIGTERM or SIGINT to the worker alone: cleanup, and the front reports a failure
  concurrent a second installer or the uninstaller while an install runs: refused, nothing
             changed; the next one runs once the first has ended
  image      the installer deleted or replaced while it runs: the uninstaller is the running
             image without the payload, and it uninstalls
  record     a record whose last line was cut
  text       CJK and accented names in the title, location, files, payload and shortcuts, a
             home folder that is not ASCII, an old single-byte record, a manifest not UTF-8
  reserved   reserved device names and a backslash refused before anything is written
  locations  a location through a link; one location per product; shortcuts and the uninstall
             entry of another location left alone
  user_files files at the payload's paths before the install come back with the uninstall
  plain_files  runs of plain file items and of manifest lines done in one statement and item by
             item: the same protocol lines, log, record and tree; a file that cannot be written
             midway; a path outside the install folder late in the manifest
  space      a payload larger than a small disk, a read-only disk, a manifest over the limit
             (the disks are tmpfs mounts in a namespace of their own: root only)
  running    a running program of the install folder blocks the reinstall and the uninstall
  builder    the builders' manifest checks, help and messages
"""
import ctypes
import hashlib
import os
import random
import shutil
import signal
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time
import zipfile

# The tests' watchdog (tests/watchdog.py): a hang is told before CTest's time limit. Nothing is
# written into the checkout (no compiled module beside it).
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import watchdog  # noqa: E402

TOOLS, ENGINE, SAMPLE = (os.path.abspath(path) for path in sys.argv[1:4])
CASE = sys.argv[4]
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


class Machine:
    """A temporary machine: its home, XDG folders, temporary folder and system root, with the
    desktop and menu folders a desktop session has."""

    def __init__(self, root, home="home"):
        self.root = root
        self.home = os.path.join(root, home)
        self.data = os.path.join(self.home, ".local", "share")
        self.system = os.path.join(root, "system")
        for folder in (os.path.join(self.home, "Desktop"), os.path.join(self.data, "applications"),
                       os.path.join(root, "tmp"), os.path.join(self.system, "usr", "share", "applications")):
            os.makedirs(folder, exist_ok=True)
        self.environment = {
            "PATH": "/usr/bin:/bin",
            "HOME": self.home,
            "XDG_DATA_HOME": self.data,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "TMPDIR": os.path.join(root, "tmp"),
            "TARVISH_SYSTEM_ROOT": self.system,
            "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", ""),
            "UBSAN_OPTIONS": os.environ.get("UBSAN_OPTIONS", ""),
        }

    def run(self, command, stdin=subprocess.DEVNULL):
        # From the machine's own folder: a relative path never lands in the checkout.
        return subprocess.run(command, env=self.environment, stdin=stdin, capture_output=True, encoding="utf-8",
                              errors="surrogateescape", timeout=120, cwd=self.root)

    def registry(self):
        """Every key and value of both stores, as sorted rows. A worker that is still ending
        may remove its emptied store while it is read: that store holds no rows."""
        for attempt in range(50):
            try:
                return self.registry_rows()
            except sqlite3.DatabaseError:
                time.sleep(0.1)
        return self.registry_rows()

    def registry_rows(self):
        rows = []
        for store in (os.path.join(self.data, "tarvish", "registry.sqlite3"),
                      os.path.join(self.system, "var", "lib", "tarvish", "registry.sqlite3")):
            if not os.path.exists(store):
                continue
            # Read-only: connecting in the usual mode would create the store anew if the worker
            # removed it after the check above, and that empty file would then never go away.
            database = sqlite3.connect(f"file:{store}?mode=ro", uri=True)
            names = {}
            for key, parent, root, name in database.execute("SELECT id, parent, root, name FROM key_entries"):
                names[key] = (parent, root, name)

            def path(key):
                parent, root, name = names[key]
                return (path(parent) if parent in names else str(root)) + "\\" + name

            # A hive's own row (its name empty) is the store's, not a key anyone made.
            rows += ["key " + path(key) for key in names if names[key][2] != ""]
            for key, name, kind, data in database.execute("SELECT key, name, type, data FROM value_entries"):
                rows.append(f"value {path(key)}\\{name} {kind} {bytes(data).hex()}")
            database.close()
        return sorted(rows)

    def snapshot(self, contents=False):
        """Every path with its mode (and a file's size, or with contents its digest), and the
        registry rows. The registry stores' own files (the machine's under "var") are left out;
        nothing else is (the installer keeps no log of its own)."""
        entries = []
        store = os.path.join(self.data, "tarvish")
        for folder, folders, files in os.walk(self.root):
            folders[:] = sorted(f for f in folders if os.path.join(folder, f) != store and
                                os.path.join(folder, f) != os.path.join(self.system, "var"))
            for name in folders + sorted(files):
                full = os.path.join(folder, name)
                if full.startswith(os.path.join(self.root, "installers")):
                    continue
                info = os.lstat(full)
                size = info.st_size if os.path.isfile(full) else 0
                if contents and os.path.isfile(full) and not os.path.islink(full):
                    with open(full, "rb") as handle:
                        size = hashlib.sha256(handle.read()).hexdigest()[:16]
                entries.append(f"{os.path.relpath(full, self.root)} {oct(info.st_mode)} {size}")
        return entries + self.registry()


def build(machine, product, name="Setup", checked=False, tools=TOOLS):
    """The product's installer; a crafted product's manifest is not checked by the builder (the
    installer's own refusals are under test), the sample's is. The tools' folder sits beside the
    installer project that goes into the installer."""
    folder = os.path.join(machine.root, "installers")
    os.makedirs(folder, exist_ok=True)
    executable = os.path.join(folder, name)
    subprocess.run([sys.executable, os.path.join(tools, "make_product.py"), "--engine", ENGINE, "-o",
                    executable, product] + ([] if checked else ["--no-check"]), check=True)
    return executable


def product_with(root, manifest, files=None, tag="SampleNotes"):
    """A product folder with the manifest and payload files given."""
    scratch = os.path.join(root, "installers")
    os.makedirs(scratch, exist_ok=True)
    folder = tempfile.mkdtemp(dir=scratch)
    os.makedirs(os.path.join(folder, "payload"))
    with open(os.path.join(folder, "product.txt"), "w") as handle:
        handle.write(f"title\tSample Notes\ntag\t{tag}\nproduct\t{tag}\n")
    with open(os.path.join(folder, "payload", "manifest.txt"), "wb" if isinstance(manifest, bytes) else "w") as handle:
        handle.write(manifest)
    for name, text in (files or {"docs/readme.txt": "read me\n"}).items():
        path = os.path.join(folder, "payload", name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w") as handle:
            handle.write(text)
    return folder


def adopt_orphans():
    """Makes this process the reaper of its descendants' orphans: a process that an installer
    leaves behind (still running, or ended but never waited for) becomes a child of this one."""
    libc = ctypes.CDLL(None, use_errno=True)
    return libc.prctl(36, 1, 0, 0, 0) == 0  # PR_SET_CHILD_SUBREAPER


def orphans():
    """The names of the children of this process that it did not start (see adopt_orphans), each
    waited for; subprocess.run has waited for every child it started."""
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat") as handle:
                parent = int(handle.read().rsplit(")", 1)[1].split()[1])
            with open(f"/proc/{pid}/comm") as handle:
                name = handle.read().strip()
        except (OSError, ValueError, IndexError):
            continue
        if parent == os.getpid():
            found.append(name)
            try:
                os.waitpid(int(pid), 0)
            except ChildProcessError:
                pass
    return found


def same(machine, before, message, contents=False):
    after = machine.snapshot(contents)
    gone = [entry for entry in before if entry not in after]
    added = [entry for entry in after if entry not in before]
    check(not gone and not added, f"{message} (gone: {gone}, added: {added})")


def lines(text):
    return text.splitlines()


def worker_command(installer, location, *options):
    return [installer, "doinstall", "-path", location, "-record", location + "/.setup.txt"] + list(options)


RECORD = """folder	{m}/programs
folder	{m}/programs/Sample Notes
folder	{m}/programs/Sample Notes/docs
file	{m}/programs/Sample Notes/docs/readme.txt
file	{m}/programs/Sample Notes/docs/guide.txt
folder	{m}/programs/Sample Notes/bin
executable	{m}/programs/Sample Notes/bin/sample-notes
folder	{m}/programs/Sample Notes/data
file	{m}/programs/Sample Notes/data/settings.txt
registry key	HKEY_CURRENT_USER\\Software
registry key	HKEY_CURRENT_USER\\Software\\SampleNotes
registry value	HKEY_CURRENT_USER\\Software\\SampleNotes\\Version
registry value	HKEY_CURRENT_USER\\Software\\SampleNotes\\Notes
registry value	HKEY_CURRENT_USER\\Software\\SampleNotes\\Launches
registry key	HKEY_CURRENT_USER\\Software\\Microsoft
registry key	HKEY_CURRENT_USER\\Software\\Microsoft\\Windows
registry key	HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion
registry key	HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall
registry key	HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\SampleNotes
shortcut	Desktop/Sample Notes	false
shortcut	Programs/Sample Notes	false
shortcut	Programs/Sample Notes/Sample Notes	false
uninstaller	{m}/programs/Sample Notes/.setup.exe
"""


def case_faceless(root):
    machine = Machine(root)
    check(adopt_orphans(), "this process takes the orphans of its descendants")
    installer = build(machine, SAMPLE, checked=True)
    before = machine.snapshot()
    location = os.path.join(root, "programs", "Sample Notes")
    log = os.path.join(root, "installers", "install.log")
    options = ["-ui", "install", "-location", location, "-desktopshortcut", "-startmenu", "-log", log]

    result = machine.run([installer] + options)
    check(result.returncode == 0, f"install exits 0, not {result.returncode}: {result.stderr}")
    # The worker writes its last changes after its last line: the installer quits only once it
    # has ended, and leaves no process behind.
    check(orphans() == [], "the installer waited for its worker")
    check(lines(result.stdout) == ["Entering phase - Install", "Installation succeeded."],
          f"install output: {result.stdout!r}")
    with open(os.path.join(location, ".setup.txt")) as handle:
        record = handle.read()
    expected = "".join(line + "\t\n" if line.count("\t") == 1 else line + "\n"
                       for line in RECORD.format(m=root).splitlines())
    check(record == expected, f"record:\n{record}")
    with open(os.path.join(location, "data", "settings.txt")) as handle:
        check("sort = newest first" in handle.read(), "the patch item applied to its base")
    check(os.stat(os.path.join(location, "bin", "sample-notes")).st_mode & 0o111 == 0o111,
          "the executable item is executable")
    with open(os.path.join(machine.home, "Desktop", "Sample Notes.desktop")) as handle:
        check(f'Exec="{location}/bin/sample-notes"' in handle.read(), "the desktop shortcut")
    rows = machine.registry()
    user = "value 2147483649\\\\Software\\SampleNotes\\"
    check(user + "Version 1 " + "1.0".encode("utf-16-le").hex() + "0000" in rows, f"the registry value: {rows}")
    check(user + "Launches 4 00000000" in rows, "the number value as a DWORD")
    with open(log) as handle:
        logged = handle.read()
    check("] : Extracting file '" + location + "/docs/readme.txt'\n" in logged and
          all(line.startswith("[ ") and "] : " in line for line in lines(logged)), "the log file's lines")

    # A second install first uninstalls what the record lists.
    result = machine.run([installer] + options)
    check(lines(result.stdout) == ["Entering phase - Uninstall", "Entering phase - Install",
                                   "Installation succeeded."], f"reinstall output: {result.stdout!r}")
    with open(os.path.join(location, ".setup.txt")) as handle:
        check(handle.read() == record, "the reinstall's record is a fresh install's")

    result = machine.run([os.path.join(location, ".setup.exe"), "-ui"])
    check(result.returncode == 0, f"uninstall exits 0: {result.stderr}")
    check(orphans() == [], "the uninstaller waited for its worker")
    check(lines(result.stdout)[0] == "Entering phase - Uninstall" and
          lines(result.stdout)[-1] == "Successfully uninstalled.", f"uninstall output: {result.stdout!r}")
    same(machine, before, "nothing left after install and uninstall")

    # The uninstaller of a folder without a record.
    os.makedirs(location)
    shutil.copy(installer, os.path.join(location, ".setup.exe"))
    result = machine.run([os.path.join(location, ".setup.exe"), "-ui"])
    check(result.returncode == 1 and lines(result.stderr)[:2] == ["Not a valid install of Tarvish.",
                                                                   location + "/.setup.txt"],
          f"not a valid install: {result.returncode} {result.stderr!r}")
    shutil.rmtree(os.path.join(root, "programs"))

    # For all users: the default location under the system root, the machine's keys and the
    # all-users menu (the system root is writable here, so no elevation is asked for).
    result = machine.run([installer, "-ui", "install", "-allusers", "-startmenu", "-log", log])
    everyone = os.path.join(machine.system, "opt", "Daskel", "Sample Notes")
    check(result.returncode == 0 and os.path.exists(os.path.join(everyone, "bin", "sample-notes")),
          f"all-users install: {result.stdout!r} {result.stderr!r}")
    check(os.path.exists(os.path.join(machine.system, "usr", "share", "applications", "Sample Notes",
                                      "Sample Notes.desktop")), "the all-users menu entry")
    check(any(row.startswith("value 2147483650\\\\Software\\SampleNotes\\Version") for row in machine.registry()),
          "the value under HKEY_LOCAL_MACHINE")
    result = machine.run([os.path.join(everyone, ".setup.exe"), "-ui"])
    check(result.returncode == 0, f"all-users uninstall: {result.stdout!r}")
    same(machine, before, "nothing left after the all-users install and uninstall")

    result = machine.run([installer, "-ui", "install", "stray"])
    check(result.returncode == 1 and lines(result.stderr)[0] == "Unexpected word 'stray'." and
          lines(result.stderr)[1].startswith("Usage: "), f"usage: {result.stderr!r}")


def case_worker(root):
    machine = Machine(root)
    installer = build(machine, SAMPLE)
    before = machine.snapshot()
    location = os.path.join(root, "programs", "Sample Notes")
    result = machine.run(worker_command(installer, location, "-enable-desktopshortcut", "-disable-startmenu"))
    output = lines(result.stdout)
    check(result.returncode == 0, f"worker exits 0: {result.stderr}")
    check(output[0] == "phase\tInstall" and output[1] == "progress\t0\tCreating installation folder." and
          output[-1] == "done", f"protocol: {output}")
    check(f"progress\t100\tInstalling uninstaller to '{location}/.setup.exe'" in output, "the last item at 100")
    check(any(line.startswith("progress\t") and "\\\\Software\\\\SampleNotes" in line for line in output),
          "backslashes written twice")
    check(os.path.exists(os.path.join(machine.home, "Desktop", "Sample Notes.desktop")) and
          not os.path.exists(os.path.join(machine.data, "applications", "Sample Notes")),
          "the shortcut options")
    result = machine.run([installer, "douninstall", "-path", location, "-record", location + "/.setup.txt"])
    check(lines(result.stdout)[0] == "phase\tUninstall" and lines(result.stdout)[-1] == "done",
          f"uninstall protocol: {result.stdout!r}")
    removed = [line.split("\t", 2)[2] for line in lines(result.stdout) if line.startswith("progress\t")]
    check(f"Removing file at '{location}/bin/sample-notes'" in removed and
          f"Removing file at '{location}/docs/readme.txt'" in removed, f"uninstall messages: {removed}")
    same(machine, before, "nothing left after the worker's uninstall")

    # "cancel" before the first item: the cleanup removes what the record lists, then "done".
    process = subprocess.Popen(worker_command(installer, location), env=machine.environment, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, text=True)
    out, _ = process.communicate("cancel\n", timeout=120)
    check(process.returncode == 0, f"a cancelled worker exits 0, not {process.returncode}")
    check("phase\tCleanup" in lines(out) and lines(out)[-1] == "done", f"cancel protocol: {out!r}")
    same(machine, before, "nothing left after a cancel")

    # "cancel" during the extraction: the worker stops before its next item, and the cleanup
    # removes everything recorded so far.
    files = {f"docs/part{i:03}.txt": f"part {i}\n" for i in range(400)}
    many = build(machine, product_with(root, "".join(f"file\t[[installFolder]]/{name}\t{name}\n" for name in files), files),
                 name="Many")
    before = machine.snapshot()
    process = subprocess.Popen(worker_command(many, location), env=machine.environment, stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, text=True)
    for _ in range(4):
        process.stdout.readline()
    process.stdin.write("cancel\n")
    process.stdin.flush()
    out, _ = process.communicate(timeout=120)
    extracted = [line for line in lines(out) if line.startswith("progress\t") and "Extracting file" in line]
    check(process.returncode == 0 and "phase\tCleanup" in lines(out) and lines(out)[-1] == "done" and
          len(extracted) < 300, f"a cancel during the extraction: {process.returncode} {lines(out)[-3:]}")
    same(machine, before, "nothing left after a cancel during the extraction")

    # A worker started ahead of its words ("-await", as the faceless install starts it): with its
    # input closed it ends having done nothing; given its words as one line (a quoted path with
    # a blank) it installs as the worker given them as arguments, protocol and record alike.
    result = subprocess.run([installer, "doinstall", "-await"], env=machine.environment, input="",
                            capture_output=True, text=True, timeout=120, cwd=machine.root)
    check(result.returncode == 0 and result.stdout == "" and result.stderr == "",
          f"an awaiting worker without words: {result.returncode} {result.stdout!r} {result.stderr!r}")
    same(machine, before, "nothing done by an awaiting worker without words")
    words = worker_command(installer, location, "-enable-desktopshortcut", "-disable-startmenu")
    told = " ".join(f'"{word}"' if " " in word else word for word in words[1:])
    expected = [machine.run(words).stdout, open(os.path.join(location, ".setup.txt")).read()]
    machine.run([installer, "douninstall", "-path", location, "-record", location + "/.setup.txt"])
    result = subprocess.run([installer, "doinstall", "-await"], env=machine.environment, input=told + "\n",
                            capture_output=True, text=True, timeout=120, cwd=machine.root)
    check(result.returncode == 0 and [result.stdout, open(os.path.join(location, ".setup.txt")).read()] == expected,
          f"an awaiting worker given its words: {result.returncode} {lines(result.stdout)[:3]} {result.stderr!r}")
    machine.run([installer, "douninstall", "-path", location, "-record", location + "/.setup.txt"])
    same(machine, before, "nothing left after the awaiting worker's install and its uninstall")

    for words, error in (([installer, "doinstall", "-path", location], "Invocation error (expected option not present)"),
                         ([installer, "doinstall", "-path", "-record", "x"], "Invocation error (no parameter for option).")):
        result = machine.run(words)
        check(result.returncode == 1 and error in result.stderr, f"{words[2:]}: {result.stderr!r}")
    # A location given but refused by the path rules: what is wrong with it, on the protocol
    # (its backslashes doubled there), and nothing written.
    for path, rule in ((root + "/programs/Sample\\Notes", "it holds a backslash"),
                       (root + "/programs/aux/Sample Notes", "'aux' is a reserved device name"),
                       ("programs/Sample Notes", "it is not an absolute path"),
                       ("/../Sample Notes", "it leaves the root folder")):
        result = machine.run(worker_command(installer, path))
        told = f"The location '{path}' is not allowed: {rule}.".replace("\\", "\\\\")
        check(result.returncode == 1 and lines(result.stdout) == ["error\t" + told] and result.stderr == "",
              f"the location {path!r}: {result.returncode} {result.stdout!r} {result.stderr!r}")
        same(machine, before, f"nothing written for the location {path!r}")

    # A folder the user put a file into survives the uninstall (with the folders holding it);
    # everything else goes.
    result = machine.run(worker_command(installer, location, "-enable-desktopshortcut", "-enable-startmenu"))
    mine = os.path.join(location, "docs", "mine.txt")
    with open(mine, "w") as handle:
        handle.write("the user's own\n")
    result = machine.run([installer, "douninstall", "-path", location, "-record", location + "/.setup.txt"])
    check(result.returncode == 0 and lines(result.stdout)[-1] == "done", f"uninstall: {result.stdout!r}")
    check(sorted(os.listdir(location)) == ["docs"] and os.listdir(os.path.join(location, "docs")) == ["mine.txt"],
          f"the user's folder survives: {sorted(os.listdir(location))}")
    os.remove(mine)
    for folder in (os.path.join(location, "docs"), location, os.path.dirname(location)):
        os.rmdir(folder)
    same(machine, before, "nothing else left beside the user's folder")


def case_extraction(root):
    """Many items in the manifest's own order (not the archive's): the worker's protocol lines
    and the record, byte for byte as the weights and the item types make them, and every file
    whole (small ones and ones of several 64 KiB chunks);
    then the same payload with one item's CRC damaged midway: the error names that item, the
    cleanup leaves nothing."""
    machine = Machine(root)
    before = machine.snapshot()
    location = os.path.join(root, "programs", "Sample Notes")
    generator = random.Random(33)
    files = {}
    for i in range(120):
        size = 150000 + i if i % 17 == 5 else 400 + 31 * i
        text = "".join(f"line {n} of item {i}: {generator.random()}\n" for n in range(size // 16 + 1))[:size]
        files[f"part{i % 5}/sub{i % 3}/file{i:03}.txt"] = text
    order = sorted(files, key=lambda name: (int(name[-7:-4]) * 37) % len(files))
    manifest = "folder\t[[installFolder]]/empty/inner\n"
    manifest += "".join(f"file\t[[installFolder]]/{name}\t{name}\n" for name in order)
    product = product_with(root, manifest, files)
    installer = build(machine, product, name="Many")

    result = machine.run(worker_command(installer, location))
    check(result.returncode == 0, f"worker exits 0: {result.stderr}")
    weights = [100] + [len(files[name]) for name in order]
    total, running = sum(weights), 0
    expected = ["phase\tInstall", "progress\t0\tCreating installation folder."]
    record = [f"folder\t{root}/programs\t", f"folder\t{location}\t"]
    made = {location}
    items = [("folder", f"{location}/empty/inner")] + [("file", f"{location}/{name}") for name in order]
    for (kind, path), weight in zip(items, weights):
        running += weight
        percent = running * 100 // total
        if kind == "folder":
            expected.append(f"progress\t{percent}\tCreating folder '{path}'")
            levels = [path]
        else:
            expected.append(f"progress\t{percent}\tExtracting file '{path}'")
            levels = [os.path.dirname(path)]
        while os.path.dirname(levels[0]) not in made:
            levels.insert(0, os.path.dirname(levels[0]))
        for level in levels:
            if level not in made:
                record.append(f"folder\t{level}\t")
                made.add(level)
        if kind == "file":
            record.append(f"file\t{path}\t")
    expected.append("done")
    check(lines(result.stdout) == expected,
          f"protocol lines: {[line for line in lines(result.stdout) if line not in expected][:3]} "
          f"missing {[line for line in expected if line not in lines(result.stdout)][:3]}")
    with open(os.path.join(location, ".setup.txt"), newline="") as handle:
        written = handle.read()
    check(written == "".join(line + "\n" for line in record), f"the record: {written[:300]!r}")
    for name, text in files.items():
        with open(os.path.join(location, name), newline="") as handle:
            if handle.read() != text:
                check(False, f"{name} whole")
                break
    result = machine.run([installer, "douninstall", "-path", location, "-record", location + "/.setup.txt"])
    check(result.returncode == 0, f"uninstall: {result.stdout!r}")
    same(machine, before, "nothing left after the uninstall")

    # One item's CRC damaged, two thirds of the way through the manifest.
    damaged_item = order[80]
    broken = damaged(machine, product, "Broken", "crc", damaged_item)
    result = machine.run(worker_command(broken, location))
    out = lines(result.stdout)
    check(result.returncode == 1 and "phase\tCleanup" in out and
          any(line.startswith("error\tInternal error (couldn't extract payload item to file):") and damaged_item in line
              for line in out), f"the damaged item: {result.returncode} {out[-3:]}")
    check(f"progress\t{expected[2 + 81].split(chr(9))[1]}\tExtracting file '{location}/{damaged_item}'" in out and
          not any(order[81] in line for line in out), "the worker stopped at the damaged item")
    same(machine, before, "nothing left after the damaged item")


def case_manifest(root):
    machine = Machine(root)
    before = machine.snapshot()
    location = os.path.join(root, "programs", "Sample Notes")
    for manifest, error in (
            ("folder\t[[installFolder]]/docs\ngadget\t[[installFolder]]/x\n",
             "Internal error (illegal manifest item type found)."),
            ("folder\t[[installFolder]]/docs\nfile\t[[installFolder]]/docs/a.txt\tnosuch.txt\n",
             "Internal error (couldn't get payload item description): no item 'nosuch.txt' in the payload."),
    ):
        installer = build(machine, product_with(root, manifest))
        result = machine.run(worker_command(installer, location))
        check(result.returncode == 1 and f"error\t{error}" in lines(result.stdout),
              f"{manifest!r}: {result.returncode} {result.stdout!r}")
        same(machine, before, f"nothing left after {manifest!r}")

    # A script execution error: "Internal error.", and what was done stays (on record) until the
    # uninstaller removes it.
    installer = build(machine, product_with(root, "folder\t[[installFolder]]/docs\nregistry value\t"
                                            "HKCU\\Software/SampleNotes//Count\tmany\tnumber\n"))
    result = machine.run(worker_command(installer, location))
    output = lines(result.stdout)
    check(result.returncode == 1 and output[-1] == "error\tInternal error." and "phase\tCleanup" not in output and
          os.path.isdir(os.path.join(location, "docs")), f"a script execution error: {result.returncode} {output}")
    result = machine.run([installer, "douninstall", "-path", location, "-record", location + "/.setup.txt"])
    check(result.returncode == 0 and lines(result.stdout)[-1] == "done", f"its uninstall: {result.stdout!r}")
    same(machine, before, "nothing left after the uninstall of a stopped install")

    # A shortcut in menu folders of its own: the folders made for it are recorded (parents
    # first, before the shortcut) and removed with it.
    installer = build(machine, product_with(root, "file\t[[installFolder]]/docs/a.txt\tdocs/readme.txt\n"
                                            "shortcut\tPrograms/Vendor/Tools/App\t[[installFolder]]/docs/a.txt\n"))
    result = machine.run(worker_command(installer, location, "-enable-startmenu"))
    with open(os.path.join(location, ".setup.txt")) as handle:
        shortcuts = [line for line in lines(handle.read()) if line.startswith("shortcut")]
    check(result.returncode == 0 and shortcuts == ["shortcut\tPrograms/Vendor\tfalse", "shortcut\tPrograms/Vendor/Tools\tfalse",
                                                   "shortcut\tPrograms/Vendor/Tools/App\tfalse"],
          f"the shortcut's folders on record: {result.stdout!r} {shortcuts}")
    result = machine.run([installer, "douninstall", "-path", location, "-record", location + "/.setup.txt"])
    same(machine, before, "nothing left after a shortcut in folders of its own")

    # An item that fails midway: what was done is undone.
    installer = build(machine, product_with(root, "folder\t[[installFolder]]/docs\nfile\t[[installFolder]]/docs/a.txt\t"
                                            "docs/readme.txt\nrename\t[[installFolder]]/b.txt\t[[installFolder]]/nosuch.txt\n"))
    result = machine.run(worker_command(installer, location))
    output = lines(result.stdout)
    check(result.returncode == 1 and "error\tUnable to move components to final location." in output and
          "phase\tCleanup" in output, f"a failing rename: {output}")
    same(machine, before, "nothing left after a failed install")


def case_hostile(root):
    machine = Machine(root)
    victim = os.path.join(root, "victim.txt")
    with open(victim, "w") as handle:
        handle.write("keep me\n")
    before = machine.snapshot()
    location = os.path.join(root, "programs", "Sample Notes")
    illegal = "Internal error (illegal manifest item type found)."

    def refused(output):
        """A refused manifest's one error line: the line's number and what it names, or an unknown type."""
        return len(output) == 2 and output[0] == "phase\tInstall" and \
            (output[1].startswith("error\tThe manifest's line ") or output[1] == "error\t" + illegal)
    for line in ("file\t[[installFolder]]/../escape.txt\tdocs/readme.txt",
                 f"file\t{root}/elsewhere.txt\tdocs/readme.txt",
                 "folder\t[[installFolder]]/../../away",
                 "executable\t[[installFolder]]/bin/../../../tool\tdocs/readme.txt",
                 "uninstaller\t[[installFolder]]/../setup.exe",
                 "registry value\tHKCU\\Software/Other//Evil\t1\tstring",
                 "registry key\tHKLM\\Software/Classes/evil\tx\tstring",
                 "registry value\tHKEY_USERS\\Software/SampleNotes//Evil\t1\tstring",
                 f"rename\t[[installFolder]]/stolen.txt\t{victim}",
                 f"rename\t{root}/moved.txt\t[[installFolder]]/docs/readme.txt",
                 "shortcut\tDesktop/../../evil\t/bin/sh",
                 "shortcut\tElsewhere/evil\t/bin/sh"):
        installer = build(machine, product_with(root, "folder\t[[installFolder]]/docs\n" + line + "\n"))
        result = machine.run(worker_command(installer, location, "-enable-desktopshortcut"))
        check(result.returncode == 1 and refused(lines(result.stdout)) and "line 2 names a" in result.stdout,
              f"{line!r}: {result.returncode} {result.stdout!r}")
        same(machine, before, f"nothing touched by {line!r}")

    # The fuzz targets' refused seeds, through the real worker: each manifest and each planted
    # record is refused with the exact line, and nothing is written or deleted. The seeds name
    # the fuzzers' install folder, which becomes this machine's.
    corpora = os.path.join(os.path.dirname(TOOLS), "installer", "tests", "fuzz")

    def localised(path):
        with open(path, "rb") as handle:
            text = handle.read()
        seed_folder = b"/fuzz-machine/programs/Sample Notes"
        text = text.replace(seed_folder, location.encode()).replace(seed_folder.upper(), location.upper().encode())
        return text.replace(b"/fuzz-machine", root.encode())

    for name in sorted(os.listdir(os.path.join(corpora, "manifest_corpus"))):
        if not name.startswith("refused-"):
            continue
        installer = build(machine, product_with(root, localised(os.path.join(corpora, "manifest_corpus", name))))
        result = machine.run(worker_command(installer, location, "-enable-desktopshortcut", "-enable-startmenu"))
        check(result.returncode == 1 and refused(lines(result.stdout)),
              f"manifest seed {name}: {result.returncode} {result.stdout!r}")
        same(machine, before, f"nothing touched by manifest seed {name}")
    installer = build(machine, SAMPLE)
    for name in sorted(os.listdir(os.path.join(corpora, "record_corpus"))):
        if not name.startswith("refused-"):
            continue
        record = localised(os.path.join(corpora, "record_corpus", name))
        os.makedirs(os.path.join(location, "docs"))
        with open(os.path.join(location, "docs", "readme.txt"), "w") as handle:
            handle.write("installed\n")
        with open(os.path.join(location, ".setup.txt"), "wb") as handle:
            handle.write(record)
        planted = machine.snapshot()
        for role in ("douninstall", "doinstall"):
            result = machine.run([installer, role, "-path", location, "-record", location + "/.setup.txt"])
            check(result.returncode == 1 and
                  lines(result.stdout) == ["phase\tUninstall", "error\tInternal error (couldn't read install record)"],
                  f"record seed {name} ({role}): {result.returncode} {result.stdout!r}")
            same(machine, planted, f"nothing touched by record seed {name} ({role})")
        shutil.rmtree(os.path.join(root, "programs"))

    # A planted record naming a file outside the install folder is refused as a whole.
    installer = build(machine, SAMPLE)
    os.makedirs(location)
    with open(os.path.join(location, ".setup.txt"), "w") as handle:
        handle.write(f"file\t{location}/docs/readme.txt\t\nfile\t{victim}\t\nfolder\t{root}\t\n")
    result = machine.run(worker_command(installer, location))
    check(result.returncode == 1 and "error\tInternal error (couldn't read install record)" in lines(result.stdout),
          f"planted record: {result.stdout!r}")
    check(os.path.exists(victim), "the planted record deleted nothing")
    result = machine.run([installer, "douninstall", "-path", location, "-record", location + "/.setup.txt"])
    check(result.returncode == 1 and os.path.exists(victim), "the uninstall worker refuses it too")
    shutil.rmtree(os.path.join(root, "programs"))

    # A location with a quote or a control character never reaches a command line.
    result = machine.run(worker_command(installer, location + '"; touch ' + root + "/owned"))
    check(result.returncode == 1 and not os.path.exists(root + "/owned"), "a quote in the location")

    # A payload entry named with "..": written where the manifest says, nowhere else.
    product = product_with(root, "file\t[[installFolder]]/evil.txt\t../evil.txt\n")
    archive = os.path.join(root, "installers", "payload.zip")
    with zipfile.ZipFile(archive, "w") as payload:
        payload.writestr("manifest.txt", "file\t[[installFolder]]/evil.txt\t../evil.txt\n")
        payload.writestr("../evil.txt", "evil\n")
    installer = build(machine, product, "Dotted")
    subprocess.run(["objcopy", "--remove-section", ".payload", installer], check=True)
    subprocess.run([sys.executable, os.path.join(TOOLS, "make_installer.py"), "executable", "-o", installer + "2",
                    "--engine", installer, "--payload-zip", archive], check=True)
    result = machine.run(worker_command(installer + "2", location))
    check(not os.path.exists(os.path.join(root, "programs", "evil.txt")) and
          not os.path.exists(os.path.join(root, "evil.txt")), f"a dotted entry stays inside: {result.stdout!r}")
    if result.returncode == 0:
        machine.run([installer + "2", "douninstall", "-path", location, "-record", location + "/.setup.txt"])
    same(machine, before, "nothing left by the dotted entry")


def outside_state(root, paths):
    """The content (or absence) of each path outside the install folder."""
    state = {}
    for path in paths:
        if os.path.isdir(path):
            state[path] = sorted((folder, sorted(files)) for folder, _, files in os.walk(path))
        elif os.path.lexists(path):
            with open(path) as handle:
                state[path] = handle.read()
        else:
            state[path] = None
    return state


def case_links(root):
    machine = Machine(root)
    installer = build(machine, SAMPLE)
    location = os.path.join(root, "programs", "Sample Notes")
    victim = os.path.join(root, "victim.txt")
    outside = os.path.join(root, "outside")
    os.makedirs(os.path.join(outside, "sub"))
    with open(victim, "w") as handle:
        handle.write("keep me\n")
    # What the install and its cleanup would write or delete through a folder link.
    for name in ("readme.txt", "guide.txt"):
        with open(os.path.join(outside, name), "w") as handle:
            handle.write("keep me too\n")
    watched = [victim, outside, os.path.join(root, "made-outside"), os.path.join(root, "record-outside")]
    before = outside_state(root, watched)

    # Links at the places of files, of the uninstaller and of the desktop shortcut: each write
    # replaces the link and never reaches the victim.
    os.makedirs(os.path.join(location, "docs"))
    os.makedirs(os.path.join(location, "bin"))
    desktop_entry = os.path.join(machine.home, "Desktop", "Sample Notes.desktop")
    for place in ("docs/readme.txt", "bin/sample-notes", ".setup.exe"):
        os.symlink(victim, os.path.join(location, place))
    os.symlink(victim, desktop_entry)
    result = machine.run(worker_command(installer, location, "-enable-desktopshortcut"))
    check(result.returncode == 0 and lines(result.stdout)[-1] == "done", f"links at file places: {result.stdout!r}")
    for path in [os.path.join(location, place) for place in ("docs/readme.txt", "bin/sample-notes", ".setup.exe")] + \
            [desktop_entry]:
        check(not os.path.islink(path) and os.path.isfile(path), f"{path} is a file of its own")
    check(outside_state(root, watched) == before, "nothing outside written by the install")
    result = machine.run([installer, "douninstall", "-path", location, "-record", location + "/.setup.txt"])
    check(result.returncode == 0 and outside_state(root, watched) == before and
          not os.path.exists(os.path.join(location, "docs", "readme.txt")) and not os.path.exists(desktop_entry),
          f"the uninstall deletes only its own files: {result.stdout!r}")
    # The folders that were there before stay.
    shutil.rmtree(location)

    # Links planted again and again at the places of the executable and the uninstaller while
    # the worker runs: the mode is set without following a link, so the victim keeps its mode
    # whenever the link wins the race against the extraction.
    os.chmod(victim, 0o644)
    os.makedirs(os.path.join(location, "bin"))
    stop = threading.Event()

    def plant():
        while not stop.is_set():
            for place in ("bin/sample-notes", ".setup.exe"):
                planted = os.path.join(location, place + ".planted")
                try:
                    os.symlink(victim, planted)
                    os.replace(planted, os.path.join(location, place))
                except OSError:
                    pass
    planter = threading.Thread(target=plant)
    planter.start()
    try:
        for _ in range(3):
            result = machine.run(worker_command(installer, location))
    finally:
        stop.set()
        planter.join()
    check(os.stat(victim).st_mode & 0o777 == 0o644 and outside_state(root, watched) == before,
          f"no mode set through a link at the executable's place: {result.stdout!r}")
    machine.run([installer, "douninstall", "-path", location, "-record", location + "/.setup.txt"])
    shutil.rmtree(location)

    # A link in place of a folder (to a folder outside, or dangling), or in place of the record:
    # the write through it is refused with the item's error, and nothing outside is written.
    for place, target, error in (
            ("docs", outside, "Internal error (couldn't extract payload item to file)."),
            ("docs", os.path.join(outside, "sub"), "Internal error (couldn't extract payload item to file)."),
            ("data", os.path.join(root, "made-outside"), f"Unable to create required folder at '{location}/data'."),
            (".setup.txt", os.path.join(root, "record-outside"), "Internal error (couldn't create install record).")):
        os.makedirs(location)
        os.symlink(target, os.path.join(location, place))
        if place == "data":
            os.makedirs(os.path.join(location, "bin"))
        result = machine.run(worker_command(installer, location))
        check(result.returncode == 1 and any(line.startswith(f"error\t{error[:-1]}") for line in lines(result.stdout)),
              f"a link at {place}: {result.stdout!r}")
        check(outside_state(root, watched) == before, f"nothing outside written through a link at {place}")
        shutil.rmtree(location)

    # An all-users install folder, or a level of it below the system root, that another user
    # owns is refused before anything is written.
    if os.geteuid() != 0:
        print("skipped: the foreign-owned folders need root")
        return
    shutil.rmtree(os.path.join(root, "programs"))
    opt = os.path.join(machine.system, "opt")
    for owned, install in ((os.path.join(opt, "Daskel", "Sample Notes"), os.path.join(opt, "Daskel", "Sample Notes")),
                           (os.path.join(opt, "Daskel"), os.path.join(opt, "Daskel", "Sample Notes"))):
        os.makedirs(owned)
        os.chown(owned, 12345, 12345)
        snapshot = machine.snapshot()
        result = machine.run(worker_command(installer, install, "-enable-allusers", "-enable-desktopshortcut"))
        check(result.returncode == 1 and
              lines(result.stdout) == [f"error\tUnable to install into '{owned}': it belongs to another user."],
              f"a folder owned by another user: {result.stdout!r}")
        same(machine, snapshot, f"nothing written into {owned}")
        shutil.rmtree(opt)
    # A folder inside the install folder that another user owns is refused too, before the
    # install writes anything: one a folder item names, and one holding a file item.
    install = os.path.join(opt, "Daskel", "Sample Notes")
    for level in ("data", "docs"):
        owned = os.path.join(install, level)
        os.makedirs(owned)
        os.chown(owned, 12345, 12345)
        snapshot = machine.snapshot()
        result = machine.run(worker_command(installer, install, "-enable-allusers"))
        check(result.returncode == 1 and
              f"error\tUnable to install into '{owned}': it belongs to another user." in lines(result.stdout) and
              not os.path.exists(os.path.join(install, ".setup.txt")),
              f"a folder inside the install folder owned by another user: {result.stdout!r}")
        same(machine, snapshot, f"nothing written into {owned}")
        shutil.rmtree(opt)
    # The same folders owned by the worker's user are installed into.
    os.makedirs(os.path.join(opt, "Daskel"))
    result = machine.run(worker_command(installer, os.path.join(opt, "Daskel", "Sample Notes"), "-enable-allusers"))
    check(result.returncode == 0, f"an all-users folder of the worker's own: {result.stdout!r}")


def unreachable_level(path):
    """The first folder above the path that other users cannot pass through, or None."""
    folder = os.path.dirname(path)
    while True:
        if not os.stat(folder).st_mode & 0o001:
            return folder
        if folder == os.path.dirname(folder):
            return None
        folder = os.path.dirname(folder)


def libraries_for_others(executable, folder):
    """Copies the libraries of the build that the executable loads (those outside the system's
    folders, such as an engine built as shared libraries) into the folder, which another user
    can read even when the checkout lies in a folder only its owner may enter."""
    listed = subprocess.run(["ldd", executable], capture_output=True, text=True).stdout
    os.makedirs(folder, exist_ok=True)
    for line in listed.splitlines():
        parts = line.split()
        if len(parts) >= 3 and parts[1] == "=>" and parts[2].startswith("/") and \
                not parts[2].startswith(("/lib/", "/lib64/", "/usr/")):
            shutil.copy(parts[2], os.path.join(folder, os.path.basename(parts[2])))
    os.chmod(folder, 0o755)
    return folder


def case_rights(root):
    """An existing install holding a file the user cannot delete needs administrator rights to
    be installed over or uninstalled, even in a folder the user can write: the worker is started
    elevated, which fails here (no authorisation tool), and nothing is touched. The other user
    runs copies of everything it needs from the machine's folder (the build's own libraries
    included)."""
    if os.geteuid() != 0:
        print("skipped: a file the user cannot delete needs another user than root")
        return
    level = unreachable_level(root)
    if level is not None:
        print(f"skipped: another user cannot reach the test's machine folder {root} ({level} is closed to it)")
        return
    machine = Machine(root)
    installer = build(machine, SAMPLE)
    location = os.path.join(root, "programs", "Sample Notes")
    log = os.path.join(root, "installers", "install.log")
    result = machine.run([installer, "-ui", "install", "-location", location, "-log", log])
    check(result.returncode == 0, f"the install: {result.stdout!r}")
    # Everything but the installed program's folder now belongs to another user.
    user = 54321
    kept = os.path.join(location, "bin")
    os.chmod(root, 0o755)
    for folder, folders, files in os.walk(root):
        if folder.startswith(kept):
            continue
        for name in folders + files + ([""] if folder == root else []):
            if os.path.join(folder, name) != kept:
                os.lchown(os.path.join(folder, name), user, user)
    # The libraries go beside the installers (which the snapshot leaves out).
    machine.environment["LD_LIBRARY_PATH"] = libraries_for_others(installer, os.path.join(root, "installers", "libraries"))
    snapshot = machine.snapshot()
    as_user = ["setpriv", f"--reuid={user}", f"--regid={user}", "--clear-groups", "--"]
    tool = "" if os.path.exists("/usr/bin/pkexec") else ": pkexec is not installed"
    for command, text in (([installer, "-ui", "install", "-location", location, "-log", log],
                           f"Installation failed - Could not launch installer slave{tool}."),
                          ([os.path.join(location, ".setup.exe"), "-ui"],
                           f"Uninstallation failed - Could not launch uninstaller slave{tool}.")):
        result = machine.run(as_user + command)
        check(result.returncode == 1 and lines(result.stdout) == [text],
              f"{command[1:]} as another user: {result.returncode} {result.stdout!r} {result.stderr!r}")
        same(machine, snapshot, f"nothing touched by {command[1:]} without the rights")


def kill_after(machine, command, count):
    """Runs the worker and kills it with SIGKILL once it has written the count of lines."""
    process = subprocess.Popen(command, env=machine.environment, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                               text=True)
    seen = 0
    while seen < count and process.stdout.readline():
        seen += 1
    process.send_signal(signal.SIGKILL)
    process.wait()
    process.stdout.close()


def case_killed(root):
    machine = Machine(root)
    files = {f"docs/part{i:02}.txt": f"part {i}\n" * (200 + i) for i in range(24)}
    manifest = "".join(f"file\t[[installFolder]]/{name}\t{name}\n" for name in files)
    manifest += "registry value\tHKCU\\Software/SampleNotes//Version\t1.0\tstring\n"
    manifest += "shortcut\tDesktop/Sample Notes\t[[installFolder]]/docs/part00.txt\n"
    manifest += "uninstaller\t[[installFolder]]/.setup.exe\n"
    installer = build(machine, product_with(root, manifest, files))
    before = machine.snapshot()
    location = os.path.join(root, "programs", "Sample Notes")
    points = 0
    for stop_after in range(2, 22):
        kill_after(machine, worker_command(installer, location, "-enable-desktopshortcut"), stop_after)
        points += 1
        result = machine.run([installer, "-ui", "install", "-location", location, "-desktopshortcut",
                              "-log", os.path.join(root, "installers", "install.log")])
        check(result.returncode == 0, f"reinstall after a kill at line {stop_after}: {result.stdout!r}")
        result = machine.run([os.path.join(location, ".setup.exe"), "-ui"])
        check(result.returncode == 0, f"uninstall after a kill at line {stop_after}: {result.stdout!r}")
        same(machine, before, f"nothing left after a kill at line {stop_after}")
    check(points >= 20, "at least 20 points")

    # Killed while a large new file is written: the part written is at its place, which the
    # record names already; the next install puts the whole file there and its uninstall leaves
    # nothing.
    text = "".join(f"line {i} of the large file\n" for i in range(1_500_000))
    big = build(machine, product_with(root, "file\t[[installFolder]]/docs/big.txt\tdocs/big.txt\n" + manifest,
                                      dict(files, **{"docs/big.txt": text})), "Big")
    target = os.path.join(location, "docs", "big.txt")
    caught = None
    for _ in range(5):
        process = subprocess.Popen(worker_command(big, location), env=machine.environment,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        while caught is None and process.poll() is None:
            try:
                size = os.stat(target).st_size
            except FileNotFoundError:
                continue
            if 0 < size < len(text):
                process.send_signal(signal.SIGKILL)
                caught = size
        process.wait()
        if caught is not None:
            break
        machine.run(uninstall_command(location))
    if caught is None:
        check(False, "the worker killed while the large file was written: its part at its place")
        return
    with open(os.path.join(location, ".setup.txt")) as handle:
        check(f"file\t{target}\t" in lines(handle.read()), f"killed with {caught} bytes written, the file on record")
    result = machine.run(faceless(big, location))
    check(result.returncode == 0 and os.path.getsize(target) == len(text),
          f"the reinstall after it writes the whole file: {result.stdout!r}")
    result = machine.run(uninstall_command(location))
    check(result.returncode == 0, f"its uninstall: {result.stdout!r}")
    same(machine, before, "nothing left after a kill while a large file was written")


def faceless(installer, location, *options):
    return [installer, "-ui", "install", "-location", location] + list(options)


def uninstall_command(location, *options):
    return [os.path.join(location, ".setup.exe"), "-ui"] + list(options)


def with_payload(machine, product, archive, name):
    """An installer of the product whose payload is the given ZIP archive (for crafted entries)."""
    installer = build(machine, product, name)
    subprocess.run(["objcopy", "--remove-section", ".payload", installer], check=True)
    subprocess.run([sys.executable, os.path.join(TOOLS, "make_installer.py"), "executable", "-o", installer + "z",
                    "--engine", installer, "--payload-zip", archive], check=True)
    return installer + "z"


def sample_version(root, readme, extra=None):
    """A copy of the sample product whose readme says the text (a new version), with extra
    manifest lines and files."""
    folder = tempfile.mkdtemp(dir=os.path.join(root, "installers"))
    product = os.path.join(folder, "product")
    shutil.copytree(SAMPLE, product)
    with open(os.path.join(product, "payload", "docs", "readme.txt"), "w") as handle:
        handle.write(readme)
    for name, text in (extra or {}).items():
        if name == "manifest":
            with open(os.path.join(product, "payload", "manifest.txt"), "a") as handle:
                handle.write(text)
            continue
        os.makedirs(os.path.dirname(os.path.join(product, "payload", name)), exist_ok=True)
        with open(os.path.join(product, "payload", name), "w") as handle:
            handle.write(text)
    return product


def damaged(machine, product, name, field, item="docs/guide.txt"):
    """The product's installer with the item ("docs/guide.txt") damaged in its payload: its CRC
    wrong in both headers ("crc"), or the size its central record declares one byte too large
    ("size")."""
    archive = os.path.join(machine.root, "installers", name + ".zip")
    section = archive + ".section"
    subprocess.run(["objcopy", "--dump-section", ".payload=" + section, build(machine, product, name + "0"),
                    archive + ".elf"], check=True)
    with open(section, "rb") as handle:
        with open(archive, "wb") as out:
            out.write(handle.read()[4:])
    with zipfile.ZipFile(archive) as payload:
        entry = payload.getinfo(item)
    with open(archive, "rb") as handle:
        data = bytearray(handle.read())
    if field == "crc":
        crc = struct.pack("<I", entry.CRC)
        wrong = struct.pack("<I", entry.CRC ^ 0x5A5A5A5A)
        check(data.count(crc) >= 2, "the CRC is found in both headers")
        data = bytearray(bytes(data).replace(crc, wrong))
    else:
        name_bytes = entry.filename.encode()
        central = data.index(b"PK\x01\x02")
        while data[central + 46:central + 46 + len(name_bytes)] != name_bytes:
            central = data.index(b"PK\x01\x02", central + 4)
        struct.pack_into("<I", data, central + 24, entry.file_size + 1)
    with open(archive, "wb") as handle:
        handle.write(data)
    return with_payload(machine, product, archive, name)


def case_builder(root):
    """The builder checks the manifest as the installer will, prints its help and answers a
    missing file with a message."""
    machine = Machine(root)
    output = os.path.join(root, "installers", "Built")
    make = [sys.executable, os.path.join(TOOLS, "make_product.py"), "--engine", ENGINE, "-o", output]
    for manifest, message in (
            ("file\t[[installFolder]]/a.txt\tnone.txt\n", "manifest.txt:1: the payload has no item 'none.txt'"),
            ("folder\t[[installFolder]]/docs\ngadget\tx\n", "manifest.txt:2: unknown item type 'gadget'"),
            ("file\t[[installFolder]]/../a.txt\tdocs/readme.txt\n",
             "manifest.txt:1: the path of a file item is not allowed: it climbs out with '..'"),
            ("file\t/etc/a.txt\tdocs/readme.txt\n",
             "manifest.txt:1: the path of a file item is not allowed: it does not begin with [[installFolder]]/"),
            ("folder\t[[installFolder]]/Nul.log\n",
             "manifest.txt:1: the path of a folder item is not allowed: 'Nul.log' is a reserved device name"),
            ("registry value\tHKU\\Software/x//y\t1\tstring\n",
             "manifest.txt:1: the registry value item's key must begin with HKCU\\ or HKLM\\"),
            ("shortcut\tDesktop\t/bin/sh\n", "manifest.txt:1: a shortcut item's path is Desktop/, Programs/ or "
             "Plugins/ and a name"),
            (b"folder\t[[installFolder]]/docs\nfile\t[[installFolder]]/\xe9.txt\tdocs/readme.txt\n",
             "manifest.txt:2: the line is not UTF-8 text"),
            ("file\t[[installFolder]]/.setup.txt\tdocs/readme.txt\n",
             "manifest.txt:1: the path of a file item is not allowed: it is the installer's own file '.setup.txt'"),
            ("folder\t[[installFolder]]/.setup.journal/x\n",
             "manifest.txt:1: the path of a folder item is not allowed: it is the installer's own file '.setup.journal'"),
            ("# padding\n" * 500000, "more than the installer reads")):
        product = product_with(root, manifest)
        result = subprocess.run(make + [product], capture_output=True, text=True)
        check(result.returncode == 1 and message in result.stderr and "Traceback" not in result.stderr and
              not os.path.exists(output), f"{manifest[:40]!r}: {result.returncode} {result.stderr!r}")
    # Payloads the installer could not read: names that differ only in case, a file of 4 GiB (a
    # sparse one), more entries than a classic archive counts.
    def many(payload):
        os.makedirs(os.path.join(payload, "many"))
        for i in range(65536):
            open(os.path.join(payload, "many", f"{i}"), "w").close()

    def huge(payload):
        with open(os.path.join(payload, "huge.bin"), "wb") as handle:
            handle.truncate(4 << 30)

    for name, prepare, message in (
            ("case", lambda payload: shutil.copy(os.path.join(payload, "docs", "readme.txt"),
                                                 os.path.join(payload, "docs", "README.txt")),
             "'docs/README.txt' and 'docs/readme.txt' differ only in case"),
            ("size", huge, "4294967296 bytes, more than a payload item can hold (4294967290)"),
            ("entries", many, "65540 files and folders, more than a payload can hold (65535)")):
        product = product_with(root, "folder\t[[installFolder]]/docs\n")
        prepare(os.path.join(product, "payload"))
        result = subprocess.run(make + [product], capture_output=True, text=True)
        check(result.returncode == 1 and message in result.stderr and "Traceback" not in result.stderr and
              not os.path.exists(output), f"a payload with {name}: {result.returncode} {result.stderr!r}")
        shutil.rmtree(product)
    for words, message in (([os.path.join(root, "nowhere")], "not a product folder (no product.txt)"),
                           (["--engine", os.path.join(root, "no-engine"), SAMPLE], "no such engine")):
        result = subprocess.run(make + words, capture_output=True, text=True)
        check(result.returncode == 1 and message in result.stderr and "Traceback" not in result.stderr,
              f"{words}: {result.stderr!r}")
    for tool in ("make_product.py", "make_installer.py"):
        result = subprocess.run([sys.executable, os.path.join(TOOLS, tool), "--help"], capture_output=True, text=True)
        check(result.returncode == 0 and "manifest" in result.stdout and "usage:" in result.stdout,
              f"{tool} --help: {result.stdout[:200]!r}")


def case_options(root):
    """Help, unknown options, missing values and a log that cannot be written: nothing is
    installed and the exit codes say so."""
    machine = Machine(root)
    check(adopt_orphans(), "this process takes the orphans of its descendants")
    installer = build(machine, SAMPLE)
    before = machine.snapshot()
    for words in (["--help"], ["-h"], ["-help"], ["-location", "x", "-help"]):
        result = machine.run([installer, "-ui", "install"] + words)
        check(result.returncode == 0 and result.stdout.startswith("Usage: ") and "-log <file>" in result.stdout and
              "uninstall" in result.stdout and result.stderr == "", f"help {words}: {result.returncode} {result.stdout!r}")
        same(machine, before, f"nothing installed by {words}")
    for words, first in ((["-bogus"], "Unknown option '-bogus'."),
                         (["--location", "x"], "Unknown option '--location'."),
                         (["-location"], "The option -location needs a value."),
                         (["-location", "-allusers"], "The option -location needs a value."),
                         (["-log"], "The option -log needs a value."),
                         (["-allusers", "maybe"], "The option -allusers takes no value ('maybe')."),
                         (["stray"], "Unexpected word 'stray'.")):
        result = machine.run([installer, "-ui", "install"] + words)
        output = lines(result.stderr)
        check(result.returncode == 1 and output[:1] == [first] and output[1].startswith("Usage: ") and
              result.stdout == "", f"{words}: {result.returncode} {result.stdout!r} {result.stderr!r}")
        same(machine, before, f"nothing installed by {words}")
    # A log whose folder cannot be made: the install does not start.
    blocker = os.path.join(root, "installers", "a-file")
    with open(blocker, "w") as handle:
        handle.write("not a folder\n")
    location = os.path.join(root, "programs", "Sample Notes")
    result = machine.run(faceless(installer, location, "-log", os.path.join(blocker, "logs", "install.log")))
    check(result.returncode == 1 and lines(result.stdout) ==
          [f"Installation failed - the folder of the log file '{blocker}/logs/install.log' cannot be made."],
          f"a log that cannot be made: {result.returncode} {result.stdout!r}")
    same(machine, before, "nothing installed without its log")
    # The worker a faceless install starts as it begins is stopped and waited for by a front
    # that ends before it hands the worker its words (help, usage errors, a log not made).
    check(orphans() == [], "no worker left behind by the fronts that ended early")
    # A relative log is taken from the current folder and holds phases, steps and the outcome.
    result = subprocess.run(faceless(installer, location, "-log", "logs/install.log"), env=machine.environment,
                            cwd=os.path.join(root, "installers"), capture_output=True, text=True, timeout=120)
    log = os.path.join(root, "installers", "logs", "install.log")
    with open(log) as handle:
        logged = [line.split("] : ", 1)[1] for line in lines(handle.read())]
    check(result.returncode == 0 and logged[0] == "Entering phase Install" and
          logged[-1] == "Installation succeeded." and f"Extracting file '{location}/docs/readme.txt'" in logged,
          f"the relative log: {result.stdout!r} {logged[:2]} {logged[-2:]}")
    # The uninstaller: help, its own options, quiet without -log or -verbose.
    result = machine.run(uninstall_command(location, "--help"))
    check(result.returncode == 0 and result.stdout.startswith("Usage: "), f"uninstaller help: {result.stdout!r}")
    result = machine.run(uninstall_command(location, "-bogus"))
    check(result.returncode == 1 and lines(result.stderr)[0] == "Unknown option '-bogus'.", f"{result.stderr!r}")
    result = machine.run(uninstall_command(location))
    check(result.returncode == 0 and lines(result.stdout) == ["Entering phase - Uninstall", "Successfully uninstalled."],
          f"a quiet uninstall: {result.stdout!r}")
    os.remove(log)
    os.rmdir(os.path.dirname(log))
    os.remove(blocker)
    same(machine, before, "nothing left but what the user asked for")
    machine.run(faceless(installer, location))
    result = machine.run(uninstall_command(location, "-verbose"))
    check(result.returncode == 0 and f"] : Removing file at '{location}/docs/readme.txt'" in result.stdout,
          f"a verbose uninstall: {result.stdout!r}")
    # Shortcut base folders the machine lacked are made for the shortcuts and removed with them.
    shutil.rmtree(os.path.join(machine.home, "Desktop"))
    shutil.rmtree(os.path.join(machine.system, "usr", "share", "applications"))
    bare = machine.snapshot()
    for words in (["-desktopshortcut", "-startmenu"], ["-allusers", "-startmenu"]):
        result = machine.run([installer, "-ui", "install", "-location", location] + words)
        check(result.returncode == 0 and os.path.isdir(os.path.join(machine.home, "Desktop")) == ("-allusers" not in words),
              f"{words}: {result.stdout!r}")
        result = machine.run(uninstall_command(location))
        check(result.returncode == 0, f"{words}: its uninstall {result.stdout!r}")
        same(machine, bare, f"no shortcut folder left after {words}")


def case_upgrade(root):
    """A new version over an old one: a bad manifest line or a damaged item leaves the old
    version byte for byte (files, modes, registry rows, shortcuts); a good one replaces it."""
    machine = Machine(root)
    location = os.path.join(root, "programs", "Sample Notes")
    options = ["-desktopshortcut", "-startmenu"]
    empty = machine.snapshot()
    v1 = build(machine, SAMPLE, "V1")
    result = machine.run(faceless(v1, location, *options))
    check(result.returncode == 0, f"v1 installs: {result.stdout!r}")
    os.chmod(os.path.join(location, "docs", "guide.txt"), 0o600)
    installed = machine.snapshot(contents=True)
    bad_line = build(machine, sample_version(root, "v2\n", {"manifest": "file\t[[installFolder]]/con.txt\tdocs/readme.txt\n"}),
                     "BadLine")
    bad_crc = damaged(machine, sample_version(root, "v2\n"), "BadCrc", "crc")
    bad_size = damaged(machine, sample_version(root, "v2\n"), "BadSize", "size")
    missing = build(machine, sample_version(root, "v2\n", {"manifest": "file\t[[installFolder]]/x.txt\tnone.txt\n"}),
                    "Missing")
    for installer, error in ((bad_line, "Installation failed - The manifest's line 15 names a path that is not allowed "
                              f"('{location}/con.txt'): 'con.txt' is a reserved device name."),
                             (bad_crc, "Installation failed - Internal error (couldn't extract payload item to file): "
                              "the payload item 'docs/guide.txt' is damaged (its CRC does not match)."),
                             (bad_size, "Installation failed - Internal error (couldn't extract payload item to file): "
                              "the payload item 'docs/guide.txt' is damaged (its size does not match)."),
                             (missing, "Installation failed - Internal error (couldn't get payload item description): "
                              "no item 'none.txt' in the payload.")):
        result = machine.run(faceless(installer, location, *options))
        check(result.returncode == 1 and lines(result.stdout)[-1] == error,
              f"a failing new version: {result.returncode} {result.stdout!r}")
        same(machine, installed, f"the old version is whole after {os.path.basename(installer)}", contents=True)
    v2 = build(machine, sample_version(root, "v2\n", {"docs/new.txt": "new\n",
                                                      "manifest": "file\t[[installFolder]]/docs/new.txt\tdocs/new.txt\n"}),
               "V2")
    result = machine.run(faceless(v2, location, *options, "-log", os.path.join(root, "installers", "v2.log")))
    check(result.returncode == 0 and lines(result.stdout) == ["Entering phase - Uninstall", "Entering phase - Install",
                                                              "Installation succeeded."], f"v2: {result.stdout!r}")
    with open(os.path.join(location, "docs", "readme.txt")) as handle:
        check(handle.read() == "v2\n", "v2's readme")
    check(sorted(os.listdir(location)) == [".setup.exe", ".setup.txt", "bin", "data", "docs"],
          f"no journal or backup left: {sorted(os.listdir(location))}")
    result = machine.run(uninstall_command(location))
    check(result.returncode == 0, f"v2 uninstalls: {result.stdout!r}")
    same(machine, empty, "nothing left after the upgrade's uninstall")


def case_killed_upgrade(root):
    """The worker of an upgrade killed at every line it writes: the next run of the installer
    leaves the new version whole, and its uninstall leaves nothing; the next run of the old
    version's uninstaller leaves nothing either."""
    machine = Machine(root)
    location = os.path.join(root, "programs", "Sample Notes")
    empty = machine.snapshot()
    v1 = build(machine, SAMPLE, "V1")
    v2 = build(machine, sample_version(root, "v2\n", {"docs/new.txt": "new\n",
                                                      "manifest": "file\t[[installFolder]]/docs/new.txt\tdocs/new.txt\n"}),
               "V2")
    options = ["-desktopshortcut", "-startmenu"]
    worker = worker_command(v2, location, "-enable-desktopshortcut", "-enable-startmenu", "-disable-allusers")
    machine.run(faceless(v1, location, *options))
    old = machine.snapshot(contents=True)
    result = machine.run(worker)
    count = len(lines(result.stdout))
    new = machine.snapshot(contents=True)
    machine.run(uninstall_command(location))
    check(count > 30, f"the upgrade's lines: {count}")
    # Under the sanitizers a few points, else every one.
    points = range(1, count) if not os.environ.get("ASAN_OPTIONS") else range(1, count, 7)
    for stop_after in points:
        machine.run(faceless(v1, location, *options))
        kill_after(machine, worker, stop_after)
        if stop_after % 2:
            result = machine.run(faceless(v2, location, *options))
            check(result.returncode == 0, f"the installer after a kill at line {stop_after}: {result.stdout!r}")
            same(machine, new, f"v2 whole after a kill at line {stop_after} and a rerun", contents=True)
        else:
            # The old version's uninstaller (still in place) finishes or undoes the upgrade first.
            result = machine.run(uninstall_command(location))
            check(result.returncode == 0, f"the uninstaller after a kill at line {stop_after}: {result.stdout!r}")
            same(machine, empty, f"nothing left by the uninstaller after a kill at line {stop_after}")
            continue
        machine.run(uninstall_command(location))
        same(machine, empty, f"nothing left after a kill at line {stop_after}")
    check(old != new, "the versions differ")


def case_interrupt(root):
    """Ctrl-C (the interrupt to the whole terminal group) and a termination of the front alone:
    the worker cleans up, the front exits 130 or 143 and nothing is left."""
    machine = Machine(root)
    files = {f"docs/part{i:03}.txt": f"part {i}\n" * 50 for i in range(400)}
    # A large file early on: the worker is still at it when a signal comes.
    files["docs/large.txt"] = "x" * (64 << 20)
    names = list(files)
    manifest = "".join(f"file\t[[installFolder]]/{name}\t{name}\n" for name in names[:10] + names[-1:] + names[10:-1])
    manifest += "shortcut\tDesktop/Sample Notes\t[[installFolder]]/docs/part000.txt\n"
    installer = build(machine, product_with(root, manifest, files))
    location = os.path.join(root, "programs", "Sample Notes")
    before = machine.snapshot()
    for name, number, status, group in (("SIGINT", signal.SIGINT, 130, True), ("SIGTERM", signal.SIGTERM, 143, False)):
        process = subprocess.Popen(faceless(installer, location, "-desktopshortcut"), env=machine.environment,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                                   start_new_session=True)
        seen = []
        while len([line for line in seen if "Extracting file" in line]) < 20:
            line = process.stdout.readline()
            if not line:
                break
            seen.append(line)
        if group:
            os.killpg(process.pid, number)
        else:
            process.send_signal(number)
        out, err = process.communicate(timeout=120)
        output = lines(out)
        check(process.returncode == status and output[-1] == "Installation cancelled." and
              "Entering phase - Cleanup" in output and "error" not in err.lower(),
              f"{name}: {process.returncode} {output[-3:]} {err!r}")
        same(machine, before, f"nothing left after {name}")
    # A termination or an interrupt of the worker alone: it cleans up, and the front reports
    # that the installation failed (never a success with nothing installed). The worker is
    # stopped once its record holds ten lines, so that the signal lands midway however loaded
    # the machine is; a worker that ended before it could be stopped is tried again.
    record = os.path.join(location, ".setup.txt")
    for name, number in (("SIGTERM", signal.SIGTERM), ("SIGINT", signal.SIGINT)):
        for attempt in range(5):
            process = subprocess.Popen(faceless(installer, location, "-desktopshortcut"), env=machine.environment,
                                       stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                       text=True, start_new_session=True)
            stopped = stop_worker_midway(process.pid, record)
            if stopped:
                os.kill(stopped, number)
                os.kill(stopped, signal.SIGCONT)
            out, err = process.communicate(timeout=120)
            if stopped:
                break
            machine.run(uninstall_command(location))
        output = lines(out)
        check(stopped and process.returncode == 1 and "Entering phase - Cleanup" in output and
              output[-1] == f"Installation failed - The installation was stopped by a signal ({name[3:]}).",
              f"{name} to the worker alone: {process.returncode} {output[-3:]} {err!r}")
        same(machine, before, f"nothing left after {name} to the worker alone")


def stop_worker_midway(front, record):
    """Stops the front's worker (SIGSTOP) once the record holds ten lines (it is then at the
    large file); its process id, or 0 when it ended first."""
    deadline = time.monotonic() + 60
    worker = 0
    while time.monotonic() < deadline:
        if not worker:
            found = [pid for pid in filter(str.isdigit, os.listdir("/proc")) if worker_of(pid, front)]
            worker = int(found[0]) if found else 0
        try:
            with open(record, "rb") as handle:
                count = handle.read().count(b"\n")
        except OSError:
            count = 0
        if worker and count >= 10:
            try:
                os.kill(worker, signal.SIGSTOP)
            except ProcessLookupError:
                return 0
            return worker if worker_of(str(worker), front) else 0
        time.sleep(0.0005)
    return 0


def worker_of(pid, front):
    """Whether the process is the "doinstall" worker that the front started."""
    try:
        with open(f"/proc/{pid}/stat") as handle:
            parent = int(handle.read().rsplit(")", 1)[1].split()[1])
        with open(f"/proc/{pid}/cmdline", "rb") as handle:
            words = handle.read().split(b"\0")
    except (OSError, ValueError, IndexError):
        return False
    return parent == front and b"doinstall" in words


def case_text(root):
    """Text beyond ASCII: a product whose title, location, file names, payload item names and
    shortcut names hold CJK and accented letters, installed into a home folder whose name is not
    ASCII, and uninstalled completely; the record is UTF-8; a record an earlier version wrote in
    a single-byte code page still uninstalls; a manifest line that is not UTF-8 is refused."""
    machine = Machine(root, home="hömé")
    files = {"docs/readme.txt": "read me\n", "données/été.txt": "été\n", "bin/run.sh": "#!/bin/sh\n"}
    manifest = ("folder\t[[installFolder]]/文書\n"
                "file\t[[installFolder]]/文書/読んで.txt\tdocs/readme.txt\n"
                "file\t[[installFolder]]/été.txt\tdonnées/été.txt\n"
                "executable\t[[installFolder]]/bin/ノート\tbin/run.sh\n"
                "shortcut\tDesktop/ノート Notes\t[[installFolder]]/bin/ノート\n"
                "shortcut\tPrograms/ノート\t\n"
                "shortcut\tPrograms/ノート/ノート Notes\t[[installFolder]]/bin/ノート\n"
                "registry key\tHKCU\\Software/Microsoft/Windows/CurrentVersion/Uninstall/SampleNotes\t"
                "\"[[installFolder]]/.setup.exe\" uninstall\tstring\n"
                "uninstaller\t[[installFolder]]/.setup.exe\n")
    product = product_with(root, manifest, files)
    with open(os.path.join(product, "product.txt"), "w", encoding="utf-8") as handle:
        handle.write("title\tノート Notes\ntag\tSampleNotes\nproduct\tSampleNotes\n")
    installer = build(machine, product)
    before = machine.snapshot()
    # The default location: under the home folder, named for the title.
    result = machine.run([installer, "-ui", "install", "-desktopshortcut", "-startmenu"])
    location = os.path.join(machine.data, "Daskel", "Components", "ノート Notes")
    check(result.returncode == 0 and lines(result.stdout)[-1] == "Installation succeeded.",
          f"the install: {result.returncode} {result.stdout!r} {result.stderr!r}")
    for path in ("文書/読んで.txt", "été.txt", "bin/ノート", ".setup.exe"):
        check(os.path.isfile(os.path.join(location, path)), f"installed under its own name: {path}")
    desktop = os.path.join(machine.home, "Desktop", "ノート Notes.desktop")
    menu = os.path.join(machine.data, "applications", "ノート", "ノート Notes.desktop")
    check(os.path.isfile(desktop) and os.path.isfile(menu), f"the shortcuts: {os.listdir(os.path.join(machine.home, 'Desktop'))}")
    if os.path.isfile(desktop):
        with open(desktop, encoding="utf-8") as handle:
            check("Name=ノート Notes\n" in handle.read(), "the desktop entry's name")
    with open(os.path.join(location, ".setup.txt"), "rb") as handle:
        record = handle.read()
    check(f"file\t{location}/文書/読んで.txt\t\n".encode() in record and
          b"shortcut\tPrograms/\xe3\x83\x8e\xe3\x83\xbc\xe3\x83\x88\tfalse\n" in record,
          f"the record is UTF-8 with every name: {record!r}")
    result = machine.run([os.path.join(location, ".setup.exe"), "-ui"])
    check(result.returncode == 0 and lines(result.stdout)[-1] == "Successfully uninstalled.",
          f"the uninstall: {result.stdout!r} {result.stderr!r}")
    same(machine, before, "nothing left by the uninstall")

    # A record written in a single-byte code page by an earlier version.
    plain = os.path.join(root, "programs", "Plain")
    result = machine.run(worker_command(installer, plain))
    check(result.returncode == 0, f"the install at {plain}: {result.stdout!r}")
    with open(os.path.join(plain, ".setup.txt"), "rb") as handle:
        record = handle.read()
    # Its names in Latin-1; the lines of names it could not hold are gone with their files.
    with open(os.path.join(plain, ".setup.txt"), "wb") as handle:
        handle.write(b"".join(line for line in record.splitlines(keepends=True)
                              if "文書".encode() not in line and "ノート".encode() not in line)
                     .replace("été".encode(), "été".encode("latin-1")))
    for leftover in ("文書/読んで.txt", "文書", "bin/ノート", "bin"):
        path = os.path.join(plain, leftover)
        os.remove(path) if os.path.isfile(path) else os.rmdir(path)
    result = machine.run([installer, "douninstall", "-path", plain, "-record", plain + "/.setup.txt"])
    check(result.returncode == 0 and not os.path.exists(plain), f"the old record uninstalls: {result.stdout!r}")

    # A manifest line that is not UTF-8.
    bad = product_with(root, b"folder\t[[installFolder]]/docs\nfile\t[[installFolder]]/docs/\xe9t\xe9.txt\tdocs/readme.txt\n")
    installer = build(machine, bad, "Bad")
    before = machine.snapshot()
    result = machine.run(worker_command(installer, plain))
    check(result.returncode == 1 and lines(result.stdout) == ["phase\tInstall", "error\tThe manifest's line 2 is not UTF-8 text."],
          f"a line that is not UTF-8: {result.returncode} {result.stdout!r}")
    same(machine, before, "nothing written for a manifest that is not UTF-8")


def case_concurrent(root):
    """Two installers of one product at once: while one installs (its worker stopped midway),
    a second one on the same location, on another location, or the uninstaller, is refused
    with a message and changes nothing; the first then finishes, and once it has ended the
    next one runs. Nothing is left after the uninstall (the lock files neither)."""
    machine = Machine(root)
    files = {f"docs/part{i:03}.txt": f"part {i}\n" * 50 for i in range(40)}
    files["docs/large.txt"] = "x" * (64 << 20)
    names = list(files)
    manifest = "".join(f"file\t[[installFolder]]/{name}\t{name}\n" for name in names[:10] + names[-1:] + names[10:-1])
    manifest += "uninstaller\t[[installFolder]]/.setup.exe\n"
    installer = build(machine, product_with(root, manifest, files))
    location = os.path.join(root, "programs", "Sample Notes")
    other = os.path.join(root, "programs", "Other Place")
    before = machine.snapshot()
    record = os.path.join(location, ".setup.txt")
    process = subprocess.Popen(faceless(installer, location), env=machine.environment, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, start_new_session=True)
    stopped = stop_worker_midway(process.pid, record)
    check(stopped != 0, "the first installer's worker is stopped midway")
    with open(record, "rb") as handle:
        written = handle.read()
    busy = ("Installation failed - Another installation or uninstallation of Sample Notes is running. "
            "Wait until it has finished, then try again.")
    for where, command in (("the same location", faceless(installer, location)),
                           ("another location", faceless(installer, other)),
                           ("the uninstaller", [installer, "douninstall", "-path", location, "-record", record])):
        result = machine.run(command)
        refused = lines(result.stdout)[-1:] == [busy] if "uninstaller" not in where else \
            result.returncode == 1 and "error\tAnother installation" in result.stdout
        check(result.returncode == 1 and refused, f"{where} while another runs: {result.returncode} {result.stdout!r}")
        with open(record, "rb") as handle:
            check(handle.read() == written, f"{where}: the running install's record is untouched")
        check(not os.path.exists(other), f"{where}: nothing made at the other location")
    if stopped:
        os.kill(stopped, signal.SIGCONT)
    out, err = process.communicate(timeout=120)
    check(process.returncode == 0 and lines(out)[-1] == "Installation succeeded.", f"the first one finishes: {out!r}")
    result = machine.run(faceless(installer, location))
    check(result.returncode == 0, f"the next one runs once the first has ended: {result.stdout!r}")
    result = machine.run(uninstall_command(location))
    check(result.returncode == 0, f"the uninstall: {result.stdout!r}")
    same(machine, before, "nothing left")


def section_size(path, name):
    """The size of the ELF file's section (0 when it has none), from objdump's header table."""
    listing = subprocess.run(["objdump", "-h", path], capture_output=True, text=True, check=True).stdout
    for row in listing.splitlines():
        words = row.split()
        if len(words) > 2 and words[1] == name:
            return int(words[2], 16)
    return 0


def case_image(root):
    """The uninstaller is the running program's own image without the payload: an installer
    deleted, or replaced by another file, while it installs still leaves a whole uninstaller that
    uninstalls, much smaller than the installer."""
    machine = Machine(root)
    files = {"docs/readme.txt": "read me\n", "data/big.txt": "".join(f"line {i} of the big file\n" for i in range(1500000))}
    manifest = ("file\t[[installFolder]]/docs/readme.txt\tdocs/readme.txt\n"
                "file\t[[installFolder]]/data/big.txt\tdata/big.txt\n"
                "uninstaller\t[[installFolder]]/.setup.exe\n")
    product = product_with(root, manifest, files)
    before = machine.snapshot()
    for fate in ("deleted", "replaced"):
        installer = build(machine, product, "Setup-" + fate)
        payload = section_size(installer, ".payload")
        whole = os.path.getsize(installer)
        other = os.path.join(root, "installers", "other-program")
        with open(other, "wb") as handle:
            handle.write(b"#!/bin/sh\necho another program\n")
        location = os.path.join(root, "programs", "Sample Notes")
        process = subprocess.Popen(faceless(installer, location), env=machine.environment, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, cwd=root)
        first = process.stdout.readline()
        if fate == "deleted":
            os.remove(installer)
        else:
            os.rename(other, installer)
        out, err = process.communicate(timeout=120)
        check(first == "Entering phase - Install\n" and process.returncode == 0 and
              lines(out)[-1] == "Installation succeeded.", f"installer {fate}: {first!r} {out!r} {err!r}")
        uninstaller = os.path.join(location, ".setup.exe")
        size = os.path.getsize(uninstaller) if os.path.exists(uninstaller) else 0
        check(section_size(uninstaller, ".project") > 0 and section_size(uninstaller, ".payload") == 0 and
              payload > 100000 and 10000 < size < whole - payload // 2,
              f"installer {fate}: the uninstaller is the program without its payload ({size} bytes)")
        result = machine.run([uninstaller, "-ui"])
        check(result.returncode == 0 and lines(result.stdout)[-1] == "Successfully uninstalled.",
              f"installer {fate}: the uninstaller runs: {result.stdout!r} {result.stderr!r}")
        same(machine, before, f"installer {fate}: nothing left")


def case_record(root):
    """A record whose last line was cut by a kill: the uninstall and the reinstall take the
    lines before it and undo the cut one when its path passes the checks."""
    machine = Machine(root)
    installer = build(machine, SAMPLE)
    location = os.path.join(root, "programs", "Sample Notes")
    before = machine.snapshot()
    record = os.path.join(location, ".setup.txt")
    uninstaller = os.path.join(location, ".setup.exe")
    for cut, role in ((f"file\t{location}/docs/extra.txt", "douninstall"),
                      (f"file\t{location}/docs/extra", "doinstall"),
                      (f"file\t{root}/victi", "douninstall"),
                      ("registry val", "doinstall"),
                      # The uninstaller's own line cut in its path or its type: the uninstaller
                      # that runs from the install folder removes itself all the same.
                      (f"uninstaller\t{location}/.setup.e", "douninstall"),
                      ("uninst", "douninstall")):
        result = machine.run(worker_command(installer, location, "-enable-desktopshortcut"))
        check(result.returncode == 0, f"the install: {result.stdout!r}")
        with open(os.path.join(location, "docs", "extra.txt"), "w") as handle:
            handle.write("being extracted\n")
        program = installer
        if cut.startswith("uninst"):
            # Written last, the uninstaller's line is the one cut.
            with open(record) as handle:
                kept = handle.read().splitlines(keepends=True)[:-1]
            with open(record, "w") as handle:
                handle.write("".join(kept))
            program = uninstaller
        with open(record, "a") as handle:
            handle.write(cut)
        result = machine.run([program, role, "-path", location, "-record", record, "-enable-desktopshortcut"])
        check(result.returncode == 0 and lines(result.stdout)[-1] == "done", f"{role} of {cut!r}: {result.stdout!r}")
        if role == "doinstall":
            check(not os.path.exists(os.path.join(location, "docs", "extra.txt")) or not cut.endswith("extra.txt"),
                  "the cut action undone")
            result = machine.run([installer, "douninstall", "-path", location, "-record", record])
        extra = os.path.join(location, "docs", "extra.txt")
        if os.path.exists(extra):
            check(not cut.endswith("extra.txt"), f"the cut line's file is removed: {cut!r}")
            os.remove(extra)
            for folder in (os.path.join(location, "docs"), location, os.path.dirname(location)):
                if os.path.isdir(folder) and not os.listdir(folder):
                    os.rmdir(folder)
        same(machine, before, f"nothing left after the cut line {cut!r}")


def case_reserved(root):
    """Paths the engine's rules refuse (reserved device names, a backslash): refused with the
    path and the rule before anything is written, even after good items."""
    machine = Machine(root)
    location = os.path.join(root, "programs", "Sample Notes")
    before = machine.snapshot()
    good = "folder\t[[installFolder]]/docs\nfile\t[[installFolder]]/docs/a.txt\tdocs/readme.txt\n"
    # After many items (their paths are checked another way once there are many), the same
    # rules refuse the same paths.
    many = good + "".join(f"folder\t[[installFolder]]/docs/d{i}\n" for i in range(80))
    quoted = "it holds a control character or a double quote"
    for before_line, number, line, path, rule in (
            (good, 3, "file\t[[installFolder]]/con\tdocs/readme.txt", "con", "'con' is a reserved device name"),
            (good, 3, "file\t[[installFolder]]/docs/nul.txt\tdocs/readme.txt", "docs/nul.txt",
             "'nul.txt' is a reserved device name"),
            (good, 3, "folder\t[[installFolder]]/LPT1/sub", "LPT1/sub", "'LPT1' is a reserved device name"),
            (good, 3, "executable\t[[installFolder]]/bin/Com9.exe\tdocs/readme.txt", "bin/Com9.exe",
             "'Com9.exe' is a reserved device name"),
            (good, 3, "file\t[[installFolder]]/docs/a\\b.txt\tdocs/readme.txt", "docs/a\\b.txt",
             "it holds a backslash"),
            (many, 83, "file\t[[installFolder]]/docs/nul.txt\tdocs/readme.txt", "docs/nul.txt",
             "'nul.txt' is a reserved device name"),
            (many, 83, "folder\t[[installFolder]]/docs/LPT1", "docs/LPT1", "'LPT1' is a reserved device name"),
            (many, 83, 'file\t[[installFolder]]/docs/a"b.txt\tdocs/readme.txt', 'docs/a"b.txt', quoted),
            (many, 83, "file\t[[installFolder]]/docs/a\x7fb.txt\tdocs/readme.txt", "docs/a\x7fb.txt", quoted),
            (good, 3, "file\t[[installFolder]]/.setup.txt\tdocs/readme.txt", ".setup.txt",
             "it is the installer's own file '.setup.txt'"),
            (many, 83, "file\t[[installFolder]]/.setup.journal\tdocs/readme.txt", ".setup.journal",
             "it is the installer's own file '.setup.journal'"),
            (many, 83, "folder\t[[installFolder]]/.setup.txt/sub", ".setup.txt/sub",
             "it is the installer's own file '.setup.txt'")):
        installer = build(machine, product_with(root, before_line + line + "\n"))
        result = machine.run(worker_command(installer, location))
        check(result.returncode == 1 and lines(result.stdout) ==
              ["phase\tInstall", f"error\tThe manifest's line {number} names a path that is not allowed "
               f"('{location}/{path}'): {rule}.".replace("\\", "\\\\")],
              f"{line!r} at line {number}: {result.returncode} {result.stdout!r}")
        same(machine, before, f"nothing written for {line!r} at line {number}")
    # Names that only look like devices are taken, after many items too.
    installer = build(machine, product_with(root, many + "file\t[[installFolder]]/docs/console.txt\tdocs/readme.txt\n"
                                            "file\t[[installFolder]]/docs/com10\tdocs/readme.txt\n"
                                            "file\t[[installFolder]]/docs/Aux1.txt\tdocs/readme.txt\n"))
    result = machine.run(worker_command(installer, location))
    check(result.returncode == 0 and os.path.exists(os.path.join(location, "docs", "com10")) and
          os.path.exists(os.path.join(location, "docs", "Aux1.txt")), f"{result.stdout!r}")
    machine.run([installer, "douninstall", "-path", location, "-record", location + "/.setup.txt"])
    same(machine, before, "nothing left")


def case_locations(root):
    """An install location through a link installs and uninstalls; a product has one location;
    an uninstall removes shortcuts and its uninstall entry only while they point into its own
    folder."""
    machine = Machine(root)
    installer = build(machine, SAMPLE)
    before = machine.snapshot()
    os.makedirs(os.path.join(root, "real"))
    os.symlink(os.path.join(root, "real"), os.path.join(root, "link"))
    linked = os.path.join(root, "link", "deeper", "Sample Notes")
    real = os.path.join(root, "real", "deeper", "Sample Notes")
    result = machine.run(faceless(installer, linked, "-desktopshortcut"))
    check(result.returncode == 0, f"a linked location installs: {result.stdout!r}")
    with open(os.path.join(real, ".setup.txt")) as handle:
        check(f"file\t{real}/docs/readme.txt\t" in lines(handle.read()), "the record names the real folder")
    result = machine.run(uninstall_command(linked))
    check(result.returncode == 0 and not os.path.exists(os.path.join(root, "real", "deeper")),
          f"and uninstalls: {result.returncode} {result.stdout!r}")
    os.remove(os.path.join(root, "link"))
    os.rmdir(os.path.join(root, "real"))
    same(machine, before, "nothing left by the linked location")

    first = os.path.join(root, "programs", "Sample Notes")
    second = os.path.join(root, "other", "Sample Notes")
    result = machine.run(faceless(installer, first, "-desktopshortcut"))
    check(result.returncode == 0, "the first location")
    result = machine.run(faceless(installer, second, "-desktopshortcut"))
    check(result.returncode == 1 and lines(result.stdout) ==
          [f"Installation failed - Sample Notes is already installed at '{first}': uninstall it first, or install there."]
          and not os.path.exists(os.path.join(root, "other")), f"a second location: {result.stdout!r}")
    result = machine.run([installer, "-ui", "install", "-desktopshortcut"])
    check(result.returncode == 0 and lines(result.stdout)[0] == "Entering phase - Uninstall" and
          not os.path.exists(os.path.join(machine.data, "Daskel")), f"without -location, the installed one: {result.stdout!r}")
    # The worker started directly at a second location takes over the shortcut and the entry;
    # the first location's uninstall leaves them to it.
    result = machine.run(worker_command(installer, second, "-enable-desktopshortcut"))
    check(result.returncode == 0, "the worker at a second location")
    desktop = os.path.join(machine.home, "Desktop", "Sample Notes.desktop")
    result = machine.run(uninstall_command(first))
    with open(desktop) as handle:
        check(result.returncode == 0 and second in handle.read(), f"the second location's shortcut stays: {result.stdout!r}")
    check(any("Uninstall\\SampleNotes" in row for row in machine.registry()), "its uninstall entry stays")
    result = machine.run(uninstall_command(second))
    check(result.returncode == 0, "the second uninstall")
    shutil.rmtree(os.path.join(root, "other"), ignore_errors=True)
    shutil.rmtree(os.path.join(root, "programs"), ignore_errors=True)
    leftover = [row for row in machine.snapshot() if row not in before]
    # (The key levels above the entry stay: the second install found them made by the first.)
    check(not [row for row in leftover if "Desktop" in row or "Uninstall\\SampleNotes" in row],
          f"nothing of theirs left: {leftover}")


def case_user_files(root):
    """Files at the payload's paths before the install (the user's own) are kept aside and come
    back with the uninstall, through an upgrade too."""
    machine = Machine(root)
    installer = build(machine, SAMPLE)
    location = os.path.join(root, "programs", "Sample Notes")
    os.makedirs(os.path.join(location, "docs"))
    mine = os.path.join(location, "docs", "readme.txt")
    with open(mine, "w") as handle:
        handle.write("my own notes\n")
    os.chmod(mine, 0o600)
    with open(os.path.join(location, "docs", "other.txt"), "w") as handle:
        handle.write("untouched\n")
    before = machine.snapshot(contents=True)
    result = machine.run(faceless(installer, location))
    with open(mine) as handle:
        check(result.returncode == 0 and handle.read() != "my own notes\n", f"the product's readme: {result.stdout!r}")
    with open(os.path.join(location, ".setup.txt")) as handle:
        check(f"kept\t{mine}\t{location}/.setup.kept/1" in lines(handle.read()), "the kept file on record")
    result = machine.run(faceless(installer, location))
    check(result.returncode == 0, f"the reinstall: {result.stdout!r}")
    result = machine.run(uninstall_command(location))
    check(result.returncode == 0, f"the uninstall: {result.stdout!r}")
    same(machine, before, "the user's files are back as they were", contents=True)


def item_by_item_tools(root):
    """A copy of the tools beside a copy of the installer project whose worker does every item in
    its own loop: its statement for runs of plain file items is given no items, and its
    manifest pass takes each line itself."""
    copy = tempfile.mkdtemp(dir=os.path.join(root, "installers"))
    shutil.copytree(TOOLS, os.path.join(copy, "tools"), ignore=shutil.ignore_patterns("__pycache__"))
    project = os.path.join(copy, "installer", "project")
    shutil.copytree(os.path.join(os.path.dirname(TOOLS), "installer", "project"), project)
    utilities = os.path.join(project, "InstallerUtilities.tvs")
    with open(utilities) as handle:
        text = handle.read()
    check(text.count("_internal payload install tItems,") == 1, "the worker has one statement for runs of files")
    manifest_run = "_internal manifest lines pText, tNext, tRulesPassed,"
    check(text.count(manifest_run) == 1, "the manifest pass has one statement for runs of lines")
    # (Told that the path rules did not pass, the manifest statement takes no line: the pass's
    # own loop then does each.)
    text = text.replace(manifest_run, "_internal manifest lines pText, tNext, false,")
    with open(utilities, "w") as handle:
        handle.write(text.replace("_internal payload install tItems,", "_internal payload install empty,"))
    return os.path.join(copy, "tools")


def case_plain_files(root):
    """Runs of plain file items done in one statement against the same payload done item by item:
    the worker's protocol lines, its log (its dates aside), the record and the tree (contents and
    modes) are the same, with folders, executables, a patch, a user's file, a second item at one
    path and a folder made before the install between the runs, and manifest lines of every kind
    (comments, an empty line, paths to put into their normal form) between the path items that the
    manifest pass takes in runs; a file that cannot be written midway (its name is too long) fails
    and cleans up the same way, and a path outside the install folder is refused with the same
    line number."""
    machine = Machine(root)
    os.makedirs(os.path.join(root, "installers"))
    location = os.path.join(root, "programs", "Sample Notes")
    generator = random.Random(8)
    extra = {"manifest": ""}
    for i in range(90):
        name = f"lib/part{i % 4}/m{i % 3}/file{i:02}-\u00e9.txt" if i % 11 else f"bin/tool{i:02}"
        extra[name] = "".join(f"{generator.random()}\n" for _ in range(1 + i * 37 % 500))
        kind = "executable" if name.startswith("bin/") else "file"
        extra["manifest"] += f"{kind}\t[[installFolder]]/{name}\t{name}\n"
        if i % 23 == 7:
            extra["manifest"] += f"folder\t[[installFolder]]/empty{i}/inner\n"
    # Lines of the manifest pass's own: comments and an empty line between path items, paths it
    # puts into their normal form, the install folder itself as a folder item.
    extra["manifest"] += ("# more\n\n-- and more\nfolder\t[[installFolder]]\nfolder\t[[installFolder]]/slashed/\n"
                          "file\t[[installFolder]]/lib/./part0//m0/../normal.txt\tdocs/guide.txt\n")
    # A second item at the path of an earlier one, and files in a folder that was there before.
    extra["manifest"] += "file\t[[installFolder]]/lib/part1/m1/file01-\u00e9.txt\tdocs/guide.txt\n"
    extra["manifest"] += "file\t[[installFolder]]/mine/new.txt\tdocs/guide.txt\n"
    extra["manifest"] += "file\t[[installFolder]]/mine/own.txt\tdocs/readme.txt\n"
    product = sample_version(root, "plain\n", extra)
    too_long = dict(extra, manifest=extra["manifest"].replace(
        "folder\t[[installFolder]]/empty30/inner\n", f"file\t[[installFolder]]/lib/deep/{'n' * 300}\tdocs/guide.txt\n"))
    broken = sample_version(root, "plain\n", too_long)
    # A path that leaves the install folder late in the manifest: the refusal names its line.
    outside = sample_version(root, "plain\n", dict(extra, manifest=extra["manifest"] +
                                                      "file\t[[installFolder]]/lib/../../elsewhere.txt\tdocs/guide.txt\n"))
    by_item = item_by_item_tools(root)
    log = os.path.join(root, "installers", "worker.log")
    options = ["-enable-desktopshortcut", "-enable-startmenu", "-log", log]
    before = machine.snapshot(contents=True)

    def install(installer):
        """The worker's output lines, its log without dates, the record and the tree; then the
        machine is as before."""
        os.makedirs(os.path.join(location, "mine"))
        with open(os.path.join(location, "mine", "own.txt"), "w") as handle:
            handle.write("the user's own\n")
        if os.path.exists(log):
            os.remove(log)
        result = machine.run(worker_command(installer, location, *options))
        with open(log) as handle:
            logged = [line.split(" ] : ", 1)[-1] for line in lines(handle.read())]
        record = None
        if os.path.exists(os.path.join(location, ".setup.txt")):
            with open(os.path.join(location, ".setup.txt"), newline="") as handle:
                record = handle.read()
        # (The uninstaller is a copy of its installer, whose project differs.)
        tree = [entry for entry in machine.snapshot(contents=True) if ".setup.exe " not in entry]
        if result.returncode == 0:
            machine.run([installer, "douninstall", "-path", location, "-record", location + "/.setup.txt"])
        os.remove(log)
        for folder in (os.path.join(location, "mine"), location, os.path.dirname(location)):
            if os.path.isdir(folder):
                if os.path.exists(os.path.join(folder, "own.txt")):
                    os.remove(os.path.join(folder, "own.txt"))
                os.rmdir(folder)
        same(machine, before, f"nothing left after {os.path.basename(installer)}", contents=True)
        return result.returncode, lines(result.stdout), logged, record, tree

    for name, source in (("plain", product), ("too long", broken), ("outside", outside)):
        runs = install(build(machine, source, "Runs")), install(build(machine, source, "Items", tools=by_item))
        (code, out, logged, record, tree), by_items = runs
        check(code == (0 if name == "plain" else 1), f"{name}: the worker's exit {code}: {out[-2:]}")
        for what, mine, theirs in zip(("exit", "protocol lines", "log", "record", "tree"), runs[0], by_items):
            if mine != theirs:
                differing = [pair for pair in zip(mine, theirs) if pair[0] != pair[1]] if isinstance(mine, list) else []
                check(False, f"{name}: the {what} differs: {differing[:2] or (str(mine)[:200], str(theirs)[:200])}")
        if name == "plain":
            check(any(f"kept\t{location}/mine/own.txt" in line for line in lines(record)) and
                  sum(line.startswith("progress\t") and "Extracting" in line for line in out) == 98,
                  f"every item extracted, the user's file kept: {out[-3:]}")
            check(f"file\t{location}/lib/part0/normal.txt\t" in record and
                  f"folder\t{location}/slashed\t" in record, "the paths in their normal form on record")
        elif name == "too long":
            check(any(line.startswith("error\t") and "cannot be written" in line for line in out) and
                  "phase\tCleanup" in out, f"the long name fails: {out[-4:]}")
        else:
            refusal = f"names a path that is not allowed ('{location}/lib/../../elsewhere.txt'): it lies outside"
            check(len(out) == 2 and out[1].startswith("error\tThe manifest's line ") and refusal in out[1],
                  f"the path outside is refused with its line: {out}")


def case_space(root):
    """A payload larger than the free space is refused up front, with the sizes; a manifest over
    the limit is refused. (The small disk is a tmpfs in a mount namespace of its own: root only.)"""
    machine = Machine(root)
    generator = random.Random(5)
    big = bytes(generator.randrange(256) for _ in range(3 * 1024 * 1024))
    product = product_with(root, "file\t[[installFolder]]/big.bin\tbig.bin\nuninstaller\t[[installFolder]]/.setup.exe\n")
    with open(os.path.join(product, "payload", "big.bin"), "wb") as handle:
        handle.write(big)
    installer = build(machine, product)
    huge = product_with(root, "# padding\n" * 500000 + "folder\t[[installFolder]]/docs\n")
    result = machine.run(worker_command(build(machine, huge, "Huge"), os.path.join(root, "programs", "Sample Notes")))
    check(result.returncode == 1 and lines(result.stdout) ==
          ["phase\tInstall", "error\tThe manifest is too large: 5000030 bytes (at most 4194304 bytes)."],
          f"a huge manifest: {result.stdout!r}")
    if os.geteuid() != 0 or subprocess.run(["unshare", "-m", "true"]).returncode != 0:
        print("skipped: a small disk needs a mount namespace")
        return
    disk = os.path.join(root, "disk")
    os.makedirs(disk)
    before = machine.snapshot()
    # A disk mounted read-only: no elevation can help, and the message says why.
    location = os.path.join(disk, "Sample Notes")
    result = machine.run(["unshare", "-m", "sh", "-c", 'mount -t tmpfs -o ro,size=1m none "$0" && "$@"', disk] +
                         faceless(installer, location))
    check(result.returncode == 1 and lines(result.stdout) == [f"Installation failed - the target '{disk}' is read-only."],
          f"a read-only disk: {result.returncode} {result.stdout!r} {result.stderr!r}")
    script = ('mount -t tmpfs -o size=2m none "$1" && shift && "$@"; echo "status $?"; '
              'find "$0" -mindepth 1 | sort | sed "s/^/left /"')
    location = os.path.join(disk, "Sample Notes")
    result = machine.run(["unshare", "-m", "sh", "-c", script, disk, disk] + faceless(installer, location))
    output = lines(result.stdout)
    installer_size = os.path.getsize(installer)
    needed = -(-(len(big) + installer_size + 4096) // (1024 * 1024))
    check(output[:2] == ["Entering phase - Install", f"Installation failed - not enough disk space: {needed} MB needed, "
                         "2 MB free"] and "status 1" in output and not [line for line in output if line.startswith("left")],
          f"a full disk: {output}")
    same(machine, before, "nothing written for the full disk")
    # Many small files take a disk block each: 3,000 files of 100 bytes (300 KB) need 12 MB of
    # blocks, more than the 8 MB disk has, and are refused up front.
    files = {f"docs/f{i:04}.txt": "x" * 99 + "\n" for i in range(3000)}
    small = build(machine, product_with(root, "".join(f"file\t[[installFolder]]/{n}\t{n}\n" for n in files), files),
                  "Small")
    script = script.replace("size=2m", "size=8m")
    result = machine.run(["unshare", "-m", "sh", "-c", script, disk, disk] + faceless(small, location))
    output = lines(result.stdout)
    check(output[:2] == ["Entering phase - Install", "Installation failed - not enough disk space: 12 MB needed, "
                         "8 MB free"] and "status 1" in output and not [line for line in output if line.startswith("left")],
          f"small files on a small disk: {output[:3]}")
    same(machine, before, "nothing written for the small files")


def case_running(root):
    """A running program of the install folder blocks the reinstall and the uninstall, with
    its name, unless -force is given."""
    machine = Machine(root)
    with open("/bin/sleep", "rb") as handle:
        sleeper = handle.read()
    product = product_with(root, "executable\t[[installFolder]]/bin/sleeper\tbin/sleeper\n"
                                 "uninstaller\t[[installFolder]]/.setup.exe\n")
    os.makedirs(os.path.join(product, "payload", "bin"), exist_ok=True)
    with open(os.path.join(product, "payload", "bin", "sleeper"), "wb") as handle:
        handle.write(sleeper)
    installer = build(machine, product)
    location = os.path.join(root, "programs", "Sample Notes")
    empty = machine.snapshot()
    result = machine.run(faceless(installer, location))
    check(result.returncode == 0, f"the install: {result.stdout!r}")
    program = os.path.join(location, "bin", "sleeper")
    running = subprocess.Popen([program, "60"])
    try:
        installed = machine.snapshot(contents=True)
        message = (f"programs of the install folder are running ('{program}'): quit them, or use -force.")
        for command, failure in ((faceless(installer, location), "Installation failed -"),
                                 (uninstall_command(location), "Uninstallation failed -")):
            result = machine.run(command)
            check(result.returncode == 1 and lines(result.stdout) == [failure + " " + message],
                  f"{command[1:]} while it runs: {result.stdout!r}")
            same(machine, installed, "nothing touched while it runs", contents=True)
        result = machine.run(faceless(installer, location, "-force"))
        check(result.returncode == 0, f"a forced reinstall: {result.stdout!r}")
    finally:
        running.kill()
        running.wait()
    result = machine.run(uninstall_command(location))
    check(result.returncode == 0, f"the uninstall once it ended: {result.stdout!r}")
    same(machine, empty, "nothing left")



def main():
    watchdog.arm()
    with tempfile.TemporaryDirectory() as root:
        root = os.path.realpath(root)
        {"faceless": case_faceless, "worker": case_worker, "extraction": case_extraction, "manifest": case_manifest,
         "hostile": case_hostile, "killed": case_killed, "links": case_links,
         "rights": case_rights, "options": case_options, "upgrade": case_upgrade,
         "killed_upgrade": case_killed_upgrade, "interrupt": case_interrupt, "record": case_record,
         "reserved": case_reserved, "text": case_text, "image": case_image,
         "concurrent": case_concurrent, "locations": case_locations, "user_files": case_user_files,
         "space": case_space, "running": case_running, "builder": case_builder,
         "plain_files": case_plain_files}[CASE](root)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
