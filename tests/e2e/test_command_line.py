# SPDX-License-Identifier: MIT
"""pid-regulator started from a shell: --help, -h and --version, displays that cannot be opened,
and the toolkit's own options.

Run: PID_REGULATOR=<build>/bin/pid-regulator python3 -m unittest discover -s tests/e2e
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from test_pid_regulator import BUTTON, MAIN_TITLE, Regulator  # noqa: E402
from x11 import ProgramTestCase  # noqa: E402

DISPLAY_VARIABLES = ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE")
# An X display that no server of this machine serves (servers take the lowest free numbers).
NO_SERVER = ":6543"


def without_display(**extra):
    env = {k: v for k, v in os.environ.items() if k not in DISPLAY_VARIABLES}
    env.update(extra)
    return env


class CommandLine(ProgramTestCase):
    def run_program(self, *arguments, env):
        return subprocess.run([self.program_path, *arguments], env=env, capture_output=True,
                              timeout=30)

    def test_help_and_version_answer_on_standard_output_and_exit_0(self):
        cases = [
            ("--help", "no display", without_display()),
            ("-h", "no display", without_display()),
            ("--version", "no display", without_display()),
            ("--help", "a display", self.session.environment()),
            ("--version", "a display", self.session.environment()),
        ]
        for option, where, env in cases:
            with self.subTest(option=option, where=where):
                result = self.run_program(option, env=env)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stderr, b"")
                text = result.stdout.decode()
                if option == "--version":
                    self.assertRegex(text, r"^pid-regulator \d+\.\d+\.\d+\n$")
                else:
                    self.assertTrue(text.startswith("Usage: pid-regulator [OPTION]...\n"), text)
                    for listed in ("--help", "--version", "-platform", "-display", "-style"):
                        self.assertIn(listed, text)
                self.assertEqual(self.session.windows("."), [], "a window opened")

    def test_a_display_that_cannot_be_opened_is_named_and_exits_1(self):
        runtime = tempfile.mkdtemp(prefix="pid-e2e-runtime-")
        self.addCleanup(os.rmdir, runtime)
        cases = [
            ("DISPLAY names no server", (), without_display(DISPLAY=NO_SERVER), NO_SERVER),
            ("-display names no server", ("-display", NO_SERVER),
             self.session.environment(), NO_SERVER),
            ("xcb chosen, DISPLAY names no server", (),
             without_display(DISPLAY=NO_SERVER, QT_QPA_PLATFORM="xcb"), NO_SERVER),
            ("WAYLAND_DISPLAY names no socket", (),
             without_display(WAYLAND_DISPLAY="wayland-none", XDG_RUNTIME_DIR=runtime),
             "wayland-none"),
        ]
        for what, arguments, env, name in cases:
            with self.subTest(what):
                result = self.run_program(*arguments, env=env)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr.decode(),
                                 f"pid-regulator: cannot open display '{name}'\n")
                self.assertEqual(result.stdout, b"")

    def test_a_display_that_answers_is_used_when_another_does_not(self):
        # A Wayland display that does not answer leaves the X display, as the toolkit falls back.
        program = self.session.start([self.program_path], nice=10, LANG="ru_RU.UTF-8",
                                     WAYLAND_DISPLAY="wayland-none")
        self.session.wait_window(MAIN_TITLE, program=program)
        self.assertTrue(program.running())

    def test_the_style_option_replaces_the_windows_style(self):
        def button(*arguments):
            program = self.session.start([self.program_path, *arguments], nice=10,
                                         LANG="ru_RU.UTF-8")
            regulator = Regulator(self.session, program, self.session.wait_window(
                MAIN_TITLE, program=program))
            regulator.wait_painted()
            picture = regulator.shot(BUTTON)
            program.stop()
            self.session.wait_no_window(MAIN_TITLE)
            return picture

        windows = button()
        self.assertEqual(button("-style", "windows").data, windows.data)
        self.assertNotEqual(button("-style=fusion").data, windows.data)
