# SPDX-License-Identifier: MIT
"""A private X server with a window manager, and the means to drive and watch a program on it.

Everything started here runs in its own process group and is stopped when the session ends,
also when a test fails or is interrupted. Waits poll a condition for a fact with a bounded
timeout; nothing here decides anything from a picture that stopped changing.

Public interface (kept stable for every test_*.py of this folder):
- wait_for(condition, timeout, what): polls until condition() returns a true value.
- stop_group(process): ends a process started in a session of its own, with all it started.
- Session: Xvfb + openbox on a free display. start() a Program, windows()/wait_window(),
  close_window(), wm_round_trip() (openbox has handled every request sent before it), click(),
  key(), press_until() (repeats a key until a condition holds), type_text(), xdotool() (a chain
  of commands in one process), own_selection() (a placeholder owns a selection), selected_text()
  (the text a call selects or copies), screenshot() (never torn).
- Program: the process; output() returns what it has written so far, also while it runs (a
  thread drains its output pipe all the time, so a chatty program never blocks).
- Image: an RGB picture; save() writes PNG.
- ProgramTestCase: a unittest case with a fresh Session per test, the program under test from the
  PID_REGULATOR environment variable (skipped with a message when it is not set) started by
  start_program() at a lower priority, keep() for
  pictures, and a PNG of the whole screen in PID_E2E_ARTIFACTS (default: a folder in the system's
  temporary folder) whenever a test or subtest fails.
"""

import contextlib
import functools
import mmap
import os
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest
import zlib


class TimeoutError_(AssertionError):
    pass


def wait_for(condition, timeout, what, interval=0.05):
    """Polls condition() until it returns a true value, which is returned."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise TimeoutError_(f"timed out after {timeout} s waiting for {what}")
        time.sleep(interval)


def stop_group(process, grace=5.0):
    if process is None or process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(process.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        process.wait()


class Image:
    """An RGB screenshot of a rectangle of the screen."""

    def __init__(self, width, height, data):
        self.width = width
        self.height = height
        self.data = data

    def pixel(self, x, y):
        at = (y * self.width + x) * 3
        return tuple(self.data[at : at + 3])

    def crop(self, x, y, width, height):
        rows = []
        for row in range(y, y + height):
            at = (row * self.width + x) * 3
            rows.append(self.data[at : at + width * 3])
        return Image(width, height, b"".join(rows))

    def count(self, predicate, rect=None):
        x0, y0, w, h = rect if rect else (0, 0, self.width, self.height)
        total = 0
        for y in range(y0, y0 + h):
            row = self.data[(y * self.width + x0) * 3 : (y * self.width + x0 + w) * 3]
            for i in range(0, len(row), 3):
                if predicate(row[i], row[i + 1], row[i + 2]):
                    total += 1
        return total

    def count_colour(self, colour, rect=None, tolerance=0):
        if tolerance == 0:
            return len(self.positions(colour, rect))
        r0, g0, b0 = colour
        return self.count(
            lambda r, g, b: abs(r - r0) <= tolerance
            and abs(g - g0) <= tolerance
            and abs(b - b0) <= tolerance,
            rect,
        )

    def column(self, x):
        """The pixels of one column, top to bottom."""
        stride = self.width * 3
        return list(zip(self.data[x * 3 :: stride], self.data[x * 3 + 1 :: stride],
                        self.data[x * 3 + 2 :: stride]))

    def positions(self, colour, rect=None, limit=None):
        """(x, y) of the pixels of exactly this colour, row by row; at most limit of them."""
        x0, y0, w, h = rect if rect else (0, 0, self.width, self.height)
        pattern = bytes(colour)
        found = []
        for y in range(y0, y0 + h):
            start = (y * self.width + x0) * 3
            row = self.data[start : start + w * 3]
            at = row.find(pattern)
            while at >= 0:
                if at % 3 == 0:
                    found.append((x0 + at // 3, y))
                    if len(found) == limit:
                        return found
                    at = row.find(pattern, at + 3)
                else:
                    at = row.find(pattern, at + 1)
        return found

    def contains(self, colour, rect=None):
        return bool(self.positions(colour, rect, limit=1))

    def save(self, path):
        """Writes the picture as a PNG file."""
        stride = self.width * 3
        rows = b"".join(b"\0" + self.data[at : at + stride]
                        for at in range(0, self.height * stride, stride))

        def chunk(kind, body):
            return (struct.pack(">I", len(body)) + kind + body
                    + struct.pack(">I", zlib.crc32(kind + body)))

        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0)
        with open(path, "wb") as f:
            f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
                    + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


class Program:
    """A process started on the session's display, in a process group of its own."""

    def __init__(self, session, argv, env, cwd=None):
        self.session = session
        self.process = subprocess.Popen(
            argv,
            env=env,
            cwd=cwd,
            stdin=subprocess.DEVNULL,
            stdout=subprocess.PIPE,
            stderr=subprocess.STDOUT,
            start_new_session=True,
        )
        self._output = bytearray()
        self._output_lock = threading.Lock()
        self._drain = threading.Thread(target=self._read_output, daemon=True)
        self._drain.start()

    def _read_output(self):
        while chunk := self.process.stdout.read1(65536):
            with self._output_lock:
                self._output += chunk

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout):
        try:
            status = self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError_(f"the program did not exit within {timeout} s") from None
        # The pipe closes with the last process that holds it; read up to that point.
        self._drain.join(5)
        return status

    def output(self):
        """Everything the program has written to standard output and error so far."""
        with self._output_lock:
            return self._output.decode(errors="replace")

    def stop(self):
        stop_group(self.process)
        self._drain.join(5)
        self.process.stdout.close()


