# SPDX-License-Identifier: MIT
"""pid-regulator as a person uses it: a real X server, a window manager, mouse and keys.

Run: PID_REGULATOR=<build>/bin/pid-regulator python3 -m unittest discover -s tests/e2e

Every wait ends on a fact the window shows, never on a picture that stopped changing. A run has
got going when the displays leave the texts they showed before the press. It has finished when
the regulator signal's end at the right edge of the plot has moved off the previous signal's end,
which only the run's last entry does (a run that ends differently from the one before), or when
the displays are back at the texts they showed before the press, which happens only at step 100
(a run that ends as the one before did, so that nothing else it draws differs). A nested run
shows itself by the previous-signal curve, flat during a program's first run, taking on the first
run's signal; a run goes on while its picture keeps changing.
"""

import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11 import ProgramTestCase, wait_for  # noqa: E402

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
# Both displays, Label7 above Label9.
DISPLAYS = (LABEL7[0], LABEL7[1], LABEL7[2], LABEL9[1] + LABEL9[3] - LABEL7[1])
# Everything a run changes: both displays and the chart, in one rectangle.
LIVE = (LABEL7[0], CHART[1], CHART[0] + CHART[2] - LABEL7[0], CHART[3])

BLACK, RED, BLUE = (0, 0, 0), (255, 0, 0), (0, 0, 255)
GREEN, YELLOW = (0, 128, 0), (255, 255, 0)
CURVE_COLOURS = {"red": RED, "blue": BLUE, "green": GREEN, "yellow": YELLOW}

# A run lasts about 1.6 s; this is for a machine that stalls.
RUN_TIMEOUT = 60
# Steps a run must still show after a close request has reached the program; one that quit at
# once would show one at most.
STEPS_AFTER_CLOSE = 5


def is_dark(r, g, b):
    return r + g + b < 200


def part_of_live(picture, rect):
    x, y, w, h = rect
    return picture.crop(x - LIVE[0], y - LIVE[1], w, h)


def displays_of(picture):
    """What the two displays show in a picture of LIVE."""
    return part_of_live(picture, DISPLAYS).data


def chart_of(picture):
    return part_of_live(picture, CHART)


def plot_right_edge(image):
    """Column, top and bottom row of the plot frame's right side in a picture of the chart.

    The point of step 100 (X = 99) of every curve lies on that column. Curves are drawn over the
    frame: one at the top or the bottom of the range can hide the two rows at a corner (the
    widest pen is 3 pixels).
    """
    for x in range(image.width - 1, -1, -1):
        rows = [y for y, pixel in enumerate(image.column(x)) if pixel == BLACK]
        if len(rows) > image.height // 3:
            return x, rows[0] - 2, rows[-1] + 2
    raise AssertionError("the chart shows no plot frame")


def plot_rect(edge):
    """The rectangle from the chart's left side to the plot's right edge, as high as the plot."""
    right, top, bottom = edge
    return (0, top, right + 1, bottom - top + 1)


def signal_ends_apart(image):
    """The regulator signal (blue) ends at the plot's right edge away from the previous signal.

    During a run the regulator signal's entries beyond the current step are the previous run's,
    which the previous-signal curve (red) shows too: blue, drawn later and wider, covers red's
    end. Only the run's last entry, drawn after its step 100, moves blue's end off red's.
    """
    edge = plot_right_edge(image)
    right, top, bottom = edge
    return (RED in image.column(right)[top : bottom + 1]
            and image.contains(BLUE, plot_rect(edge)))


