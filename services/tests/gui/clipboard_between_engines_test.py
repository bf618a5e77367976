#!/usr/bin/env python3
"""Styled text copied in one engine and pasted in another through the X server's clipboard:
clipboard_between_engines_test.py TVRUN SCRIPTS starts an X server of its own (Xvfb), runs
SCRIPTS/copier.tvs in one tvrun (it copies a field with bold, coloured, linked and centred
text and serves the clipboard), then SCRIPTS/paster.tvs in a second (it reads the RTF and HTML
the first offers, reads them into fields and pastes): both must show the same styles. xclip,
where installed, reads the text/html and text/rtf targets as another program would.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
TESTS = os.path.join(HERE, "..", "..", "..", "tests")
sys.path.insert(0, TESTS)
sys.path.insert(0, os.path.join(TESTS, "installer"))
import watchdog  # noqa: E402
import installer_wizard_test as wizard  # noqa: E402

FONTS_CONF = os.path.join(HERE, "..", "..", "..", "graphics", "tests", "fonts", "fonts.conf")
STYLED = ('<p><b>bold</b> <font color="#FF0000">red</font> <a href="http://l/">link</a></p>\n'
          '<p align="center">second</p>')
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAILED:", message)


def machine(root, display):
    environment = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.path.join(root, "home"),
                   "XDG_CONFIG_HOME": os.path.join(root, "config"), "XDG_DATA_HOME": os.path.join(root, "data"),
                   "XDG_CACHE_HOME": os.path.join(root, "cache"), "XDG_RUNTIME_DIR": os.path.join(root, "run"),
                   "TMPDIR": os.path.join(root, "tmp"), "TARVISH_SYSTEM_ROOT": os.path.join(root, "system")}
    for key, folder in environment.items():
        if key != "PATH":
            os.makedirs(folder, mode=0o700, exist_ok=True)
    for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LD_LIBRARY_PATH"):
        if name in os.environ:
            environment[name] = os.environ[name]
    environment["DISPLAY"] = display
    environment["FONTCONFIG_FILE"] = FONTS_CONF
    environment["TARVISH_TEST_DONE"] = os.path.join(root, "done")
    return environment


def main():
    watchdog.arm()
    tvrun, scripts = (os.path.abspath(path) for path in sys.argv[1:3])
    scratch = tempfile.mkdtemp(prefix="tarvish-clipboard-")
    screen = wizard.Screen("800x600x24", ("-noreset",))
    copier = None
    try:
        environment = machine(scratch, screen.display)
        watchdog.step("the copier copies")
        copier = subprocess.Popen([tvrun, os.path.join(scripts, "copier.tvs")], cwd=scratch, env=environment,
                                  stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # The copier owns the clipboard once it has copied: its first line says so.
        first = copier.stdout.readline()
        check(first.startswith("copied: " + STYLED.split("\n")[0]), f"the copier copied ({first!r})")
        if shutil.which("xclip"):
            watchdog.step("xclip reads the engine's HTML and RTF")
            html = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "text/html"], env=environment,
                                  capture_output=True, timeout=30).stdout.decode("utf-8", "replace")
            check(html == STYLED, f"another program reads the HTML ({html!r})")
            rtf = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "text/rtf"], env=environment,
                                 capture_output=True, timeout=30).stdout.decode("latin-1")
            check(rtf.startswith("{\\rtf1\\ansi {\\fonttbl") and "\\b \\f0" in rtf and "HYPERLINK \"http://l/\"" in rtf,
                  f"another program reads the RTF ({rtf!r})")
        watchdog.step("the paster pastes")
        paster = subprocess.run([tvrun, os.path.join(scripts, "paster.tvs")], cwd=scratch, env=environment,
                                stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
        out = paster.stdout
        check(paster.returncode == 0, f"the paster ends well ({paster.returncode}: {paster.stderr!r})")
        check("keys: text,rtftext,htmltext,styles,styledtext,rtf,html\n" in out, f"the kinds offered ({out!r})")
        check("from html: " + STYLED + "\n" in out, f"the HTML read into a field ({out!r})")
        check("pasted: " + STYLED + "\n" in out, f"the pasted text keeps its styles ({out!r})")
        rtf_line = out.split("from rtf: ", 1)[-1]
        check(all(piece in rtf_line for piece in ("<b>", "color=\"#FF0000\">red", "<a href=\"http://l/\">link</a>",
                                                   "<p align=\"center\">")),
              f"the RTF read into a field keeps the styles ({rtf_line!r})")
    finally:
        open(os.path.join(scratch, "done"), "w").close()
        watchdog.step("the copier ends")
        if copier is not None:
            try:
                copier.wait(timeout=30)
            except subprocess.TimeoutExpired:
                check(False, "the copier ends when told")
                copier.kill()
                copier.wait()
        screen.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    if failures:
        print(f"{len(failures)} failed")
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