class Session:
    """Xvfb on a free display with openbox as window manager."""

    def __init__(self, width=1600, height=1200):
        self.width = width
        self.height = height
        self.xvfb = None
        self.wm = None
        self.programs = []
        self.display = None
        self.fbdir = None
        self.framebuffer = None

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _start(self):
        # Xvfb keeps its screen in a memory-mapped XWD file: screenshots read it directly,
        # without asking the X server, so watching a run does not slow the run down.
        self.fbdir = tempfile.mkdtemp(prefix="pid-xvfb-")
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{self.width}x{self.height}x24", "-dpi", "96", "-nolisten", "tcp", "-noreset",
             "-fbdir", self.fbdir],
            pass_fds=(write_end,),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            start_new_session=True,
        )
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 30
        while not number.endswith(b"\n"):
            if time.monotonic() > deadline or self.xvfb.poll() is not None:
                os.close(read_end)
                raise TimeoutError_("Xvfb did not report its display")
            chunk = os.read(read_end, 16)
            if not chunk:
                os.close(read_end)
                raise TimeoutError_("Xvfb closed its display pipe")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()
        self.framebuffer = Framebuffer(os.path.join(self.fbdir, "Xvfb_screen0"))

        self.wm = subprocess.Popen(
            ["openbox", "--sm-disable"],
            env=self.environment(),
            stdin=subprocess.DEVNULL,
            stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL,
            start_new_session=True,
        )
        wait_for(lambda: self.tool(["wmctrl", "-m"], check=False).returncode == 0,
                 20, "the window manager")

    def close(self):
        for program in self.programs:
            program.stop()
        stop_group(self.wm)
        if self.framebuffer:
            self.framebuffer.close()
            self.framebuffer = None
        stop_group(self.xvfb)
        if self.fbdir:
            shutil.rmtree(self.fbdir, ignore_errors=True)
            self.fbdir = None

    def environment(self, **extra):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("LC_", "QT_", "WAYLAND", "XDG_SESSION"))}
        env.pop("LANG", None)
        env.pop("LANGUAGE", None)
        env["DISPLAY"] = self.display
        env["QT_QPA_PLATFORM"] = "xcb"
        env.update(extra)
        return env

    def start(self, argv, cwd=None, nice=0, **env):
        """Starts a program on this display; nice lowers its scheduling priority."""
        program = Program(self, argv, self.environment(**env), cwd)
        self.programs.append(program)
        if nice:
            os.setpriority(os.PRIO_PROCESS, program.process.pid, nice)
        return program

    def exited(self, program, what):
        """Fails when the program has ended while a test waited for something else."""
        if not program.running():
            raise AssertionError(f"the program ended with status {program.process.returncode}"
                                 f" while waiting for {what}:\n{program.output()}")

    def tool(self, argv, check=True, timeout=30):
        # xdotool types non-ASCII text only under a UTF-8 locale.
        result = subprocess.run(argv, env=self.environment(LC_ALL="C.UTF-8"), capture_output=True,
                                timeout=timeout)
        if check and result.returncode != 0:
            raise AssertionError(f"{argv} failed: {result.stderr.decode(errors='replace')}")
        return result

    # Windows -----------------------------------------------------------------------------

    def windows(self, name_regex):
        """Ids of the mapped windows whose title matches."""
        result = self.tool(["xdotool", "search", "--onlyvisible", "--name", name_regex],
                           check=False)
        return [int(line) for line in result.stdout.split()]

    def wait_window(self, name_regex, timeout=60, program=None):
        what = f"a window titled /{name_regex}/"

        def found():
            if program:
                self.exited(program, what)
            return self.windows(name_regex)
        return wait_for(found, timeout, what)[0]

    def wait_no_window(self, name_regex, timeout=30):
        wait_for(lambda: not self.windows(name_regex), timeout,
                 f"no window titled /{name_regex}/")

    def title(self, window):
        """The window's UTF-8 title (_NET_WM_NAME), whatever locale the program runs in."""
        text = self.tool(["xprop", "-id", str(window), "-notype", "_NET_WM_NAME"]).stdout
        quoted = text[text.index(b'"') + 1 : text.rindex(b'"')]
        raw = bytearray()
        at = 0
        while at < len(quoted):
            if quoted[at : at + 1] == b"\\":
                octal = re.match(rb"[0-7]{3}", quoted[at + 1 : at + 4])
                if octal:
                    raw.append(int(octal.group(0), 8))
                    at += 4
                    continue
                raw += quoted[at + 1 : at + 2]
                at += 2
                continue
            raw += quoted[at : at + 1]
            at += 1
        return raw.decode()

    def client_origin(self, window):
        """Screen position of the window's client area (inside the manager's frame)."""
        info = self.tool(["xwininfo", "-id", str(window)]).stdout.decode()
        x = int(re.search(r"Absolute upper-left X:\s+(-?\d+)", info).group(1))
        y = int(re.search(r"Absolute upper-left Y:\s+(-?\d+)", info).group(1))
        return x, y

    def client_size(self, window):
        info = self.tool(["xwininfo", "-id", str(window)]).stdout.decode()
        return (int(re.search(r"Width:\s+(\d+)", info).group(1)),
                int(re.search(r"Height:\s+(\d+)", info).group(1)))

    def activate(self, window):
        """Gives the window the keyboard focus and waits until the manager reports it active."""
        def active():
            self.tool(["xdotool", "windowactivate", str(window)], check=False)
            result = self.tool(["xdotool", "getactivewindow"], check=False)
            return result.returncode == 0 and int(result.stdout) == window
        wait_for(active, 20, f"window {window} to become active", interval=0.1)

    def close_window(self, window):
        """Asks the window manager to close the window, as its close button does."""
        self.tool(["wmctrl", "-i", "-c", hex(window)])

    def wm_round_trip(self, window):
        """Returns once openbox has handled every request sent to it before this call.

        Openbox handles requests in order, so when a later request shows its effect (here the
        window's "above" state toggled) the earlier ones, a close request for instance, have been
        handled and passed on to the program.
        """
        def state():
            result = self.tool(["xprop", "-id", str(window), "-notype", "_NET_WM_STATE"],
                               check=False)
            if result.returncode != 0:
                raise AssertionError(f"window {window} left the screen (closed or hidden)"
                                     " during a window manager round trip")
            return result.stdout

        before = state()
        self.tool(["wmctrl", "-i", "-r", hex(window), "-b", "toggle,above"])
        wait_for(lambda: state() != before, 20, "openbox to handle a request")

    # Input ---------------------------------------------------------------------------------

    def click(self, x, y, button=1):
        self.tool(["xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button)])

    def move_mouse_away(self):
        self.tool(["xdotool", "mousemove", "--sync", str(self.width - 1), str(self.height - 1)])

    def key(self, *keys):
        self.tool(["xdotool", "key", "--clearmodifiers", *keys])

    def press_until(self, keys, condition, timeout, what, repeat_after=0.25):
        """Presses the keys and polls condition(); presses them again while it does not hold.

        For key bindings of the window manager, which ignores a press until its focus settled,
        a state that no property shows.
        """
        deadline = time.monotonic() + timeout
        while True:
            self.key(*keys)
            try:
                return wait_for(condition, repeat_after, what)
            except TimeoutError_:
                if time.monotonic() > deadline:
                    raise TimeoutError_(f"timed out after {timeout} s waiting for {what}"
                                        f" while pressing {'+'.join(keys)}") from None

    def selection(self, which="primary"):
        """The text of the primary selection (what the focused widget has selected), or of
        another selection ("clipboard")."""
        result = self.tool(["xclip", "-o", "-selection", which, "-t", "UTF8_STRING"],
                           check=False)
        return result.stdout.decode(errors="replace") if result.returncode == 0 else None

    def own_selection(self, which="primary"):
        """Makes a placeholder own the selection; returns its text and its owner's Program."""
        placeholder = f"nothing selected yet {time.monotonic_ns()}"
        path = os.path.join(self.fbdir, f"{which}-placeholder")
        with open(path, "w") as f:
            f.write(placeholder)
        owner = self.start(["xclip", "-quiet", "-selection", which, "-i", path])
        wait_for(lambda: self.selection(which) == placeholder, 20, "the placeholder selection")
        return placeholder, owner

    def selected_text(self, select, which="primary"):
        """Calls select(), which selects text (e.g. presses ctrl+a in a field); returns the text.

        A placeholder owns the selection before the call, so a selection left from before is
        never taken for the new one. A select() that selects nothing times out. With
        which="clipboard", select() copies instead (e.g. presses ctrl+c).
        """
        _, owner = self.own_selection(which)
        select()
        # The placeholder's owner ends when the program takes the selection over.
        wait_for(lambda: not owner.running(), 20, "text to be selected")
        return wait_for(lambda: self.selection(which), 20, "the selected text")

    def xdotool(self, *commands):
        """Runs a chain of xdotool commands in one process, so they follow each other closely."""
        self.tool(["xdotool", *commands])

    def type_text(self, text):
        self.tool(["xdotool", "type", "--clearmodifiers", "--delay", "10", "--", text])

    # Pixels --------------------------------------------------------------------------------

    def screenshot(self, rect=None):
        """A picture of the rectangle (default: the whole screen) that Xvfb was not writing to.

        Xvfb updates the framebuffer while it is read; a picture counts once two reads in a row
        agree.
        """
        rect = rect if rect else (0, 0, self.width, self.height)
        last = self.framebuffer.raw(rect)
        for _ in range(100):
            current = self.framebuffer.raw(rect)
            if current == last:
                return self.framebuffer.image(rect, current)
            last = current
        raise TimeoutError_(f"the screen kept changing while {rect} was read")


class Framebuffer:
    """The XWD file in which Xvfb keeps its screen (24-bit depth, 32 bits per pixel)."""

    def __init__(self, path):
        self.file = open(path, "rb")
        self.map = mmap.mmap(self.file.fileno(), 0, access=mmap.ACCESS_READ)
        header = struct.unpack(">25I", self.map[:100])
        header_size, bits_per_pixel, self.stride, ncolours = (
            header[0], header[11], header[12], header[19])
        byte_order = header[7]
        if bits_per_pixel != 32 or byte_order != 0:
            raise ValueError(f"unexpected framebuffer: {bits_per_pixel} bpp, order {byte_order}")
        self.width, self.height = header[4], header[5]
        self.offset = header_size + ncolours * 12

    def raw(self, rect):
        """The rectangle's pixels as stored: blue, green, red, unused."""
        x, y, w, h = rect
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + w, self.width), min(y + h, self.height)
        if x0 != x or y0 != y or x1 != x + w or y1 != y + h:
            raise ValueError(f"rectangle {rect} leaves the screen")
        starts = (self.offset + row * self.stride + x * 4 for row in range(y, y + h))
        return b"".join(self.map[start : start + w * 4] for start in starts)

    @staticmethod
    def image(rect, raw):
        w, h = rect[2], rect[3]
        rgb = bytearray(w * h * 3)
        rgb[0::3] = raw[2::4]
        rgb[1::3] = raw[1::4]
        rgb[2::3] = raw[0::4]
        return Image(w, h, bytes(rgb))

    def read(self, rect):
        return self.image(rect, self.raw(rect))

    def close(self):
        self.map.close()
        self.file.close()


def _keeping_failure_picture(test):
    @functools.wraps(test)
    def watched(self, *args, **kwargs):
        try:
            return test(self, *args, **kwargs)
        except unittest.SkipTest:
            raise
        except BaseException:
            self.keep_failure_picture()
            raise
    return watched


class ProgramTestCase(unittest.TestCase):
    """A test of the program under test, each case on a Session of its own.

    The program is named by the PID_REGULATOR environment variable; without it every case is
    skipped with a message that says how to run them. Failure pictures and the pictures a test
    keeps go to PID_E2E_ARTIFACTS.
    """

    program_path = None
    failure_pictures = 0

    def __init_subclass__(cls, **kwargs):
        super().__init_subclass__(**kwargs)
        for name, member in list(vars(cls).items()):
            if name.startswith("test") and callable(member):
                setattr(cls, name, _keeping_failure_picture(member))

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        path = os.environ.get("PID_REGULATOR")
        if not path:
            reason = ("PID_REGULATOR is not set; run the end-to-end tests as"
                      " PID_REGULATOR=build/bin/pid-regulator"
                      " python3 -m unittest discover -s tests/e2e")
            # Said here too, since a quiet unittest run counts skips without their reasons.
            print(f"{cls.__name__} skipped: {reason}", file=sys.stderr)
            raise unittest.SkipTest(reason)
        if not os.access(path, os.X_OK):
            raise AssertionError(f"PID_REGULATOR={path} is not an executable program")
        cls.program_path = os.path.abspath(path)

    def setUp(self):
        # Pictures of an earlier run of this case would tell of a failure that is gone.
        prefix = f"{self.id().split('.')[-1]}-"
        for name in os.listdir(self.artifacts()):
            if name.startswith(prefix) and name.endswith(".png"):
                os.remove(os.path.join(self.artifacts(), name))
        self.session = Session()
        self.session.__enter__()
        self.addCleanup(self.session.close)

    def start_program(self, cwd=None, **env):
        """Starts the program under test on the session's display.

        A run never sleeps (its wait spins until the tick count moves on), so on a loaded machine
        the program would starve the X server and the test watching it; it runs at a lower
        priority, which changes nothing it computes or shows.
        """
        return self.session.start([self.program_path], cwd=cwd, nice=10, **env)

    @staticmethod
    def artifacts():
        folder = os.environ.get("PID_E2E_ARTIFACTS") or os.path.join(
            tempfile.gettempdir(), "pid-regulator-e2e")
        os.makedirs(folder, exist_ok=True)
        return folder

    def keep(self, image, name):
        """Saves a picture as <test>-<name>.png in the artifacts folder; returns its path."""
        path = os.path.join(self.artifacts(), f"{self.id().split('.')[-1]}-{name}.png")
        image.save(path)
        return path

    def keep_failure_picture(self):
        session = getattr(self, "session", None)
        if session is None or session.framebuffer is None:
            return
        self.failure_pictures += 1
        name = "failure" if self.failure_pictures == 1 else f"failure-{self.failure_pictures}"
        try:
            path = self.keep(session.screenshot(), name)
        except Exception as error:  # the test's own failure matters more than its picture
            print(f"\nno failure picture: {error}", flush=True)
            return
        print(f"\nfailure picture: {path}", flush=True)

    @contextlib.contextmanager
    def subTest(self, *args, **params):
        with super().subTest(*args, **params):
            try:
                yield
            except unittest.SkipTest:
                raise
            except BaseException:
                self.keep_failure_picture()
                raise