def leaves_flat(image, colour):
    """The colour's curve is not one flat line: its pixels span more than a few rows."""
    rows = [y for _, y in image.positions(colour, plot_rect(plot_right_edge(image)))]
    return bool(rows) and max(rows) - min(rows) > 20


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

    def centre(self, rect):
        x, y, w, h = self.absolute(rect)
        return x + w // 2, y + h // 2

    def click(self, rect):
        self.session.click(*self.centre(rect))
        # A pointer over the button would change its look; keep it out of the pictures.
        self.session.move_mouse_away()

    def press_start(self):
        self.click(BUTTON)

    def set_field(self, name, text, press_start=False):
        """Replaces the field's text by typing, and checks what the field then holds.

        With press_start the start button is pressed right after the typing, before the check.
        """
        field = map(str, self.centre(EDITS[name]))
        button = map(str, self.centre(BUTTON))
        away = (str(self.session.width - 1), str(self.session.height - 1))
        self.session.xdotool("mousemove", "--sync", *field, "click", "1",
                             "mousemove", "--sync", *away,
                             "key", "--clearmodifiers", "ctrl+a", "BackSpace")
        press = (("mousemove", "--sync", *button, "click", "1",
                  "mousemove", "--sync", *away) if press_start else ())
        if text:
            def select():
                # Typing takes the rest of an xdotool command line: it comes last.
                self.session.xdotool("type", "--clearmodifiers", "--delay", "10", "--", text)
                self.session.xdotool("key", "--clearmodifiers", "ctrl+a", *press)

            held = self.session.selected_text(select)
            if held != text:
                raise AssertionError(f"{name} holds {held!r} instead of {text!r}")
            return
        if press:
            self.session.xdotool(*press)
        x, y, w, h = EDITS[name]
        inside = (x + 3, y + 3, w - 6, h - 6)

        def dark_columns():
            field = self.shot(inside)
            return {x for x in range(field.width) for y in range(field.height)
                    if is_dark(*field.pixel(x, y))}
        # Nothing but the text cursor, which blinks.
        wait_for(lambda: len(dark_columns()) <= 1, 20, f"{name} to be empty")

    def wait_painted(self):
        """Waits until the mapped window is painted: the chart shows its blue title and legend.

        Returns the picture of the chart.
        """
        def painted():
            self.session.exited(self.program, "the first paint")
            picture = self.shot(CHART)
            return picture if picture.count_colour(BLUE) > 0 else None
        return wait_for(painted, 30, "the first paint")

    def wait_live(self, fact, what, timeout=RUN_TIMEOUT, interval=0.05):
        """Polls pictures of LIVE until fact(picture) holds; returns that picture."""
        def shown():
            self.session.exited(self.program, what)
            picture = self.shot(LIVE)
            return picture if fact(picture) else None
        return wait_for(shown, timeout, what, interval)

    def wait_steps(self, count, what):
        """Waits until the picture has changed count times: the run goes on step by step."""
        last = self.shot(LIVE)
        for step in range(count):
            # Looks come often, so that a slow machine still sees the steps before the run ends.
            last = self.wait_live(lambda picture: picture.data != last.data,
                                  f"{what} ({step} changes seen)", interval=0.01)

    def finished(self, before):
        """The fact that a run started when the displays showed `before` has finished."""
        return lambda picture: (signal_ends_apart(chart_of(picture))
                                or displays_of(picture) == before)

    def run_once(self):
        """Presses the start button and waits until the run has finished; returns the picture."""
        before = displays_of(self.shot(LIVE))
        self.press_start()
        self.wait_live(lambda picture: displays_of(picture) != before,
                       "the run's first step on the displays")
        return self.wait_live(self.finished(before), "the run's last step")


