#!/usr/bin/env python3
"""Start-up of installer executables made by the installer builder from the built engine:
project_start_test.py TOOLS ENGINE builds each case's capsule and executable in a temporary
folder, runs it without a user interface (HOME, the XDG folders, TMPDIR and the system root in
that folder) and compares its output, its error line and its exit code."""
import hashlib
import os
import subprocess
import sys
import tempfile

TOOLS, ENGINE = (os.path.abspath(path) for path in sys.argv[1:3])
# Nothing is written into the checkout (no compiled module beside the ones imported).
sys.dont_write_bytecode = True
sys.path.insert(0, TOOLS)
import make_installer  # noqa: E402

# The tests' watchdog (tests/watchdog.py): a hang is told before CTest's time limit.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import watchdog  # noqa: E402

MAIN = b'''script "Installer"
on startUp
  put "startUp:" && the environment && the short name of me && utilityAnswer()
  do "_internal payload open"
  do "_internal payload describe " & quote & "manifest.txt" & quote
  put "manifest size:" && item 3 of it
  do "_internal payload extract " & quote & "manifest.txt" & quote
  put it
  quit 3
end startUp
'''
# The installer's own main stack may not be saved, another stack may; startUp runs with the main
# stack as the default stack, whatever the start-up script chose.
SAVING = b'''script "Installer"
on startUp
  put "default stack:" && the defaultStack
  save stack "Installer" as "installer copy.tvs"
  put "save the installer:" && the result && (there is a file "installer copy.tvs")
  save stack "InstallerUtilities" as "utilities copy.tvs"
  put "save another stack: [" & the result & "]" && (there is a file "utilities copy.tvs")
  quit 4
end startUp
'''
# A start for a faceless install of a capsule that is not the installer project's: the engine
# starts no worker ahead of its words for it (its scripts never see one among their processes),
# and its scripts run once (only one line is written).
COUNTING = b'''script "Installer"
on startUp
  put "ran" & return after url "file:runs.txt"
  put "startUp:" && $1
  put "processes: [" & the openProcesses & "]"
  quit 5
end startUp
'''
UTILITIES = b'script "InstallerUtilities"\nfunction utilityAnswer\n  return 42\nend utilityAnswer\n'
STARTUP = b'insert the script of stack "InstallerUtilities" into back\0put "never"'
MANIFEST = b"folder\t[[installFolder]]/Docs\n"


def capsule(sections, digest=True, wrong_digest=False):
    inflated = b"".join(make_installer.section(kind, data) for kind, data in sections)
    if digest:
        md5 = bytes(16) if wrong_digest else hashlib.md5(inflated).digest()
        inflated += make_installer.section(make_installer.DIGEST, md5)
    inflated += make_installer.section(make_installer.END, b"")
    return make_installer.compress(inflated)


