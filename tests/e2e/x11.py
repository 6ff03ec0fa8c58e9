"""A private X server with a window manager, and the means to drive and watch a program on it.

Everything started here runs in its own process group and is stopped when the session ends,
also when a test fails or is interrupted. Waits poll a condition with a bounded timeout.
"""

import os
import re
import signal
import subprocess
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

    @classmethod
    def from_ppm(cls, blob):
        # P6 header: magic, width, height, maximum value, then one whitespace byte.
        fields = []
        at = 0
        while len(fields) < 4:
            while blob[at : at + 1].isspace():
                at += 1
            if blob[at : at + 1] == b"#":
                at = blob.index(b"\n", at)
                continue
            start = at
            while not blob[at : at + 1].isspace():
                at += 1
            fields.append(blob[start:at])
        if fields[0] != b"P6" or fields[3] != b"255":
            raise ValueError(f"unexpected image header {fields}")
        width, height = int(fields[1]), int(fields[2])
        return cls(width, height, blob[at + 1 : at + 1 + width * height * 3])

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
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{self.width}x{self.height}x24", "-dpi", "96", "-nolisten", "tcp", "-noreset"],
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
        _stop_group(self.xvfb)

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

    def wait_window(self, name_regex, timeout=30):
        return wait_for(lambda: self.windows(name_regex), timeout,
                        f"a window titled /{name_regex}/")[0]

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
        x, y, w, h = rect if rect else (0, 0, self.width, self.height)
        blob = self.tool(["import", "-display", self.display, "-window", "root",
                          "-crop", f"{w}x{h}+{x}+{y}", "+repage", "-depth", "8",
                          "ppm:-"]).stdout
        return Image.from_ppm(blob)