class EndToEnd(ProgramTestCase):
    def launch(self, lang=COMMA):
        return self.start_program(LANG=lang)

    def main_window(self, program):
        window = self.session.wait_window(MAIN_TITLE, program=program)
        regulator = Regulator(self.session, program, window)
        empty = regulator.wait_painted()
        self.legend = {name: empty.count_colour(colour) for name, colour in CURVE_COLOURS.items()}
        return regulator

    def started(self, lang=COMMA):
        return self.main_window(self.launch(lang))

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

    def startFirstRun(self, regulator):
        """Presses the start button and waits until the run's regulator signal has risen.

        Fails if the run is over by then: the cases that follow need it still going.
        """
        regulator.press_start()

        def rising_or_over(picture):
            return leaves_flat(chart_of(picture), BLUE) or signal_ends_apart(chart_of(picture))

        shown = regulator.wait_live(rising_or_over, "the regulator signal rising in the first run")
        self.assertFalse(signal_ends_apart(chart_of(shown)),
                         "the first run was over before its signal was seen rising")

    def pressDuringTheRun(self, regulator, times=1):
        """Presses the start button while the first run is seen still going on."""
        # Blue leaves red at the right edge once the first run has drawn its last step.
        self.assertFalse(signal_ends_apart(chart_of(regulator.shot(LIVE))),
                         "the first run was over before the button was pressed again")
        for _ in range(times):
            regulator.press_start()

    def waitNestedRun(self, regulator):
        """Waits until a nested run has shown the first run's signal as the previous signal.

        The first run's previous signal is flat at 0; a run nested in it shows the first run's
        signal so far, which has risen. Fails as soon as the first run ends without one.
        """
        def nested_or_over(picture):
            return leaves_flat(chart_of(picture), RED) or signal_ends_apart(chart_of(picture))

        shown = regulator.wait_live(
            nested_or_over, "a nested run showing the first run's signal as the previous one")
        self.assertTrue(leaves_flat(chart_of(shown), RED),
                        "the first run ended without a nested run: the previous signal is flat")

    def closeDuringTheRun(self, regulator):
        """Asks to close the window, sees the request arrive and the run still go on."""
        self.session.close_window(regulator.window)
        self.session.wm_round_trip(regulator.window)
        # The program takes the request at its next pass of events, within a step. The window
        # must still be there then; it is looked for at once, since once the run is over it goes
        # with the program.
        regulator.wait_steps(1, "the run going on after the close request")
        self.assertTrue(self.session.windows(MAIN_TITLE), "the window stays visible")
        regulator.wait_steps(STEPS_AFTER_CLOSE - 1, "the run still going on after the close request")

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
        legend_box = chart.count_colour((255, 255, 255),
                                        (0, CHART[3] // 2, CHART[2], CHART[3] // 2))
        self.assertGreater(legend_box, 500, "the white legend box in the lower half")
        self.assertLess(chart.count_colour(YELLOW), 200, "no curves before the first run")

    def test_startup_under_a_point_reports_before_the_window(self):
        program = self.launch(POINT)
        report = self.assertReportShown()
        self.assertEqual(self.session.windows(MAIN_TITLE), [], "main window before the report")
        self.dismissReport(report)
        regulator = self.main_window(program)
        self.assertTrue(self.session.title(regulator.window).startswith(CAPTION))
        description = regulator.shot(RICH_EDIT)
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
        after = regulator.run_once()
        self.keep(after, "after-run")
        for name, colour in CURVE_COLOURS.items():
            grown = chart_of(after).count_colour(colour) - chart_of(before).count_colour(colour)
            self.assertGreater(grown, 40, f"the {name} curve")
        first = displays_of(after)
        self.assertNotEqual(first, displays_of(before), "the displays left 0,0")

        # The second run starts from the first one's output and repeats it from step 4 on, so
        # it ends on the same values; its previous-signal curve is no longer flat.
        second = regulator.run_once()
        self.assertEqual(displays_of(second), first)
        self.assertNotEqual(chart_of(second).data, chart_of(after).data)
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
        self.session.activate(regulator.window)
        # That one request closes the window is proven by the close-button cases.
        self.session.press_until(("alt+F4",), lambda: not regulator.program.running(), 20,
                                 "the program to exit")
        self.assertExitsCleanly(regulator.program, timeout=10)

    def test_closing_during_a_run_lets_it_finish(self):
        regulator = self.started()
        self.startFirstRun(regulator)
        self.closeDuringTheRun(regulator)
        self.assertExitsCleanly(regulator.program, timeout=RUN_TIMEOUT)

    def test_a_second_click_during_a_run_nests_a_run(self):
        regulator = self.started()
        self.startFirstRun(regulator)
        # The nested run reads the fields anew: bound to 0, its signal stays 0 and ends where
        # the previous signal of a first run ends, so only the interrupted run's own last step
        # moves the signal's end off it.
        regulator.set_field("Edit5", "0", press_start=True)
        self.waitNestedRun(regulator)
        after = regulator.wait_live(lambda picture: signal_ends_apart(chart_of(picture)),
                                    "the interrupted run's last step")
        self.keep(after, "nested")
        grown = self.curve_growth(chart_of(after))
        for name in ("blue", "green", "yellow"):
            self.assertGreater(grown[name], 40, f"the {name} curve")
        # Both runs are over and the program goes on normally.
        regulator.run_once()
        self.session.close_window(regulator.window)
        self.assertExitsCleanly(regulator.program, timeout=10)

    def test_closing_during_nested_runs_lets_all_finish(self):
        regulator = self.started()
        self.startFirstRun(regulator)
        self.pressDuringTheRun(regulator, times=3)
        self.waitNestedRun(regulator)
        self.closeDuringTheRun(regulator)
        self.assertExitsCleanly(regulator.program, timeout=4 * RUN_TIMEOUT)

    # Abuse ---------------------------------------------------------------------------------

    def report_picture(self, regulator, text):
        """Types the text into Edit1, starts a run and returns the picture of its report."""
        regulator.set_field("Edit1", text)
        regulator.press_start()
        report = self.assertReportShown()
        origin = self.session.client_origin(report)
        rect = (*origin, *self.session.client_size(report))

        def painted():
            # Mapped is not yet painted: wait for the text.
            picture = self.session.screenshot(rect)
            return picture if picture.count(is_dark) > 50 else None

        picture = wait_for(painted, 20, "the report to be painted")
        self.dismissReport(report)
        # The message, without the OK button below it, whose look follows the focus.
        return picture.crop(0, 0, picture.width, picture.height // 2)

    def test_field_texts_end_in_a_report_or_a_run(self):
        home = tempfile.mkdtemp(prefix="pid-e2e-home-")
        self.addCleanup(shutil.rmtree, home, True)
        program = self.start_program(cwd=home, LANG=COMMA, HOME=home)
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
