#!/usr/bin/env python3
"""Three small applications as a new user writes them, used as a person uses them:
new_user_apps_test.py TVRUN APPS OUT APP... runs each APP (todo_list, text_editor, paint_card:
the scripts APP.tvs in APPS) in tvrun on an X server of its own (Xvfb), in a machine of its own
(HOME, the XDG folders and TMPDIR in a temporary folder), clicks and types into it through
xdotool, and checks what the application reports on its standard output and what its window
shows. A screenshot of every step is kept in OUT/apps.

  todo_list    type into the entry, Add by the button and by Return, pick a line, Done strikes
               it out, Remove deletes it; typed text reaches the field clicked last
  text_editor  type a paragraph, select a word by a double click, Bold and Bigger draw it bold
               and larger in the window, Save and Open keep the text
  paint_card   the shape buttons choose the graphic tool, drags draw a rectangle and an oval in
               their colours, the pointer tool's rubber band selects them, a key paints the
               selection, Clear removes them
  image_paint  keys choose the paint tools; the pencil, a rectangle outline and a bucket fill
               land in the image's pixels where the mouse went, undo takes the fill back, and a
               selection dragged with the select tool carries its pixels along (leaving the
               picture transparent where they were)
"""
import os
import queue
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "installer"))
import watchdog  # noqa: E402
import installer_wizard_test as wizard  # noqa: E402

FONTS_CONF = os.path.join(HERE, "..", "..", "graphics", "tests", "fonts", "fonts.conf")
failures = []
SHOTS = None


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)
    return condition


class Picture:
    """The pixels of a window, from xwd's dump of 32-bit pixels."""

    def __init__(self, display, window):
        dump = subprocess.run(["xwd", "-id", window, "-silent", "-display", display], capture_output=True,
                              check=True).stdout
        header = struct.unpack(">25I", dump[:100])
        self.width, self.height, self.line = header[4], header[5], header[12]
        self.data = dump[header[0] + header[19] * 12:]

    def at(self, x, y):
        offset = y * self.line + x * 4
        return self.data[offset + 2], self.data[offset + 1], self.data[offset]

    def dark(self, left, top, right, bottom, below=100):
        """How many pixels of the rectangle are dark (every channel below the number)."""
        return sum(1 for y in range(top, bottom) for x in range(left, right) if max(self.at(x, y)) < below)

    def rows_with_dark(self, left, top, right, bottom):
        """The rows of the rectangle that hold a dark pixel."""
        return [y for y in range(top, bottom) if self.dark(left, y, right, y + 1)]


def near(colour, wanted, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(colour, wanted))


