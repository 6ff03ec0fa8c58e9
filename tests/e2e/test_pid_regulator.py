# SPDX-License-Identifier: MIT
"""pid-regulator as a person uses it: a real X server, a window manager, mouse and keys.

Run: python3 test_pid_regulator.py --program <build>/bin/pid-regulator [unittest arguments]
"""

import os
import shutil
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11 import Session, TimeoutError_, wait_for  # noqa: E402

PROGRAM = None
ARTIFACTS = None

# Window searches go by the title's ASCII part: the legacy title property of a program in the
# C locale cannot carry Cyrillic. The whole caption is checked from the UTF-8 property.
MAIN_TITLE = r"10\*sin\(\(i-pid\)/40\)\."
CAPTION = "ПИД-регулятор для функции 10*sin((i-pid)/40)."
# The error report is captioned with the application title: the executable's name.
REPORT_TITLE = r"^pid-regulator$"
COMMA = "ru_RU.UTF-8"
POINT = "C"

# Client-area rectangles (x, y, width, height) of the layout.
CHART = (208, 20, 769, 465)
GROUP = (16, 16, 177, 425)
BUTTON = (48, 456, 121, 25)
RICH_EDIT = (8, 496, 969, 49)


def in_group(x, y, w, h):
    return (GROUP[0] + x, GROUP[1] + y, w, h)


EDITS = {
    "Edit1": in_group(24, 40, 129, 21),
    "Edit2": in_group(24, 96, 129, 21),
    "Edit6": in_group(96, 128, 57, 21),
    "Edit7": in_group(96, 160, 57, 21),
    "Edit3": in_group(24, 208, 129, 21),
    "Edit4": in_group(24, 272, 129, 21),
    "Edit5": in_group(24, 336, 129, 21),
}
LABEL7 = in_group(112, 368, 33, 13)
LABEL9 = in_group(112, 384, 33, 13)
# Everything a run changes: both displays and the chart, in one rectangle.
LIVE = (LABEL7[0], CHART[1], CHART[0] + CHART[2] - LABEL7[0], CHART[3])

RED, BLUE, GREEN, YELLOW = (255, 0, 0), (0, 0, 255), (0, 128, 0), (255, 255, 0)
CURVE_COLOURS = {"red": RED, "blue": BLUE, "green": GREEN, "yellow": YELLOW}

RUN_TIMEOUT = 60
# A run changes the chart at every step (about 64 per second); this long without a change
# means no run is going on.
QUIET = 1.0


def is_dark(r, g, b):
    return r + g + b < 200


