# SPDX-License-Identifier: MIT
"""pid-regulator where a new user broke it: pastes from an empty clipboard, click storms under a
small stack, huge field texts, small and scaled screens, the taskbar text, a linked executable,
no display at all.

Run: PID_REGULATOR=<build>/bin/pid-regulator python3 -m unittest discover -s tests/e2e
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11 import ProgramTestCase, Session, TimeoutError_, wait_for  # noqa: E402

MAIN_TITLE = r"10\*sin\(\(i-pid\)/40\)\."
COMMA = "ru_RU.UTF-8"

# Client-area rectangles (x, y, width, height) of the layout, in the window's own pixels.
CHART = (208, 20, 769, 465)
# The chart's blue title at its top left, on the screen also when the window is larger.
CHART_TITLE = (208, 20, 300, 40)
BUTTON = (48, 456, 121, 25)
RICH_EDIT = (8, 496, 969, 49)
EDIT1 = (16 + 24, 16 + 40, 129, 21)
EDIT2 = (16 + 24, 16 + 96, 129, 21)
LABEL7 = (16 + 112, 16 + 368, 33, 13)
BLUE = (0, 0, 255)


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as f:
        return next(int(line.split()[1]) for line in f if line.startswith("VmRSS:")) / 1024


def is_dark(r, g, b):
    return r + g + b < 200


class Window:
    """A top-level window of the program on the screen; rectangles are in its client pixels,
    which the scale factor maps to screen pixels."""

    def __init__(self, session, window, scale=1.0):
        self.session = session
        self.window = window
        self.scale = scale
        self.origin = session.client_origin(window)

    def absolute(self, rect):
        x, y, w, h = (round(v * self.scale) for v in rect)
        return (self.origin[0] + x, self.origin[1] + y, w, h)

    def shot(self, rect):
        return self.session.screenshot(self.absolute(rect))

    def point(self, rect, dx=None, dy=None):
        x, y, w, h = self.absolute(rect)
        return (x + (w // 2 if dx is None else round(dx * self.scale)),
                y + (h // 2 if dy is None else round(dy * self.scale)))

    def click(self, rect, button=1, dx=None, dy=None):
        self.session.click(*self.point(rect, dx, dy), button=button)
        # The pointer is part of the screen's picture; keep it out of the rectangles looked at.
        self.session.move_mouse_away()


class Faults(ProgramTestCase):
    def screen(self, width, height):
        """A session of its own, for a screen of another size than the usual one."""
        session = Session(width=width, height=height)
        session.__enter__()
        self.addCleanup(session.close)
        return session

    def started(self, session=None, argv=None, scale=1.0, lang=COMMA, **env):
        """Starts the program and waits until its main window has painted its chart's title."""
        session = session or self.session
        program = session.start(argv or [self.program_path], nice=10, LANG=lang, **env)
        window = Window(session, session.wait_window(MAIN_TITLE, program=program), scale)
        wait_for(lambda: window.shot(CHART_TITLE).count_colour(BLUE, tolerance=60) > 0, 30,
                 "the first paint")
        return program, window

    def assertExitsCleanly(self, session, program, window, timeout=60):
        session.close_window(window.window)
        self.assertEqual(program.wait_exit(timeout), 0, program.output())

    def assertAlive(self, program, what):
        time.sleep(0.3)
        self.assertTrue(program.running(), f"the program died after {what}:\n{program.output()}")

    # Pastes -------------------------------------------------------------------------------

    def fill_selection(self, session, selection, text):
        """Makes xclip own the selection with the text until the session ends."""
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
            f.write(text)
        self.addCleanup(os.unlink, f.name)
        session.start(["xclip", "-quiet", "-selection", selection, "-i", f.name])
        wait_for(lambda: session.tool(["xclip", "-o", "-selection", selection],
                                      check=False).stdout.decode() == text,
                 10, f"xclip to own the {selection} selection")

    def test_pasting_from_an_empty_clipboard_is_ignored(self):
        # A fresh X server: neither the clipboard nor the primary selection has an owner.
        session = self.session
        program, window = self.started(session)
        description = window.shot(RICH_EDIT)
        for target, rect in (("the description", RICH_EDIT), ("Edit1", EDIT1)):
            window.click(rect)
            for keys in ("ctrl+v", "shift+Insert"):
                session.key(keys)
                self.assertAlive(program, f"{keys} in {target}")
            window.click(rect, button=2)
            self.assertAlive(program, f"a middle click in {target}")
            # The context menu offers Paste; with nothing to paste it does nothing.
            window.click(rect, button=3)
            session.key("p")
            session.key("Escape")
            self.assertAlive(program, f"the context menu's Paste in {target}")
        after = window.shot(RICH_EDIT)
        changed = sum(a != b for a, b in zip(description.data, after.data))
        self.assertLess(changed, 3 * 60, "only the caret may differ in the description")
        self.assertExitsCleanly(session, program, window)

    def test_pasting_text_still_works(self):
        session = self.session
        program, window = self.started(session)
        text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
        self.fill_selection(session, "clipboard", text)
        left, right = (30, 2, 100, 20), (400, 2, 560, 45)
        for keys in ("ctrl+v", "shift+Insert"):
            window.click(RICH_EDIT)
            session.key("ctrl+a")
            session.key("BackSpace")
            wait_for(lambda: window.shot(RICH_EDIT).count(is_dark, left) == 0, 5,
                     "the description box to be empty")
            session.key(keys)
            pasted = wait_for(lambda: (lambda box: box if box.count(is_dark, left) > 20 else None)(
                window.shot(RICH_EDIT)), 5, f"{keys} to paste")
            self.assertEqual(pasted.count(is_dark, right), 0, "only the pasted text is shown")
        # A middle click pastes the primary selection where it lands, at the end of the text.
        self.fill_selection(session, "primary", "M" * 80)
        window.click(RICH_EDIT, button=2, dx=right[0] + 10)
        wait_for(lambda: window.shot(RICH_EDIT).count(is_dark, right) > 50, 5,
                 "the middle click to paste")
        self.keep(window.shot(RICH_EDIT), "pasted")

        # Into a field: Kp becomes a text that is not a number, which the run reports.
        window.click(EDIT1)
        session.key("ctrl+a")
        session.key("ctrl+v")
        window.click(BUTTON)
        self.dismiss_report(session, "^pid-regulator$")
        self.assertExitsCleanly(session, program, window)

    # Stack --------------------------------------------------------------------------------

    def test_nested_runs_with_a_long_field_under_a_small_stack_are_survived(self):
        # Runs nested up to the bound, a long field drawn and a run reporting it, deep inside.
        session = self.session
        program, window = self.started(
            session, ["sh", "-c", 'ulimit -s 128 && exec "$0"', self.program_path])
        self.fill_selection(session, "clipboard", "x" * 200_000)
        x, y = window.point(BUTTON)
        storm = session.start(["xdotool", "mousemove", "--sync", str(x), str(y),
                               "click", "--repeat", "2500", "--delay", "1", "1"])
        # Into Kp from the keyboard while the runs nest (the pointer stays on the button).
        time.sleep(1)
        session.key(*["shift+Tab"] * 7, "ctrl+v")
        wait_for(lambda: not storm.running(), 120, "the clicks")
        window.click(BUTTON)
        self.assertAlive(program, "the clicks, the paste and the press")
        # Every report of the long field is dismissed, then the program ends.
        closed = False
        deadline = time.monotonic() + 150
        while program.running() and time.monotonic() < deadline:
            reports = session.windows("^pid-regulator$")
            for report in reports:
                session.activate(report)
                session.key("Return")
            if not reports and not closed:
                session.close_window(window.window)
                closed = True
            # Until the keys or the close show: the reports gone or a new one open, or the end;
            # keys that went unheard are sent again.
            try:
                wait_for(lambda: not program.running()
                         or session.windows("^pid-regulator$") != reports,
                         5, "the reports or the window to answer")
            except TimeoutError_:
                pass
        self.assertEqual(program.wait_exit(10), 0, program.output())

    def test_a_stack_of_80_kib_is_refused_with_one_line(self):
        session = self.session
        program = session.start(["sh", "-c", 'ulimit -s 80 && exec "$0"', self.program_path])
        self.assertEqual(program.wait_exit(30), 1, program.output())
        self.assertRegex(program.output(), r"\Apid-regulator: the stack limit \(80 KiB\) is too "
                         r"small; at least \d+ KiB are needed\n\Z")

    def test_a_click_storm_under_a_small_stack_is_survived(self):
        # 128 KiB of stack leave room for a few nested runs besides the reserve of the deepest: a
        # storm of 300 clicks in 1.5 s nests runs up to the bound, the presses beyond it are
        # ignored.
        session = self.session
        program, window = self.started(
            session, ["sh", "-c", 'ulimit -s 128 && exec "$0"', self.program_path])
        x, y = window.point(BUTTON)
        session.tool(["xdotool", "mousemove", "--sync", str(x), str(y),
                      "click", "--repeat", "300", "--delay", "5", "1"])
        session.move_mouse_away()
        self.assertAlive(program, "the click storm")
        # The window answers while the runs go on: a digit typed into Ki shows.
        ki = (16 + 24, 16 + 96, 129, 21)
        before = window.shot(ki)
        window.click(ki)
        session.key("End", "5")
        wait_for(lambda: window.shot(ki).data != before.data, 20, "the typed digit")
        # The program ends only once every run under way has finished.
        self.assertExitsCleanly(session, program, window, timeout=150)

    # Long texts ---------------------------------------------------------------------------

    def test_a_10_mb_field_text_leaves_the_window_usable(self):
        session = self.session
        program, window = self.started(session)
        text = "x" * 10_000_000
        self.fill_selection(session, "clipboard", text)
        window.click(EDIT1)
        session.key("ctrl+a")
        before = window.shot(EDIT1)
        session.key("ctrl+v")
        wait_for(lambda: window.shot(EDIT1).data != before.data, 60, "the paste")
        # Idle with the focus in the field the text stays; only the caret, at the end of the text
        # on the right, blinks as in a short field.
        left = (EDIT1[0] + 3, EDIT1[1] + 3, 60, EDIT1[3] - 6)
        time.sleep(1)
        idle = window.shot(left)
        time.sleep(2)
        self.assertEqual(window.shot(left).data, idle.data, "the idle field changed")

        # The report appears on the screen, its middle left out; Ctrl+C copies all of it.
        window.click(BUTTON)
        report = session.wait_window("^pid-regulator$", timeout=60)
        x, y = session.client_origin(report)
        w, h = session.client_size(report)
        self.assertTrue(0 <= x and 0 <= y and x + w <= session.width and y + h <= session.height,
                        f"the report at {(x, y, w, h)}")
        self.keep(session.screenshot((x, y, w, h)), "report")
        session.activate(report)
        session.key("ctrl+c")
        message = f"'{text}' is not a valid floating point value."
        wait_for(lambda: message in session.tool(
            ["xclip", "-o", "-selection", "clipboard"], check=False).stdout.decode(),
            30, "the whole message on the clipboard")
        session.key("Return")
        session.wait_no_window("^pid-regulator$")
        self.assertExitsCleanly(session, program, window)

    def test_a_10_mb_field_text_is_edited_and_selected_whole(self):
        session = self.session
        program, window = self.started(session)
        text = "x" * 10_000_000
        self.fill_selection(session, "clipboard", text)
        window.click(EDIT1)
        session.key("ctrl+a")
        before = window.shot(EDIT1)
        session.key("ctrl+v")
        wait_for(lambda: window.shot(EDIT1).data != before.data, 60, "the paste")
        # A digit typed at the start shows at once; the caret and word keys work in the text.
        before = window.shot(EDIT1)
        session.key("Home", "5", "ctrl+Right", "End", "BackSpace", "Home")
        wait_for(lambda: window.shot(EDIT1).data != before.data, 5, "the typed digit")
        self.keep(window.shot(EDIT1), "typed")
        # Back into the field from the keyboard: the whole text is selected, as a short one.
        session.key("Tab")
        selected = session.selected_text(lambda: session.key("shift+Tab", "ctrl+c"), "clipboard")
        self.assertEqual(len(selected), len(text), "the selection's length")
        self.assertEqual(selected, "5" + text[:-1], "the selected text")
        self.assertExitsCleanly(session, program, window)

    # The long field against a short one --------------------------------------------------

    def paste_into(self, session, window, field, text):
        """Replaces the field's text by a paste from the clipboard, the caret at its end."""
        self.fill_selection(session, "clipboard", text)
        window.click(field)
        before = window.shot(field)
        session.key("ctrl+a", "ctrl+v")
        wait_for(lambda: window.shot(field).data != before.data, 60, "the paste")

    def field_text(self, session, window, field):
        """The whole text of the field, copied from it."""
        window.click(field)
        return session.selected_text(lambda: session.key("ctrl+a", "ctrl+c"), "clipboard")

    def test_replace_all_pastes_of_10_mb_keep_the_memory_bounded(self):
        session = self.session
        program, window = self.started(session)
        # Text in the field's left part changes from one paste to the next; the caret, at the end
        # of the text, stays out of it.
        left = (EDIT1[0] + 3, EDIT1[1] + 3, 60, EDIT1[3] - 6)
        resident = []
        owner = None
        for paste in range(8):
            # Each paste from a new owner, which takes the clipboard from the one before.
            with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False) as f:
                f.write("xy"[paste % 2] * 10_000_000)
            self.addCleanup(os.unlink, f.name)
            before_owner = owner
            owner = session.start(["xclip", "-quiet", "-selection", "clipboard", "-i", f.name])
            wait_for(lambda: (not before_owner.running()) if before_owner else session.tool(
                ["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"],
                check=False).returncode == 0, 30, "xclip to own the clipboard")
            before = window.shot(left)
            window.click(EDIT1)
            session.key("ctrl+a", "ctrl+v")
            wait_for(lambda: window.shot(left).data != before.data, 60, f"paste {paste + 1}")
            resident.append(resident_mib(program.process.pid))
        # One copy of the text takes 20 MB in the field's characters; the undo history may keep
        # a few, never one for each paste. AddressSanitizer keeps freed memory aside for a
        # while, so there the resident size says nothing about what the field holds.
        if os.environ.get("PID_SANITIZED") != "1":
            self.assertLess(resident[-1] - resident[0], 150,
                            f"resident MiB after each paste: {resident}")
        self.assertExitsCleanly(session, program, window)

    def test_undo_after_a_paste_takes_back_only_the_typing_after_it(self):
        session = self.session
        program, window = self.started(session)
        long_text = "x" * 200_000
        self.paste_into(session, window, EDIT1, long_text)
        short_text = self.field_text(session, window, EDIT2)
        self.fill_selection(session, "clipboard", "XYZ")
        for field in (EDIT1, EDIT2):
            window.click(field)
            session.key("End", "ctrl+v")
            session.type_text("abc")
            session.key("ctrl+z")
        self.assertEqual(self.field_text(session, window, EDIT2), short_text + "XYZ")
        long_after = self.field_text(session, window, EDIT1)
        self.assertEqual((len(long_after), long_after[-8:]), (200_003, "xxxxxXYZ"))
        self.assertExitsCleanly(session, program, window)

    def test_left_and_right_with_a_selection_land_as_in_a_short_field(self):
        session = self.session
        program, window = self.started(session)
        ending = "abcdef"
        self.paste_into(session, window, EDIT1, "x" * 200_000 + ending)
        self.paste_into(session, window, EDIT2, ending)
        for keys in (("End", "shift+Left", "shift+Left", "shift+Left", "Right"),
                     ("End", "shift+Left", "shift+Left", "shift+Left", "Left"),
                     ("ctrl+a", "Left"), ("ctrl+a", "Right")):
            with self.subTest(keys=keys):
                landed = []
                for field in (EDIT1, EDIT2):
                    window.click(field)
                    session.key(*keys, "Q")
                    text = self.field_text(session, window, field)
                    at = text.index("Q")
                    landed.append("at the start" if at == 0
                                  else f"{len(text) - 1 - at} before the end")
                    session.key("ctrl+z")
                self.assertEqual(landed[0], landed[1], "where the caret landed")
        self.assertExitsCleanly(session, program, window)

    def test_double_clicks_select_a_word_as_in_a_short_field(self):
        session = self.session
        program, window = self.started(session)
        ending = " alpha beta gamma delta"
        self.paste_into(session, window, EDIT1, "x" * 200_000 + ending)
        self.paste_into(session, window, EDIT2, "x" * 40 + ending)
        for dx in range(40, 125, 6):
            with self.subTest(dx=dx):
                words = []
                for field in (EDIT1, EDIT2):
                    window.click(field)
                    session.key("End")
                    # Not a triple click with the click before.
                    time.sleep(0.5)
                    x, y = window.point(field, dx=dx)
                    words.append(session.selected_text(lambda: session.tool(
                        ["xdotool", "mousemove", "--sync", str(x), str(y), "click",
                         "--repeat", "2", "--delay", "40", "1"])))
                self.assertEqual(words[0], words[1])
                self.assertNotIn(" ", words[0])
        self.assertExitsCleanly(session, program, window)

    def test_tab_into_a_long_field_keeps_the_primary_selection(self):
        session = self.session
        program, window = self.started(session)
        self.paste_into(session, window, EDIT1, "x" * 1_000_000)
        window.click(EDIT2)
        placeholder, owner = session.own_selection()
        # The field selects its whole text, which shows, and copies it nowhere, as a short one.
        unselected = window.shot(EDIT1)
        session.key("shift+Tab")
        wait_for(lambda: window.shot(EDIT1).data != unselected.data, 10, "the selection to show")
        time.sleep(0.5)
        self.assertTrue(owner.running(), "the user's primary selection was replaced")
        self.assertEqual(session.selection(), placeholder)
        copied = session.selected_text(lambda: session.key("ctrl+c"), "clipboard")
        self.assertEqual(len(copied), 1_000_000)
        self.assertExitsCleanly(session, program, window)

    def test_separators_draw_and_take_clicks_as_in_a_short_field(self):
        session = self.session
        program, window = self.started(session)
        start = "ab\u2028cd\nef\u2029gh ij"
        self.paste_into(session, window, EDIT1, start + "x" * 200_000)
        self.paste_into(session, window, EDIT2, start + "x" * 60)
        for field in (EDIT1, EDIT2):
            window.click(field)
            session.key("Home")
        # Without the focus neither draws a caret.
        window.click(RICH_EDIT)
        long_field, short_field = window.shot(EDIT1), window.shot(EDIT2)
        self.keep(long_field, "long")
        self.keep(short_field, "short")
        self.assertEqual(long_field.data, short_field.data, "the fields look different")
        # Clicks across the field, scrolled to its start, land after the same character.
        for dx in range(4, 125, 3):
            with self.subTest(dx=dx):
                before = []
                for field, length in ((EDIT1, len(start) + 200_000), (EDIT2, len(start) + 60)):
                    window.click(field)
                    session.key("Home")
                    # Not a double click with the click before: the pause is longer than the
                    # double-click interval (Qt's 400 ms), and time itself is what it waits for.
                    time.sleep(0.5)
                    window.click(field, dx=dx)
                    copied = session.selected_text(lambda: session.key("shift+End", "ctrl+c"),
                                                   "clipboard")
                    before.append(length - len(copied))
                self.assertEqual(before[0], before[1], "characters before the caret")
        self.assertExitsCleanly(session, program, window)

    # Screens ------------------------------------------------------------------------------

    def assertStartButtonWorks(self, width, height, scale=None):
        """On a screen of the size, the start button lies on the screen and starts a run."""
        usual = (width, height) == (self.session.width, self.session.height)
        session = self.session if usual else self.screen(width, height)
        env = {"QT_SCALE_FACTOR": scale} if scale else {}
        program, window = self.started(session, scale=float(scale or 1), **env)
        x, y, w, h = window.absolute(BUTTON)
        centre = (x + w // 2, y + h // 2)
        self.assertTrue(0 <= x and 0 <= y and centre[0] < width and centre[1] < height,
                        f"the start button at {(x, y, w, h)} on a {width} x {height} screen")
        self.keep(session.screenshot(), "screen")
        display = window.shot(LABEL7)
        window.click(BUTTON)
        wait_for(lambda: window.shot(LABEL7).data != display.data, 20, "a run to show its output")
        # The run finishes, then the program ends.
        self.assertExitsCleanly(session, program, window)
        return window

    def test_a_screen_with_room_keeps_the_designed_place(self):
        window = self.assertStartButtonWorks(1600, 1200)
        # The client area the classic frame leaves of the outer rectangle 399, 270.
        self.assertEqual(window.origin, (403, 293))

    def test_an_800_x_600_screen_shows_the_start_button(self):
        window = self.assertStartButtonWorks(800, 600)
        # Moved left and up just enough: the outer rectangle ends at the screen's bottom edge.
        self.assertEqual(window.origin, (4, 600 - 594 + 23))

    def test_scaled_by_1_5_the_start_button_is_on_screen(self):
        self.assertStartButtonWorks(1400, 1000, "1.5")

    def test_scaled_by_2_the_start_button_is_on_screen(self):
        self.assertStartButtonWorks(1400, 1000, "2")

    # Names --------------------------------------------------------------------------------

    def icon_names(self, session, window):
        """WM_ICON_NAME and _NET_WM_ICON_NAME of a window; None for a missing property."""
        names = []
        for prop in ("WM_ICON_NAME", "_NET_WM_ICON_NAME"):
            line = session.tool(["xprop", "-id", str(window), prop]).stdout.decode()
            names.append(line.split(" = ", 1)[1].strip().strip('"') if " = " in line else None)
        return names

    def dismiss_report(self, session, title):
        report = session.wait_window(title, timeout=20)
        session.activate(report)
        session.key("Return")
        session.wait_no_window(title)

    def test_the_taskbar_text_is_the_application_title(self):
        session = self.session
        program, window = self.started(session)
        self.assertEqual(self.icon_names(session, window.window), ["pid-regulator"] * 2)
        self.assertExitsCleanly(session, program, window)

    def test_a_link_named_link_exe_is_titled_link(self):
        folder = tempfile.mkdtemp(prefix="pid-e2e-link-")
        self.addCleanup(shutil.rmtree, folder, True)
        link = os.path.join(folder, "LINK.EXE")
        os.symlink(self.program_path, link)
        session = self.session
        # Under a point the start text 10,0 is reported before the window, captioned with the
        # title.
        program = session.start([link], nice=10, LANG="C")
        self.dismiss_report(session, "^Link$")
        window = Window(session, session.wait_window(MAIN_TITLE, program=program))
        self.assertEqual(self.icon_names(session, window.window), ["Link"] * 2)
        self.assertExitsCleanly(session, program, window)

    # No display ---------------------------------------------------------------------------

    def test_without_a_display_it_says_so_and_exits_1(self):
        env = {k: v for k, v in os.environ.items()
               if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        result = subprocess.run([self.program_path], env=env, capture_output=True, timeout=30)
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr.decode(),
                         "pid-regulator: needs a graphical display (DISPLAY is not set)\n")
        self.assertEqual(result.stdout, b"")