class App:
    """One application running in tvrun, its window at the stack's rectangle (no window manager:
    the content's origin is the stack's left and top), its reports read line by line."""

    def __init__(self, screen, machine, tvrun, script, title, origin):
        self.screen, self.origin = screen, origin
        env = dict(machine, DISPLAY=screen.display, FONTCONFIG_FILE=FONTS_CONF)
        self.process = subprocess.Popen([tvrun, script], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                        text=True)
        self.lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        deadline = time.monotonic() + 60
        self.window = None
        while self.window is None and time.monotonic() < deadline and self.process.poll() is None:
            self.window = screen.window(title)
            time.sleep(0.05)
        check(self.window is not None, f"{title}: the window shows")
        time.sleep(0.3)

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))

    def report(self, timeout=15):
        """The application's next line, or None after the time."""
        watchdog.step("waiting for a report")
        try:
            return self.lines.get(timeout=timeout)
        except queue.Empty:
            return None

    def xdotool(self, *words):
        subprocess.run(["xdotool", *words], env={"DISPLAY": self.screen.display}, check=True)

    def click(self, x, y, repeat=1):
        self.xdotool("mousemove", str(self.origin[0] + x), str(self.origin[1] + y))
        time.sleep(0.1)
        self.xdotool("click", "--repeat", str(repeat), "--delay", "80", "1")
        time.sleep(0.25)

    def drag(self, start, end):
        ox, oy = self.origin
        self.xdotool("mousemove", str(ox + start[0]), str(oy + start[1]))
        time.sleep(0.1)
        self.xdotool("mousedown", "1")
        for step in range(1, 11):
            x = start[0] + (end[0] - start[0]) * step // 10
            y = start[1] + (end[1] - start[1]) * step // 10
            self.xdotool("mousemove", str(ox + x), str(oy + y))
            time.sleep(0.03)
        self.xdotool("mouseup", "1")
        time.sleep(0.3)

    def picture(self, step):
        time.sleep(0.3)
        self.screen.screenshot(os.path.join(SHOTS, f"{step}.png"), self.window)
        return Picture(self.screen.display, self.window)

    def close(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


def expect(app, wanted, what):
    line = app.report()
    return check(line == wanted, f"{what}: the application reports {wanted!r} (it reported {line!r})")


def case_todo_list(screen, machine, tvrun, apps):
    app = App(screen, machine, tvrun, os.path.join(apps, "todo_list.tvs"), "To-do", (100, 100))
    try:
        # The entry has the focus from the start; Add by the button.
        screen.type("Buy milk")
        app.click(335, 32)
        expect(app, "items: 1 focus: Entry", "Add")
        # A click on the Add button took the focus; a click in the entry gives it back.
        app.click(150, 32)
        screen.type("Write report")
        screen.keys("Return")
        expect(app, "items: 2 focus: Entry", "Return in the entry")
        app.click(335, 32)
        app.click(150, 32)
        screen.type("Call home")
        app.click(335, 32)
        expect(app, "items: 3 focus: Entry", "typing after a click in the entry")
        picture = app.picture("todo_list-three-items")
        # Three lines of text in the list, none in the entry.
        rows = lines_of_text(picture, 25, 62, 350, 258)
        check(len(rows) == 3, f"the list shows three lines ({len(rows)})")
        check(picture.dark(25, 24, 275, 40) < 5, "the entry is empty")
        if len(rows) < 2:
            return
        # Pick the second line, mark it done, then remove the first.
        app.click(100, rows[1])
        app.click(30, 282)
        expect(app, f"items: {len(rows)} focus: Done", "Done")
        done = app.picture("todo_list-done")
        check(done.at(300, rows[1]) != picture.at(300, rows[1]), "the picked line is hilited")
        app.click(100, rows[0])
        app.click(335, 282)
        expect(app, f"items: {len(rows) - 1} focus: Remove", "Remove")
        removed = app.picture("todo_list-removed")
        check(len(lines_of_text(removed, 25, 62, 350, 258)) == len(rows) - 1, "the list shows a line less after Remove")
    finally:
        app.close()


def expect_rect(app, words, rect, what):
    """A report of the words and a rectangle that ends where the drag ended, give or take the
    pixel under the pointer and the stroke."""
    line = app.report() or ""
    ok = line.startswith(words + " ")
    if ok:
        got = [int(n) for n in line[len(words) + 1:].split(",")]
        ok = got[:2] == list(rect[:2]) and all(0 <= got[i] - rect[i] <= 3 for i in (2, 3))
    return check(ok, f"{what}: the application reports {words} {rect} (it reported {line!r})")


def lines_of_text(picture, left, top, right, bottom):
    """The middle rows of the runs of rows that hold dark pixels: one per line of text."""
    rows = picture.rows_with_dark(left, top, right, bottom)
    runs, start, last = [], None, None
    for row in rows:
        if start is None:
            start = last = row
        elif row == last + 1:
            last = row
        else:
            runs.append((start, last))
            start = last = row
    if start is not None:
        runs.append((start, last))
    return [(a + b) // 2 for a, b in runs if b - a >= 4]


def case_text_editor(screen, machine, tvrun, apps):
    app = App(screen, machine, tvrun, os.path.join(apps, "text_editor.tvs"), "Editor", (100, 100))
    try:
        app.click(250, 200)
        screen.type("Plain words then bold words")
        plain = app.picture("text_editor-typed")
        row = lines_of_text(plain, 14, 46, 470, 100)
        check(len(row) == 1, f"one line of text is drawn ({row})")
        # The last word, by a double click on it: its left and right are where its ink is.
        ink = [x for x in range(14, 470) if plain.dark(x, 46, x + 1, 100)]
        check(bool(ink), "the typed text is drawn")
        if not ink:
            return
        app.click(ink[-1] - 12, row[0] if row else 60, repeat=2)
        app.click(45, 22)
        line = app.report()
        check(line is not None and line.startswith("styled: char "), f"Bold styles the selection ({line!r})")
        # The selection's colours aside: a click below the text puts the caret at its end.
        app.picture("text_editor-bold-selected")
        app.click(250, 300)
        bold = app.picture("text_editor-bold")
        check(bold.dark(14, 46, 470, 100) > plain.dark(14, 46, 470, 100) * 1.05,
              "the bold word is drawn with more ink than the plain one")
        app.click(ink[-1] - 12, row[0] if row else 60, repeat=2)
        app.click(205, 22)
        app.report()
        app.click(250, 300)
        bigger = app.picture("text_editor-bigger")
        # At size 24 the last word is wider and taller: the ink reaches further right and lower
        # than the plain line's (the caret after it aside, a column or two).
        bigger_ink = [x for x in range(14, 470) if bigger.dark(x, 46, x + 1, 120)]
        bigger_rows = bigger.rows_with_dark(14, 46, 470, 120)
        plain_rows = plain.rows_with_dark(14, 46, 470, 120)
        check(bool(bigger_ink) and bigger_ink[-1] > ink[-1] + 20, "the word at size 24 is drawn wider")
        check(bool(bigger_rows) and bool(plain_rows) and bigger_rows[-1] > plain_rows[-1] + 4,
              "the line with the word at size 24 is taller")
        app.click(395, 22)
        expect(app, "saved: 27", "Save")
        # Select all and delete, then Open brings the text back.
        app.click(250, 200)
        screen.keys("ctrl+a", "BackSpace")
        empty = app.picture("text_editor-cleared")
        # Only the caret is left: dark pixels in one or two columns.
        columns = [x for x in range(14, 470) if empty.dark(x, 46, x + 1, 120)]
        check(len(columns) <= 2, f"the field is empty after select all and delete (ink in columns {columns})")
        app.click(475, 22)
        expect(app, "opened: 1", "Open")
        opened = app.picture("text_editor-opened")
        check(opened.dark(14, 46, 470, 120) > 0, "the opened text is drawn")
        with open(os.path.join(machine["TMPDIR"], "editor.txt"), encoding="utf-8") as handle:
            check(handle.read() == "Plain words then bold words", "the saved file holds the typed text")
    finally:
        app.close()


def case_paint_card(screen, machine, tvrun, apps):
    app = App(screen, machine, tvrun, os.path.join(apps, "paint_card.tvs"), "Paint", (100, 100))
    try:
        app.click(50, 22)
        app.drag((40, 60), (160, 150))
        expect_rect(app, "drawn: rectangle", (40, 60, 160, 150), "the rectangle drawn by a drag")
        app.click(140, 22)
        app.drag((220, 80), (340, 200))
        expect_rect(app, "drawn: oval", (220, 80, 340, 200), "the oval drawn by a drag")
        drawn = app.picture("paint_card-drawn")
        background = drawn.at(400, 300)
        check(drawn.at(100, 105) != background, "the rectangle is filled")
        check(drawn.at(280, 140) != background, "the oval is filled")
        check(drawn.at(225, 85) == background, "the oval's bounding box corner stays the card's")
        # The pointer tool; a rubber band around both shapes selects them, "r" paints them red.
        app.click(320, 22)
        app.drag((20, 50), (380, 240))
        screen.keys("r")
        expect(app, "painted: 2 red", "the selection painted by a key")
        red = app.picture("paint_card-red")
        check(near(red.at(100, 105), (255, 0, 0)), f"the rectangle is red ({red.at(100, 105)})")
        check(near(red.at(280, 140), (255, 0, 0)), f"the oval is red ({red.at(280, 140)})")
        app.click(470, 372)
        expect(app, "cleared: 0", "Clear")
        cleared = app.picture("paint_card-cleared")
        check(cleared.at(100, 105) == background, "the card is empty again")
    finally:
        app.close()


def case_image_paint(screen, machine, tvrun, apps):
    app = App(screen, machine, tvrun, os.path.join(apps, "image_paint.tvs"), "Painting", (100, 100))
    try:
        expect(app, "ready", "the painting card")
        # The canvas lies at (20, 20) of the card; its pixels are white.
        screen.keys("p")
        expect(app, "key p pencil tool", "the pencil chosen by a key")
        app.drag((40, 40), (140, 40))
        pencil = app.picture("image_paint-pencil")
        check(near(pencil.at(40, 40), (200, 0, 0)) and near(pencil.at(140, 40), (200, 0, 0)),
              f"the pencil line runs from end to end ({pencil.at(40, 40)}, {pencil.at(140, 40)})")
        check(near(pencil.at(90, 42), (255, 255, 255)), "the pencil line is one pixel high")
        screen.keys("r")
        expect(app, "key r rectangle tool", "the rectangle tool")
        app.drag((60, 80), (200, 180))
        outlined = app.picture("image_paint-rectangle")
        check(near(outlined.at(60, 120), (200, 0, 0)), f"the rectangle's left side ({outlined.at(60, 120)})")
        check(near(outlined.at(200, 180), (200, 0, 0)), f"the rectangle's corner ({outlined.at(200, 180)})")
        check(near(outlined.at(130, 130), (255, 255, 255)), "the rectangle is not filled")
        screen.keys("b")
        expect(app, "key b bucket tool", "the bucket tool")
        app.click(130, 130)
        filled = app.picture("image_paint-bucket")
        check(near(filled.at(130, 130), (0, 0, 200)), f"the bucket fills inside ({filled.at(130, 130)})")
        check(near(filled.at(250, 130), (255, 255, 255)), "the fill stops at the outline")
        screen.keys("u")
        expect(app, "key u bucket tool", "undo")
        undone = app.picture("image_paint-undone")
        check(near(undone.at(130, 130), (255, 255, 255)), f"undo takes the fill back ({undone.at(130, 130)})")
        check(near(undone.at(60, 120), (200, 0, 0)), "undo keeps the rectangle")
        # Select around the pencil line's start, then drag the selection down by 100.
        screen.keys("s")
        expect(app, "key s select tool", "the select tool")
        app.drag((30, 30), (50, 50))
        selected = app.picture("image_paint-selected")
        check(selected.dark(30, 30, 50, 31) > 0, "the selection shows its dashed outline")
        app.drag((40, 40), (40, 140))
        screen.keys("n")
        expect(app, "key n browse tool", "back to browse (the selection is dropped)")
        moved = app.picture("image_paint-moved")
        check(near(moved.at(40, 140), (200, 0, 0)), f"the selection carried the line ({moved.at(40, 140)})")
        # The lifted pixels leave the picture transparent there: the card shows through.
        check(moved.at(40, 40) == moved.at(400, 300), f"and left the card showing ({moved.at(40, 40)})")
    finally:
        app.close()


CASES = {"todo_list": case_todo_list, "text_editor": case_text_editor, "paint_card": case_paint_card,
         "image_paint": case_image_paint}


def main():
    global SHOTS
    watchdog.arm()
    tvrun, apps, out = (os.path.abspath(path) for path in sys.argv[1:4])
    SHOTS = os.path.join(out, "apps")
    os.makedirs(SHOTS, exist_ok=True)
    scratch = tempfile.mkdtemp(prefix="tarvish-apps-")
    # At 96 dots per inch one stack pixel is one screen pixel.
    screen = wizard.Screen("1280x1024x24", ("-noreset", "-dpi", "96"))
    try:
        for case in sys.argv[4:]:
            watchdog.step(case)
            root = os.path.join(scratch, case)
            machine = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": os.path.join(root, "home"),
                       "XDG_CONFIG_HOME": os.path.join(root, "config"), "XDG_DATA_HOME": os.path.join(root, "data"),
                       "XDG_CACHE_HOME": os.path.join(root, "cache"), "XDG_RUNTIME_DIR": os.path.join(root, "run"),
                       "TMPDIR": os.path.join(root, "tmp"), "TARVISH_SYSTEM_ROOT": os.path.join(root, "system")}
            for key, folder in machine.items():
                if key != "PATH":
                    os.makedirs(folder, mode=0o700, exist_ok=True)
            for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LD_LIBRARY_PATH"):
                if name in os.environ:
                    machine[name] = os.environ[name]
            CASES[case](screen, machine, tvrun, apps)
    finally:
        screen.stop()
        shutil.rmtree(scratch, ignore_errors=True)
    failures.extend(wizard.failures)
    if failures:
        print(f"{len(failures)} failed")
        return 1
    print("passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