class Regulator:
    """The program's main window on the screen."""

    def __init__(self, session, program, window):
        self.session = session
        self.program = program
        self.window = window
        self.origin = session.client_origin(window)

    def absolute(self, rect):
        x, y, w, h = rect
        return (self.origin[0] + x, self.origin[1] + y, w, h)

    def shot(self, rect):
        return self.session.screenshot(self.absolute(rect))

    def click(self, rect):
        x, y, w, h = self.absolute(rect)
        self.session.click(x + w // 2, y + h // 2)
        # A pointer over the button would change its look; keep it out of the pictures.
        self.session.move_mouse_away()

    def press_start(self):
        self.click(BUTTON)

    def set_field(self, name, text):
        self.click(EDITS[name])
        self.session.key("ctrl+a")
        self.session.key("BackSpace")
        if text:
            self.session.type_text(text)

    def wait_change(self, since, rect=LIVE, timeout=RUN_TIMEOUT):
        return wait_for(lambda: self.shot(rect).data != since.data, timeout,
                        "the window to change")

    def wait_quiet(self, rect=LIVE, timeout=RUN_TIMEOUT):
        """Waits until the rectangle has not changed for QUIET seconds; returns the picture."""
        deadline = time.monotonic() + timeout
        last = self.shot(rect)
        changed = time.monotonic()
        while time.monotonic() - changed < QUIET:
            if time.monotonic() > deadline:
                raise TimeoutError_(f"the window kept changing for {timeout} s")
            time.sleep(0.05)
            current = self.shot(rect)
            if current.data != last.data:
                last, changed = current, time.monotonic()
        return last

    def run_once(self):
        """Presses the start button and waits for the run's last step; returns the picture."""
        before = self.shot(LIVE)
        self.press_start()
        self.wait_change(before)
        return self.wait_quiet()


class EndToEnd(unittest.TestCase):
    def setUp(self):
        self.session = Session()
        self.session.__enter__()
        self.addCleanup(self.session.close)

    def launch(self, lang=COMMA):
        return self.session.start([PROGRAM], LANG=lang)

    def main_window(self, program):
        window = self.session.wait_window(MAIN_TITLE, program=program)
        regulator = Regulator(self.session, program, window)
        # Mapped is not yet painted: wait until the chart shows its blue title and legend.
        def painted():
            chart = regulator.shot(CHART)
            return chart if chart.count_colour(BLUE) > 0 else None

        empty = wait_for(painted, 30, "the first paint")
        self.legend = {name: empty.count_colour(colour) for name, colour in CURVE_COLOURS.items()}
        return regulator

    def started(self, lang=COMMA):
        return self.main_window(self.launch(lang))

    def keep(self, image, name):
        """Saves a picture next to the test's output for a person to look at."""
        if ARTIFACTS:
            os.makedirs(ARTIFACTS, exist_ok=True)
            image.save(os.path.join(ARTIFACTS, f"{self.id().split('.')[-1]}-{name}.ppm"))

    def curve_growth(self, chart):
        """Pixels of each curve colour beyond those of the legend in the empty chart."""
        return {name: chart.count_colour(colour) - self.legend[name]
                for name, colour in CURVE_COLOURS.items()}

    def assertColours(self, image, minimum, where):
        for name, colour in CURVE_COLOURS.items():
            found = image.count_colour(colour)
            if found < minimum:
                self.keep(image, f"missing-{name}")
            self.assertGreaterEqual(found, minimum, f"{name} pixels in {where}")

    def assertExitsCleanly(self, program, timeout=30):
        self.assertEqual(program.wait_exit(timeout), 0, program.output())

    def assertReportShown(self):
        report = self.session.wait_window(REPORT_TITLE, timeout=20)
        self.assertEqual(self.session.title(report), "pid-regulator")
        return report

    def dismissReport(self, report):
        self.session.activate(report)
        self.session.key("Return")
        self.session.wait_no_window(REPORT_TITLE, timeout=20)

    # Start-up ------------------------------------------------------------------------------

    def test_startup_under_a_comma_shows_the_whole_window(self):
        regulator = self.started(COMMA)
        self.assertTrue(self.session.title(regulator.window).startswith(CAPTION + " "))
        whole = regulator.shot((0, 0, 985, 550))
        self.keep(whole, "window")
        background = whole.pixel(200, 8)

        group = whole.crop(*GROUP)
        frame = group.count(lambda r, g, b: (r, g, b) != background, (0, 30, 4, 380))
        self.assertGreater(frame, 300, "the group box frame")
        for name, rect in EDITS.items():
            field = whole.crop(*rect)
            self.assertGreater(field.count_colour((255, 255, 255)), rect[2] * rect[3] // 3,
                               f"{name} has a white interior")
            # The focused field shows its text selected, light on dark.
            inside = (3, 3, rect[2] - 6, rect[3] - 6)
            self.assertGreater(field.count(lambda r, g, b: r + g + b < 600, inside), 3,
                               f"{name} shows its default text")
        button = whole.crop(*BUTTON)
        self.assertGreater(button.count(is_dark), 40, "the button caption")
        for label, colour in ((LABEL7, YELLOW), (LABEL9, GREEN)):
            self.assertGreater(whole.crop(*label).count_colour(colour, tolerance=40), 5,
                               "a display shows 0,0 in its colour")

        description = whole.crop(*RICH_EDIT)
        self.assertGreater(description.count(is_dark, (400, 0, 560, 49)), 100,
                           "the description runs across the box")

        chart = whole.crop(*CHART)
        title = chart.count(lambda r, g, b: b > 150 and r < 100 and g < 100, (0, 0, 400, 40))
        self.assertGreater(title, 20, "the blue chart title at the top left")
        self.assertColours(chart, 4, "the legend")
        legend_box = chart.count_colour((255, 255, 255), (0, CHART[3] // 2, CHART[2], CHART[3] // 2))
        self.assertGreater(legend_box, 500, "the white legend box in the lower half")
        self.assertLess(chart.count_colour(YELLOW), 200, "no curves before the first run")

    def test_startup_under_a_point_reports_before_the_window(self):
        program = self.launch(POINT)
        report = self.assertReportShown()
        self.assertEqual(self.session.windows(MAIN_TITLE), [], "main window before the report")
        self.dismissReport(report)
        regulator = self.main_window(program)
        self.assertTrue(self.session.title(regulator.window).startswith(CAPTION))
        description = wait_for(lambda: regulator.shot(RICH_EDIT), 5, "the description")
        self.keep(description, "description")
        self.assertGreater(description.count(is_dark, (0, 0, 120, 25)), 10, "RichEdit1 shown")
        # Inside the box's sunken frame, whose dark edge runs along the top.
        self.assertEqual(description.count(is_dark, (150, 2, 810, 45)), 0,
                         "only the word RichEdit1")
        # Every run now fails on the first field read, after clearing the chart.
        regulator.press_start()
        self.dismissReport(self.assertReportShown())
        self.session.close_window(regulator.window)
        self.assertExitsCleanly(program)

    # Runs ----------------------------------------------------------------------------------

    def test_a_run_draws_four_curves_and_the_final_values(self):
        regulator = self.started()
        before = regulator.shot(LIVE)
        displays_before = (regulator.shot(LABEL7).data, regulator.shot(LABEL9).data)
        after = regulator.run_once()
        self.keep(after, "after-run")
        chart_before = before.crop(CHART[0] - LIVE[0], 0, CHART[2], CHART[3])
        chart_after = after.crop(CHART[0] - LIVE[0], 0, CHART[2], CHART[3])
        for name, colour in CURVE_COLOURS.items():
            grown = chart_after.count_colour(colour) - chart_before.count_colour(colour)
            self.assertGreater(grown, 40, f"the {name} curve")
        first = (regulator.shot(LABEL7).data, regulator.shot(LABEL9).data)
        self.assertNotEqual(first, displays_before, "the displays left 0,0")

        # The second run starts from the first one's output and repeats it from step 4 on, so
        # it ends on the same values; its previous-signal curve is no longer flat.
        second_picture = regulator.run_once()
        self.assertEqual((regulator.shot(LABEL7).data, regulator.shot(LABEL9).data), first)
        self.assertNotEqual(second_picture.data, after.data)
        self.assertTrue(regulator.program.running())

    def test_new_gains_change_the_curves_and_a_bad_field_is_reported(self):
        regulator = self.started()
        regulator.run_once()
        default = regulator.run_once()
        regulator.set_field("Edit1", "2,5")
        regulator.set_field("Edit2", "0")
        changed = regulator.run_once()
        self.keep(changed, "new-gains")
        self.assertNotEqual(changed.data, default.data)

        regulator.set_field("Edit3", "abc")
        regulator.press_start()
        report = self.assertReportShown()
        self.dismissReport(report)
        # The run stopped before its first step: the previous signal is drawn, the other
        # three series are empty and only their legend samples remain.
        stopped = regulator.shot(CHART)
        self.keep(stopped, "stopped")
        grown = self.curve_growth(stopped)
        self.assertGreater(grown["red"], 40, "the previous signal")
        for name in ("blue", "green", "yellow"):
            self.assertLessEqual(grown[name], 0, f"the {name} series is empty")
        # Still usable: the field can be mended and the next run goes through.
        regulator.set_field("Edit3", "0,1")
        regulator.run_once()
        grown = self.curve_growth(regulator.shot(CHART))
        for name in ("blue", "green", "yellow"):
            self.assertGreater(grown[name], 40, f"the {name} curve")

    # Closing -------------------------------------------------------------------------------

    def test_closing_without_a_run_exits_at_once(self):
        regulator = self.started()
        self.session.close_window(regulator.window)
        self.assertExitsCleanly(regulator.program, timeout=10)

    def test_alt_f4_closes_too(self):
        regulator = self.started()
        # Openbox acts on its Alt+F4 binding only once its own focus has settled, which shows in
        # no property; a press it ignored is repeated. That one request closes the window is
        # proven by the close-button cases above.
        self.session.activate(regulator.window)
        for _ in range(5):
            self.session.key("alt+F4")
            try:
                regulator.program.wait_exit(2)
                break
            except TimeoutError_:
                continue
        self.assertExitsCleanly(regulator.program, timeout=10)

    def test_closing_during_a_run_lets_it_finish(self):
        regulator = self.started()
        before = regulator.shot(LIVE)
        regulator.press_start()
        regulator.wait_change(before)
        self.session.close_window(regulator.window)
        requested = regulator.shot(LIVE)
        # The window stays and the curves keep growing after the close request.
        regulator.wait_change(requested, timeout=10)
        self.assertTrue(self.session.windows(MAIN_TITLE), "the window stays visible")
        self.assertTrue(regulator.program.running())
        self.assertExitsCleanly(regulator.program, timeout=RUN_TIMEOUT)

    def test_a_second_click_during_a_run_nests_a_run(self):
        regulator = self.started()
        before = regulator.shot(LIVE)
        regulator.press_start()
        regulator.wait_change(before)
        regulator.press_start()
        after = regulator.wait_quiet()
        self.keep(after, "nested")
        grown = self.curve_growth(after.crop(CHART[0] - LIVE[0], 0, CHART[2], CHART[3]))
        for name in ("blue", "green", "yellow"):
            self.assertGreater(grown[name], 40, f"the {name} curve")
        # Both runs are over and the program goes on normally.
        regulator.run_once()
        self.session.close_window(regulator.window)
        self.assertExitsCleanly(regulator.program, timeout=10)

    # Abuse ---------------------------------------------------------------------------------

    def report_picture(self, regulator, text):
        """Types the text into Edit1, starts a run and returns the picture of its report."""
        regulator.set_field("Edit1", text)
        regulator.press_start()
        report = self.assertReportShown()
        origin = self.session.client_origin(report)
        rect = (*origin, *self.session.client_size(report))
        shots = [self.session.screenshot(rect)]
        # Mapped is not yet painted: wait for two equal pictures with text in them.
        wait_for(lambda: shots.append(self.session.screenshot(rect)) or (
            shots[-1].data == shots[-2].data and shots[-1].count(is_dark) > 50), 20,
            "the report to be painted")
        self.dismissReport(report)
        return shots[-1]

    def test_field_texts_end_in_a_report_or_a_run(self):
        home = tempfile.mkdtemp(prefix="pid-e2e-home-")
        self.addCleanup(shutil.rmtree, home, True)
        program = self.session.start([PROGRAM], cwd=home, LANG=COMMA, HOME=home)
        regulator = self.main_window(program)
        files_before = sorted(os.walk(home))

        # Markup and entities are shown literally, not rendered: the report for a text differs
        # from the report for what that text would render to.
        for text, rendered in (("<i></i>x", "x"), ("&amp;", "&")):
            literal = self.report_picture(regulator, text)
            self.keep(literal, "literal")
            self.assertNotEqual(literal.data, self.report_picture(regulator, rendered).data, text)
        # Texts that need a remapped keyboard (Hebrew, emoji) are typed unreliably by xdotool;
        # the widget tests in tests/abuse set them directly.
        for text in ("<b>x</b>", "<img src=x>", "", " ", "1 000", "2.5", "1,2,3", "--1"):
            with self.subTest(text=text):
                self.report_picture(regulator, text)
        self.assertTrue(program.running())

        regulator.set_field("Edit1", "  2,5e0 ")
        regulator.run_once()
        self.assertEqual(self.session.windows(REPORT_TITLE), [])
        self.session.close_window(regulator.window)
        self.assertExitsCleanly(program)
        self.assertEqual(sorted(os.walk(home)), files_before, "files written")

    def test_closing_during_nested_runs_lets_all_finish(self):
        regulator = self.started()
        before = regulator.shot(LIVE)
        regulator.press_start()
        regulator.wait_change(before)
        for _ in range(3):
            regulator.press_start()
        self.session.close_window(regulator.window)
        self.assertTrue(regulator.program.running())
        self.assertExitsCleanly(regulator.program, timeout=4 * RUN_TIMEOUT)


def main():
    global PROGRAM, ARTIFACTS
    args = sys.argv[1:]
    if "--program" in args:
        at = args.index("--program")
        PROGRAM = os.path.abspath(args[at + 1])
        del args[at : at + 2]
    if "--artifacts" in args:
        at = args.index("--artifacts")
        ARTIFACTS = args[at + 1]
        del args[at : at + 2]
    if not PROGRAM or not os.access(PROGRAM, os.X_OK):
        sys.exit("usage: test_pid_regulator.py --program <pid-regulator> [--artifacts DIR]")
    unittest.main(argv=[sys.argv[0], *args], verbosity=2)


if __name__ == "__main__":
    main()