def run(work, name, capsule_bytes, dat=False, keep_dat=True, words=()):
    capsule_path = os.path.join(work, name + ".capsule")
    with open(capsule_path, "wb") as handle:
        handle.write(capsule_bytes)
    payload = os.path.join(work, "payload")
    os.makedirs(payload, exist_ok=True)
    with open(os.path.join(payload, "manifest.txt"), "wb") as handle:
        handle.write(MANIFEST)
    executable = os.path.join(work, name)
    command = [sys.executable, os.path.join(TOOLS, "make_installer.py"), "executable", "-o", executable,
               "--engine", ENGINE, "--capsule", capsule_path, "--payload-folder", payload]
    if dat:
        command.append("--dat")
    subprocess.run(command, check=True)
    if not keep_dat:
        os.unlink(executable + ".dat")
    home = os.path.join(work, "home")
    os.makedirs(home, exist_ok=True)
    environment = {"HOME": home, "XDG_CONFIG_HOME": home + "/.config", "XDG_DATA_HOME": home + "/.local/share",
                   "XDG_CACHE_HOME": home + "/.cache", "TMPDIR": work, "TARVISH_SYSTEM_ROOT": work,
                   "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    done = subprocess.run([executable, "-ui"] + list(words), cwd=work, env=environment, capture_output=True)
    return done.returncode, done.stdout.decode(), done.stderr.decode()


def main():
    watchdog.arm()
    prologue = (make_installer.PROLOGUE, bytes(8))
    main_stack = (make_installer.MAIN_SCRIPT, MAIN)
    utilities = (make_installer.AUX_SCRIPT, UTILITIES)
    startup = (make_installer.STARTUP, STARTUP)
    started = "startUp: installer command line Installer 42\nmanifest size: %d\n%s" % (
        len(MANIFEST), MANIFEST.decode())
    error = "ERROR: Initialization Error: %s\n"
    cases = [
        ("the project starts", capsule([prologue, main_stack, utilities, startup]), {}, (3, started, "")),
        ("from the .dat file", capsule([prologue, main_stack, utilities, startup]), {"dat": True},
         (3, started, "")),
        ("without a digest", capsule([prologue, main_stack, utilities, startup], digest=False), {},
         (3, started, "")),
        ("a missing .dat file", capsule([prologue, main_stack]), {"dat": True, "keep_dat": False},
         (255, "", error % "unknown reason")),
        ("a checksum mismatch", capsule([prologue, main_stack, utilities, startup], wrong_digest=True), {},
         (255, "", error % "project checksum mismatch")),
        ("an unknown section", capsule([prologue, (5, b"x"), main_stack]), {},
         (255, "", error % "unrecognized section encountered")),
        ("a start-up script before the main stack", capsule([prologue, startup, main_stack]), {},
         (255, "", error % "unexpected data encountered")),
        ("a main stack that is no stack", capsule([prologue, (make_installer.MAIN_STACK, b"no stack here")]), {},
         (255, "", error % "failed to read project stack")),
        ("an auxiliary stack that is no stack", capsule([prologue, main_stack, (make_installer.AUX_STACK, b"x")]),
         {}, (255, "", error % "failed to read auxillary stack")),
        ("saving the installer's stack", capsule([prologue, (make_installer.MAIN_SCRIPT, SAVING), utilities,
                                                  (make_installer.STARTUP,
                                                   b'set the defaultStack to "InstallerUtilities"')]), {},
         (4, "default stack: Installer\nsave the installer: can't save into installer false\n"
             "save another stack: [] true\n", "")),
        ("a faceless install of a capsule of its own", capsule([prologue, (make_installer.MAIN_SCRIPT, COUNTING)]),
         {"words": ["install"]}, (5, "startUp: install\nprocesses: []\n", "")),
    ]
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        for index, (title, data, options, expected) in enumerate(cases):
            got = run(work, "setup%d" % index, data, **options)
            if got != expected:
                failures += 1
                print("FAILED: %s\n  expected %r\n  got      %r" % (title, expected, got))
        runs = os.path.join(work, "runs.txt")
        if not os.path.exists(runs) or open(runs).read() != "ran\n":
            failures += 1
            print("FAILED: the capsule's startUp ran once: %r" % (open(runs).read() if os.path.exists(runs) else None))
        # An engine without a ".project" section, whatever words follow (words that are no option
        # are arguments, even ones that look like a version request).
        # The elevated-slave form (the prefix and eight characters, alone) ends at once with 0:
        # no master waits for a slave here. Seven or nine digits, or a second word, start the
        # engine as any argument does.
        corrupted = (255, "", error % "installer corrupted")
        bare = [(["-ui"], corrupted), (["-ui", "--version"], corrupted), (["-version"], corrupted),
                (["-elevated-slave0000abcd"], (0, "", "")), (["-elevated-slave000abcd"], corrupted),
                (["-elevated-slave0000abcde"], corrupted), (["-elevated-slave0000abcd", "-ui"], corrupted)]
        for words, wanted in bare:
            got = subprocess.run([ENGINE] + words, cwd=work, capture_output=True)
            if (got.returncode, got.stdout.decode(), got.stderr.decode()) != wanted:
                failures += 1
                print("FAILED: no project section, %r: %r" % (words, (got.returncode, got.stderr.decode())))
    print("%d of %d cases passed" % (len(cases) + len(bare) - failures, len(cases) + len(bare)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
