# SPDX-License-Identifier: MIT
"""A private X server with a window manager, and the means to drive and watch a program on it.

Everything started here runs in its own process group and is stopped when the session ends,
also when a test fails or is interrupted. Waits poll a condition with a bounded timeout.
"""

import mmap
import os
import re
import shutil
import signal
import struct
import subprocess
import tempfile
import time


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


def _stop_group(process, grace=5.0):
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
        r0, g0, b0 = colour
        return self.count(
            lambda r, g, b: abs(r - r0) <= tolerance
            and abs(g - g0) <= tolerance
            and abs(b - b0) <= tolerance,
            rect,
        )

    def save(self, path):
        with open(path, "wb") as f:
            f.write(b"P6\n%d %d\n255\n" % (self.width, self.height) + self.data)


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

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise TimeoutError_(f"the program did not exit within {timeout} s") from None

    def output(self):
        if self.running():
            return ""
        return self.process.stdout.read().decode(errors="replace")

    def stop(self):
        _stop_group(self.process)
        if self.process.stdout:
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
        _stop_group(self.wm)
        if self.framebuffer:
            self.framebuffer.close()
            self.framebuffer = None
        _stop_group(self.xvfb)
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

    def start(self, argv, cwd=None, **env):
        program = Program(self, argv, self.environment(**env), cwd)
        self.programs.append(program)
        return program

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
        def found():
            if program and not program.running():
                raise AssertionError(f"the program ended with status {program.process.returncode}"
                                     f" before showing its window:\n{program.output()}")
            return self.windows(name_regex)
        return wait_for(found, timeout, f"a window titled /{name_regex}/")[0]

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

    # Input ---------------------------------------------------------------------------------

    def click(self, x, y, button=1):
        self.tool(["xdotool", "mousemove", "--sync", str(x), str(y), "click", str(button)])

    def move_mouse_away(self):
        self.tool(["xdotool", "mousemove", "--sync", str(self.width - 1), str(self.height - 1)])

    def key(self, *keys):
        self.tool(["xdotool", "key", "--clearmodifiers", *keys])

    def type_text(self, text):
        self.tool(["xdotool", "type", "--clearmodifiers", "--delay", "10", "--", text])

    # Pixels --------------------------------------------------------------------------------

    def screenshot(self, rect=None):
        return self.framebuffer.read(rect if rect else (0, 0, self.width, self.height))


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

    def read(self, rect):
        x, y, w, h = rect
        x0, y0 = max(x, 0), max(y, 0)
        x1, y1 = min(x + w, self.width), min(y + h, self.height)
        if x0 != x or y0 != y or x1 != x + w or y1 != y + h:
            raise ValueError(f"rectangle {rect} leaves the screen")
        rgb = bytearray(w * h * 3)
        for row in range(h):
            start = self.offset + (y + row) * self.stride + x * 4
            pixels = self.map[start : start + w * 4]
            line = row * w * 3
            # Pixels are stored blue, green, red, unused.
            rgb[line : line + w * 3 : 3] = pixels[2::4]
            rgb[line + 1 : line + w * 3 : 3] = pixels[1::4]
            rgb[line + 2 : line + w * 3 : 3] = pixels[0::4]
        return Image(w, h, bytes(rgb))

    def close(self):
        self.map.close()
        self.file.close()
