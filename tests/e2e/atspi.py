# SPDX-License-Identifier: MIT
"""The program under test as assistive technology sees it: AT-SPI on a private session bus.

- AccessibilityBus: a session bus of its own (dbus-run-session), on which the AT-SPI bus and
  registry start when first asked for; environment() is what the program needs to join it.
- tree(): the program's accessible objects (role, name, description, text, value, actions,
  focus, where they lie on the screen), read by atspi_probe.py.
- EventCounter: counts the name and value changes the program announces while it is open.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

from x11 import TimeoutError_, stop_group

PROBE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "atspi_probe.py")


def _interpreter():
    """A Python that has pyatspi: this one, or Debian's own, where python3-pyatspi installs."""
    for candidate in (sys.executable, "/usr/bin/python3"):
        if os.access(candidate, os.X_OK) and subprocess.run(
                [candidate, "-c", "import pyatspi"], capture_output=True).returncode == 0:
            return candidate
    raise AssertionError("no Python with pyatspi: install python3-pyatspi (scripts/deps --test)")


class AccessibilityBus:
    def __init__(self, display):
        # The AT-SPI bus launcher, started by the session bus, keeps its socket in the runtime
        # folder; a folder of its own keeps it apart from the buses of cases running beside it.
        self.runtime = tempfile.mkdtemp(prefix="pid-atspi-")
        env = dict(os.environ, XDG_RUNTIME_DIR=self.runtime, DISPLAY=display)
        self.process = subprocess.Popen(
            ["dbus-run-session", "--", "sh", "-c", 'echo "$DBUS_SESSION_BUS_ADDRESS"; exec cat'],
            env=env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
            start_new_session=True)
        self.address = self.process.stdout.readline().decode().strip()
        self.display = display
        self.probes = []
        if not self.address:
            self.close()
            raise AssertionError("dbus-run-session gave no bus address")
        self.python = _interpreter()

    def environment(self):
        """What a program needs to join the bus, accessibility switched on."""
        return {"DBUS_SESSION_BUS_ADDRESS": self.address, "XDG_RUNTIME_DIR": self.runtime,
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1"}

    def _probe(self, *arguments, **kwargs):
        # The display too: AT-SPI looks for its bus on the display before the session bus.
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=self.address, XDG_RUNTIME_DIR=self.runtime,
                   DISPLAY=self.display)
        probe = subprocess.Popen([self.python, "-B", PROBE, *arguments], env=env,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, **kwargs)
        self.probes.append(probe)
        return probe

    def tree(self, timeout=60, program="pid-regulator"):
        probe = self._probe("tree", program)
        try:
            out, err = probe.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            probe.kill()
            probe.communicate()
            raise TimeoutError_(f"reading the accessible tree took over {timeout} s") from None
        if probe.returncode != 0:
            raise AssertionError(f"the AT-SPI probe failed: {err.decode(errors='replace')}")
        return json.loads(out)

    def event_counter(self):
        return EventCounter(self._probe("events", stdin=subprocess.PIPE))

    def close(self):
        for probe in self.probes:
            if probe.poll() is None:
                probe.kill()
            probe.communicate()
        if self.process.stdin:
            self.process.stdin.close()
        stop_group(self.process)
        self.process.stdout.close()
        shutil.rmtree(self.runtime, ignore_errors=True)


class EventCounter:
    """Counts what the program announces from when it is ready until counts() is called."""

    def __init__(self, probe):
        self.probe = probe
        line = probe.stdout.readline().decode().strip()
        if line != "ready":
            probe.kill()
            raise AssertionError("the AT-SPI event probe did not start: "
                                 + probe.stderr.read().decode(errors="replace"))

    def counts(self, timeout=30):
        """{path: {event type: count}} of the changes announced so far; stops counting."""
        try:
            out, err = self.probe.communicate(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.probe.kill()
            self.probe.communicate()
            raise TimeoutError_("the AT-SPI event probe did not stop") from None
        if self.probe.returncode != 0:
            raise AssertionError(f"the AT-SPI event probe failed: {err.decode(errors='replace')}")
        return json.loads(out)
