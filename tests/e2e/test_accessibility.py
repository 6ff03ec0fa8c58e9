# SPDX-License-Identifier: MIT
"""pid-regulator as a screen reader and a keyboard user meet it: AT-SPI and real keys.

The program joins a private session bus with accessibility switched on; what it offers is read
through AT-SPI by atspi_probe.py, as a screen reader reads it, not through the toolkit's classes.
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi import AccessibilityBus  # noqa: E402
from test_pid_regulator import (  # noqa: E402
    BLUE, CAPTION, COMMA, MAIN_TITLE, RED, RUN_TIMEOUT, Regulator, chart_of, leaves_flat,
    signal_ends_apart)
from x11 import ProgramTestCase, wait_for  # noqa: E402

OUTPUT_CAPTION = "Выход текущий:"
ERROR_CAPTION = "Ошибка текущая:"
CHART_TITLE = "График переходного процесса"
# The displays after the first run from the start texts.
FIRST_OUTPUT = "6,63603898316085"
FIRST_ERROR = "3,20764664790594"

# Each field and the caption that must name it, with its start text.
FIELDS = [
    ("К пропорц.", "1"),
    ("К интегр.", "0,3"),
    ("Error_max:", "1,2"),
    ("Error_min:", "-1,2"),
    ("К диферен.", "0,1"),
    ("Входное воздействие", "10"),
    ("Выход начальный", "10,0"),
]
NAME_CHANGE = "object:property-change:accessible-name"
VALUE_CHANGE = "object:property-change:accessible-value"
# Tab presses from the first field, where the focus starts, to the start button.
TABS_TO_BUTTON = 7


def one(nodes, what, **facts):
    """The only node with these facts."""
    found = [node for node in nodes if all(node[key] == value for key, value in facts.items())]
    if len(found) != 1:
        raise AssertionError(f"{len(found)} accessible objects are {what} ({facts}), not one")
    return found[0]


def display(nodes, caption):
    """The live display whose accessible name starts with its caption."""
    found = [node for node in nodes
             if node["role"] == "label" and node["name"].startswith(caption + " ")]
    if len(found) != 1:
        raise AssertionError(f"{len(found)} displays are named after {caption!r}, not one")
    return found[0]


def number_text(value):
    """A display's value in the window's 15-digit form under a comma locale."""
    return f"{value:.15g}".replace(".", ",")


class Accessibility(ProgramTestCase):
    def setUp(self):
        super().setUp()
        self.bus = AccessibilityBus(self.session.display)
        self.addCleanup(self.bus.close)

    def started(self):
        program = self.start_program(LANG=COMMA, **self.bus.environment())
        window = self.session.wait_window(MAIN_TITLE, program=program)
        regulator = Regulator(self.session, program, window)
        regulator.wait_painted()
        return regulator

    def wait_displays(self, output, error, timeout=RUN_TIMEOUT):
        """Waits until both displays are announced with these texts; returns the tree."""
        names = (f"{OUTPUT_CAPTION} {output}", f"{ERROR_CAPTION} {error}")

        def announced():
            nodes = self.bus.tree()
            shown = (display(nodes, OUTPUT_CAPTION)["name"], display(nodes, ERROR_CAPTION)["name"])
            return nodes if shown == names else None
        return wait_for(announced, timeout, f"the displays announced as {names}", interval=0.2)

    def focus_button(self, regulator):
        self.session.activate(regulator.window)
        self.session.key(*["Tab"] * TABS_TO_BUTTON)
        wait_for(lambda: one(self.bus.tree(), "the start button", role="push button")["focused"],
                 20, "the start button to take the focus", interval=0.2)

    def test_every_control_is_named_and_the_window_is_a_frame(self):
        self.started()
        nodes = self.bus.tree()
        frame = one(nodes, "the main window", role="frame")
        self.assertTrue(frame["name"].startswith(CAPTION + " "), frame["name"])
        for caption, text in FIELDS:
            with self.subTest(field=caption):
                field = one(nodes, f"the field named {caption!r}", role="text", name=caption)
                self.assertEqual(field["text"], text)
        for caption in (OUTPUT_CAPTION, ERROR_CAPTION):
            with self.subTest(display=caption):
                shown = display(nodes, caption)
                self.assertEqual(shown["name"], f"{caption} 0,0")
                self.assertEqual(shown["value"], 0.0)
        chart = one(nodes, "the chart", name=CHART_TITLE)
        self.assertIn("Сигнал ПИД-регулятора (синий): нет точек", chart["description"])
        description = one(nodes, "the description box", role="text", name="Описание")
        self.assertTrue(description["text"].startswith("В основу регулятора"))
        one(nodes, "the start button", role="push button", name="Запуск регулятора")

    def test_a_run_announces_each_display_once_with_its_value(self):
        regulator = self.started()
        counter = self.bus.event_counter()
        regulator.run_once()
        nodes = self.wait_displays(FIRST_OUTPUT, FIRST_ERROR)
        counts = counter.counts()
        for caption, text in ((OUTPUT_CAPTION, FIRST_OUTPUT), (ERROR_CAPTION, FIRST_ERROR)):
            with self.subTest(display=caption):
                shown = display(nodes, caption)
                self.assertEqual(number_text(shown["value"]), text)
                # One change of each at the end of the run, not one a step.
                self.assertEqual(counts.get(shown["path"]), {NAME_CHANGE: 1, VALUE_CHANGE: 1})
        chart = one(nodes, "the chart", name=CHART_TITLE)
        self.assertIn(f"Сигнал на выходе (жёлтый): последнее значение {FIRST_OUTPUT}",
                      chart["description"])
        self.assertIn(f"Ошибка (вход-выход) (зелёный): последнее значение {FIRST_ERROR}",
                      chart["description"])

    def test_enter_and_return_press_the_focused_start_button(self):
        regulator = self.started()
        self.focus_button(regulator)
        self.session.key("Return")
        shown = regulator.wait_live(
            lambda picture: leaves_flat(chart_of(picture), BLUE)
            or signal_ends_apart(chart_of(picture)), "the regulator signal rising after Return")
        self.assertFalse(signal_ends_apart(chart_of(shown)),
                         "the run was over before its signal was seen rising")
        # Enter on the keypad during the run nests a run, as a click does: the nested run's
        # previous signal is the first run's so far, no longer flat.
        self.session.key("KP_Enter")
        nested = regulator.wait_live(
            lambda picture: leaves_flat(chart_of(picture), RED)
            or signal_ends_apart(chart_of(picture)), "a run nested by Enter")
        self.assertTrue(leaves_flat(chart_of(nested), RED),
                        "the run ended without a nested run: Enter did not press the button")
        regulator.wait_live(lambda picture: signal_ends_apart(chart_of(picture)),
                            "the interrupted run's last step")
        self.assertTrue(regulator.program.running())
