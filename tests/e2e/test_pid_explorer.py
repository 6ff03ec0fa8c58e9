# SPDX-License-Identifier: MIT
"""pid-explorer as a person uses it: a real X server, a window manager and the keyboard.

Run: PID_EXPLORER=<build>/bin/pid-explorer PID_TRACE=<build>/bin/pid-trace \
     python3 -m unittest test_pid_explorer

The chart is found on the screen by the picture pid-trace draws of the same texts: its rows must
appear, each below the one before, at the same column, and then the whole rectangle must equal
the picture pixel for pixel.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11 import Image, ProgramTestCase, wait_for  # noqa: E402

TITLE = r"^pid-explorer"
COMMA = "ru_RU.UTF-8"


def pid_trace_picture(*fields):
    """pid-trace's picture of the chart after a start-up with the given NAME=TEXT fields."""
    trace = os.environ["PID_TRACE"]
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "chart.png")
        subprocess.run([trace, *fields, "--plot", path], check=True, capture_output=True,
                       env={"LC_ALL": COMMA, "PATH": os.environ.get("PATH", "")})
        size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                              capture_output=True).stdout.split()
        rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                             capture_output=True).stdout
    return Image(int(size[0]), int(size[1]), rgb)


def find_picture(screen, picture):
    """The (x, y) at which the screen shows the picture exactly, or None."""
    first = picture.crop(0, 0, picture.width, 1).data
    for y in range(screen.height - picture.height + 1):
        row = screen.crop(0, y, screen.width, 1).data
        at = row.find(first)
        while at >= 0:
            if at % 3 == 0:
                x = at // 3
                if screen.crop(x, y, picture.width, picture.height).data == picture.data:
                    return x, y
            at = row.find(first, at + 1)
    return None


class Explorer(ProgramTestCase):
    @classmethod
    def setUpClass(cls):
        unittest.TestCase.setUpClass()
        path = os.environ.get("PID_EXPLORER")
        if not path or not os.environ.get("PID_TRACE"):
            raise unittest.SkipTest("PID_EXPLORER and PID_TRACE name the programs under test")
        cls.program_path = os.path.abspath(path)

    def start_explorer(self, **env):
        # The settings the explorer keeps land in a folder of the test's own.
        config = tempfile.mkdtemp(prefix="pid-explorer-config-")
        self.addCleanup(shutil.rmtree, config, ignore_errors=True)
        program = self.start_program(XDG_CONFIG_HOME=config, **env)
        window = self.session.wait_window(TITLE, program=program)
        self.session.activate(window)
        # The pointer is drawn into the screen's pixels; it must not lie over the chart.
        self.session.move_mouse_away()
        origin = self.session.client_origin(window)
        size = self.session.client_size(window)
        return program, (origin[0], origin[1], size[0], size[1])

    def field_text(self):
        """The text of the focused field, selected as a person would."""
        return self.session.selected_text(lambda: self.session.key("ctrl+a"))

    def test_explorer_slider_keys_change_the_field_and_the_chart(self):
        program, client = self.start_explorer(LC_ALL=COMMA)
        window = self.session.wait_window(TITLE, program=program)
        self.assertEqual(self.session.title(window),
                         "pid-explorer: подбор коэффициентов ПИД-регулятора")
        start = pid_trace_picture()
        found = wait_for(lambda: find_picture(self.session.screenshot(client), start), 30,
                         "the chart of the start texts, as pid-trace draws it")
        self.assertEqual(self.field_text(), "1")

        # Tab leads from the Kp field to its slider; four steps of a hundredth of 0 .. 5.
        self.session.key("Tab")
        self.session.key("Right", "Right", "Right", "Right")
        moved = pid_trace_picture("Kp=1,2")
        x, y = found
        chart = (client[0] + x, client[1] + y, moved.width, moved.height)
        wait_for(lambda: self.session.screenshot(chart).data == moved.data, 30,
                 "the chart of Kp=1,2, as pid-trace draws it, in the same place")
        self.keep(self.session.screenshot(client), "after-the-slider")

        self.session.key("shift+Tab")
        self.assertEqual(self.field_text(), "1,2")

    def test_explorer_speaks_english_under_language_en(self):
        program, _ = self.start_explorer(LC_ALL=COMMA, LANGUAGE="en")
        window = self.session.wait_window(TITLE, program=program)
        self.assertEqual(self.session.title(window),
                         "pid-explorer: finding the PID regulator's gains")
        # Closed by the window manager, the program ends by itself.
        self.session.close_window(window)
        self.assertEqual(program.wait_exit(30), 0)

if __name__ == "__main__":
    unittest.main()
