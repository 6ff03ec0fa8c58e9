# SPDX-License-Identifier: MIT
"""pid-explorer as a person uses it: a real X server, a window manager, the keyboard and the mouse.

Run: PID_EXPLORER=<build>/bin/pid-explorer PID_TRACE=<build>/bin/pid-trace \
     python3 -m unittest test_pid_explorer

The chart is found on the screen by the picture pid-trace draws of the same texts at the chart's
size (read through AT-SPI): its rows must appear, each below the one before, at the same column,
and then the whole rectangle must equal the picture pixel for pixel.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from atspi import AccessibilityBus  # noqa: E402
from x11 import Image, ProgramTestCase, Session, wait_for  # noqa: E402

TITLE = r"^pid-explorer"
COMMA = "ru_RU.UTF-8"
# The process output's colour, the main window's clYellow.
YELLOW = (255, 255, 0)
# The filled part of a slider's groove, left of its handle.
GROOVE_FILL = (7, 26, 76)
SVG = "{http://www.w3.org/2000/svg}"
# The explorer's start texts where they differ from the main window's, which pid-trace keeps.
START = {"Kp": "-1", "Ki": "-10", "Kd": "0", "Setpoint": "5", "OutputBound": "100",
         "InitialOutput": "0"}
CHART = "График переходного процесса"


def start_fields(**changed):
    """pid-trace's NAME=TEXT for the explorer's start texts, some changed (None: left out)."""
    texts = dict(START, **changed)
    return [f"{name}={text}" for name, text in texts.items() if text is not None]


def png_image(path):
    size = subprocess.run(["identify", "-format", "%w %h", path], check=True,
                          capture_output=True).stdout.split()
    rgb = subprocess.run(["convert", path, "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    return Image(int(size[0]), int(size[1]), rgb)


def pid_trace_picture(*fields, language=None):
    """pid-trace's picture of the chart after a start-up with the given NAME=TEXT fields (its
    heat map's texts in the given language, else the program's own)."""
    trace = os.environ["PID_TRACE"]
    environment = {"LC_ALL": COMMA, "PATH": os.environ.get("PATH", "")}
    if language:
        environment["LANGUAGE"] = language
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "chart.png")
        subprocess.run([trace, *fields, "--plot", path], check=True, capture_output=True,
                       env=environment)
        return png_image(path)


def pid_trace_lines(*arguments):
    result = subprocess.run([os.environ["PID_TRACE"], *arguments], check=True,
                            capture_output=True,
                            env={"LC_ALL": COMMA, "PATH": os.environ.get("PATH", "")})
    return result.stdout.decode()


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
        # Accessibility on: the chart's and the map's sizes are read where a screen reader reads.
        self.bus = AccessibilityBus(self.session.display)
        self.addCleanup(self.bus.close)
        program = self.start_program(XDG_CONFIG_HOME=config, **self.bus.environment(), **env)
        window = self.session.wait_window(TITLE, program=program)
        self.session.activate(window)
        # The pointer is drawn into the screen's pixels; it must not lie over the chart.
        self.session.move_mouse_away()
        origin = self.session.client_origin(window)
        size = self.session.client_size(window)
        return program, (origin[0], origin[1], size[0], size[1])

    def size_of(self, name):
        """The on-screen size of the largest accessible object of that name, as WxH."""
        tree = self.bus.tree(program="pid-explorer")
        boxes = [node["extents"] for node in tree if node["name"] == name and node["extents"]]
        self.assertTrue(boxes, f"no object named {name}")
        width, height = max(boxes, key=lambda box: box[2] * box[3])[2:]
        return f"{width}x{height}"

    def chart_picture(self, **changed):
        """pid-trace's picture of the chart of the start texts, some changed, at the chart's
        size."""
        return pid_trace_picture(*start_fields(**changed), "--plot-size", self.size_of(CHART))

    def field_text(self):
        """The text of the focused field, selected as a person would."""
        return self.session.selected_text(lambda: self.session.key("ctrl+a"))

    def test_explorer_slider_keys_change_the_field_and_the_chart(self):
        program, client = self.start_explorer(LC_ALL=COMMA)
        window = self.session.wait_window(TITLE, program=program)
        self.assertEqual(self.session.title(window),
                         "pid-explorer: подбор коэффициентов ПИД-регулятора")
        start = self.chart_picture()
        found = wait_for(lambda: find_picture(self.session.screenshot(client), start), 30,
                         "the chart of the start texts, as pid-trace draws it")
        self.assertEqual(self.field_text(), "-1")

        # Tab leads from the Kp field to its slider; four steps of a hundredth of -10 .. 0.
        self.session.key("Tab")
        self.session.key("Right", "Right", "Right", "Right")
        moved = self.chart_picture(Kp="-0,6")
        x, y = found
        chart = (client[0] + x, client[1] + y, moved.width, moved.height)
        wait_for(lambda: self.session.screenshot(chart).data == moved.data, 30,
                 "the chart of Kp=-0,6, as pid-trace draws it, in the same place")
        self.keep(self.session.screenshot(client), "after-the-slider")

        self.session.key("shift+Tab")
        self.assertEqual(self.field_text(), "-0,6")

    def test_explorer_chosen_process_is_pid_traces_run_of_it(self):
        _, client = self.start_explorer(LC_ALL=COMMA)
        start = self.chart_picture()
        x, y = wait_for(lambda: find_picture(self.session.screenshot(client), start), 30,
                        "the chart of the start texts, as pid-trace draws it")
        chart = (client[0] + x, client[1] + y, start.width, start.height)
        # The scenario's page by its tab, which hands the focus to its first control, the process
        # chooser; its next entry is the first-order lag.
        tab = [node for node in self.bus.tree(program="pid-explorer")
               if node["role"] == "page tab" and node["name"] == "Процесс и сценарий"]
        self.assertEqual(len(tab), 1)
        left, top, width, height = tab[0]["extents"]
        self.session.click(left + width // 2, top + height // 2)
        self.session.move_mouse_away()
        self.session.key("Down")
        lag = self.chart_picture(Process="lag1")
        self.assertNotEqual(lag.data, start.data)
        wait_for(lambda: self.session.screenshot(chart).data == lag.data, 30,
                 "the chart of Process=lag1, as pid-trace draws it, in the same place")
        self.keep(self.session.screenshot(client), "lag1")

    def test_explorer_slider_drag_changes_the_field_and_the_chart(self):
        _, client = self.start_explorer(LC_ALL=COMMA)
        start = self.chart_picture()
        x, y = wait_for(lambda: find_picture(self.session.screenshot(client), start), 30,
                        "the chart of the start texts, as pid-trace draws it")
        chart = (client[0] + x, client[1] + y, start.width, start.height)
        # The Kp slider is the topmost of the panel left of the chart; its handle begins where
        # the filled part of its groove ends.
        panel = (0, 0, x, client[3])
        screen = self.session.screenshot(client)
        fill_x, fill_y = screen.positions(GROOVE_FILL, panel, limit=1)[0]
        while screen.pixel(fill_x + 1, fill_y) == GROOVE_FILL:
            fill_x += 1
        # Its middle, a handle's half-width on and two rows down from the fill's top row.
        handle = (client[0] + fill_x + 7, client[1] + fill_y + 2)
        steps = [str(handle[0] + dx) for dx in (5, 10, 15, 20)]
        moves = [word for at in steps for word in ("mousemove", "--sync", at, str(handle[1]))]
        self.session.xdotool("mousemove", "--sync", *map(str, handle), "mousedown", "1",
                             *moves, "mouseup", "1")
        self.session.move_mouse_away()

        # The dragged slider has the focus; the Kp field comes before it.
        self.session.key("shift+Tab")
        kp = self.field_text()
        self.assertNotEqual(kp, "-1")
        moved = self.chart_picture(Kp=kp)
        self.assertNotEqual(moved.data, start.data)
        wait_for(lambda: self.session.screenshot(chart).data == moved.data, 30,
                 f"the chart of Kp={kp}, as pid-trace draws it, in the same place")
        self.keep(self.session.screenshot(client), "after-the-drag")

    def save_through_the_dialog(self, window, mnemonic, path):
        """Presses a save button's mnemonic in the window, types the path into the file dialog,
        presses Enter and waits for the file, which the program writes whole or not at all."""
        self.session.activate(window)
        shown = set(self.session.windows("."))
        # Now and then a Cyrillic letter's press is lost (xdotool maps it to a spare key only
        # while pressing it); it is repeated until the dialog shows, where the letter does nothing.
        dialog = self.session.press_until((mnemonic,),
                                          lambda: set(self.session.windows(".")) - shown, 30,
                                          "the file dialog", repeat_after=2).pop()
        self.session.activate(dialog)
        self.session.type_text(path)
        self.session.key("Return")
        wait_for(lambda: os.path.exists(path), 30, f"{path} to be written")
        wait_for(lambda: dialog not in self.session.windows("."), 30, "the dialog to close")

    def test_explorer_exports_the_chart_and_the_lines_of_the_shown_run(self):
        program, client = self.start_explorer(LC_ALL=COMMA)
        window = self.session.wait_window(TITLE, program=program)
        start = self.chart_picture()
        wait_for(lambda: find_picture(self.session.screenshot(client), start), 30,
                 "the chart of the start texts, as pid-trace draws it")
        # Kp = -0,6 through its slider, so the files show the texts shown, not the start ones.
        self.session.key("Tab")
        self.session.key("Right", "Right", "Right", "Right")
        moved = self.chart_picture(Kp="-0,6")
        wait_for(lambda: find_picture(self.session.screenshot(client), moved), 30,
                 "the chart of Kp=-0,6, as pid-trace draws it")
        folder = tempfile.mkdtemp(prefix="pid-explorer-export-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)

        png, svg, tsv = (os.path.join(folder, name) for name in ("chart.png", "chart.svg",
                                                                  "lines.tsv"))
        self.save_through_the_dialog(window, "alt+Cyrillic_ef", png)
        # The chart, pid-trace's picture, below the run's texts and beside the axes' titles.
        saved = png_image(png)
        self.assertIsNotNone(find_picture(saved, moved))
        self.save_through_the_dialog(window, "alt+Cyrillic_ef", svg)
        # The same chart as a drawing: its size, the run's texts, and the process output among
        # its lines.
        root = ElementTree.parse(svg).getroot()
        self.assertEqual(root.tag, SVG + "svg")
        self.assertEqual(root.get("viewBox"), f"0 0 {saved.width} {saved.height}")
        texts = [text.text.strip() for text in root.iter(SVG + "text") if text.text]
        self.assertTrue(any(text.startswith("Kp=") and "Setpoint=" in text for text in texts),
                        texts)
        strokes = {group.get("stroke") for group in root.iter(SVG + "g")
                   if group.find(SVG + "polyline") is not None}
        self.assertIn("#%02x%02x%02x" % YELLOW, strokes)
        self.save_through_the_dialog(window, "alt+Cyrillic_te", tsv)
        with open(tsv, "rb") as lines:
            self.assertEqual(lines.read(), pid_trace_lines(*start_fields(Kp="-0,6")).encode())

    def test_explorer_map_click_sets_the_texts_of_a_cell(self):
        # In English, whose mnemonics xdotool types as they are; the chart's texts are translated
        # too, so here it is no longer pid-trace's picture and the whole window is watched.
        _, client = self.start_explorer(LC_ALL=COMMA, LANGUAGE="en")
        wait_for(lambda: self.session.screenshot(client).contains(YELLOW), 30,
                 "the process output drawn")

        def changing_the_window(*keys):
            # A mnemonic clicks its button a moment after the key, as a click shows itself.
            before = self.session.screenshot(client)
            self.session.key(*keys)
            wait_for(lambda: self.session.screenshot(client).data != before.data, 30,
                     f"the window to change after {keys}")

        # Two pins: the start run's output, then Kp = 1,3 with its regulator signal.
        changing_the_window("alt+k")
        self.session.key("alt+p")
        self.session.key("Tab")
        changing_the_window(*["Right"] * 6)
        self.session.key("alt+g")
        changing_the_window("alt+k")
        self.session.key("alt+w")
        sweep = ["--sweep", "Kp=-10:0:50", "--sweep", "Ki=-100:0:50",
                 *start_fields(Kp=None, Ki=None)]
        heat_map = pid_trace_picture(*sweep, "--plot-size", self.size_of("Metric map"),
                                     language="en")
        at = wait_for(lambda: find_picture(self.session.screenshot(client), heat_map), 60,
                      "the map, as pid-trace draws it")
        kp = self.session.screenshot(client).crop(0, 0, 240, 120)
        self.session.click(client[0] + at[0] + 190, client[1] + at[1] + 150)
        self.session.move_mouse_away()
        wait_for(lambda: self.session.screenshot(client).crop(0, 0, 240, 120).data != kp.data,
                 30, "the Kp field to show the clicked cell's text")
        self.keep(self.session.screenshot(client), "explorer")

        self.session.key("alt+c")
        command = wait_for(lambda: self.session.tool(
            ["xclip", "-o", "-selection", "clipboard"], check=False).stdout.decode(), 20,
            "the copied command")
        texts = dict(word.split("=", 1) for word in command.split() if "=" in word)
        # The fields hold the shortest texts within one cell of the grid: half a step from its
        # values of Kp (steps of 10/49) and Ki (steps of 100/49).
        clicked = (float(texts["Kp"].replace(",", ".")), float(texts["Ki"].replace(",", ".")))
        self.assertLessEqual(max(len(texts["Kp"]), len(texts["Ki"])), 5, texts)
        cells = [tuple(float(text.replace(",", ".")) for text in line.split("\t")[:2])
                 for line in pid_trace_lines(*sweep).splitlines()[1:]]
        self.assertTrue(any(abs(kp - clicked[0]) <= 5 / 49 and abs(ki - clicked[1]) <= 50 / 49
                            for kp, ki in cells), texts)

    def test_explorer_fits_a_laptop_screen_with_every_control_on_it(self):
        # On 1280 x 720 the window's natural size does not fit: it starts maximized, and every
        # control lies on the screen, the chart and the map shrunk to the room left. In English,
        # whose mnemonics xdotool types as they are; the README shows the picture kept here.
        self.session.close()
        self.session = Session(width=1280, height=720)
        self.session.__enter__()
        self.addCleanup(self.session.close)
        program, _ = self.start_explorer(LC_ALL=COMMA, LANGUAGE="en")
        window = self.session.wait_window(TITLE, program=program)
        # Maximized by the window manager too, as a person does it.
        self.session.tool(["wmctrl", "-i", "-r", str(window), "-b",
                           "add,maximized_vert,maximized_horz"])
        wait_for(lambda: self.session.client_size(window)[0] == 1280, 30, "the window maximized")
        roles = {"push button", "text", "slider", "spin button", "check box", "combo box",
                 "table", "list", "progress bar"}
        tree = self.bus.tree(program="pid-explorer")
        controls = [node for node in tree if node["role"] in roles and node["showing"]]
        self.assertGreater(len(controls), 30)
        for node in controls:
            x, y, width, height = node["extents"]
            self.assertTrue(x >= 0 and y >= 0 and x + width <= 1280 and y + height <= 720,
                            f"{node['role']} {node['name']!r} at {node['extents']}")
        for name in ("Transient chart", "Metric map"):
            width, height = map(int, self.size_of(name).split("x"))
            self.assertGreaterEqual((width, height), (240, 120), name)

        # The start run pinned, then the tuner over the start map's box shows the gains it found
        # and their figures.
        boxes = {node["name"]: tuple(node["extents"]) for node in tree if node["extents"]}
        pins, figures = boxes["Pinned curves"], boxes["Step-response figures"]
        before = self.session.screenshot()
        self.session.key("alt+k")
        wait_for(lambda: self.session.screenshot(pins).data != before.crop(*pins).data, 30,
                 "the pin in the list")
        self.session.key("alt+t")
        wait_for(lambda: self.session.screenshot(figures).data != before.crop(*figures).data, 60,
                 "the figures of the tuned gains")
        screen = (0, 0, 1280, 720)
        self.keep(self.session.screenshot(screen), "laptop")

    def test_explorer_starts_with_a_fifo_at_its_settings_path(self):
        # Nothing writes into the FIFO: a settings file opened as usual would hold the start for
        # good, before any window.
        config = tempfile.mkdtemp(prefix="pid-explorer-config-")
        self.addCleanup(shutil.rmtree, config, ignore_errors=True)
        os.makedirs(os.path.join(config, "pid-regulator"))
        os.mkfifo(os.path.join(config, "pid-regulator", "pid-explorer.ini"))
        program = self.start_program(XDG_CONFIG_HOME=config, LC_ALL=COMMA)
        self.session.wait_window(TITLE, program=program)
        self.assertTrue(program.running())

    def test_explorer_speaks_english_under_language_en(self):
        program, _ = self.start_explorer(LC_ALL=COMMA, LANGUAGE="en")
        window = self.session.wait_window(TITLE, program=program)
        self.assertEqual(self.session.title(window),
                         "pid-explorer: finding the PID regulator's gains")
        # Closed by the window manager, the program ends by itself.
        self.session.close_window(window)
        self.assertEqual(program.wait_exit(30), 0)
    def test_explorer_controls_read_their_labels_through_atspi(self):
        config = tempfile.mkdtemp(prefix="pid-explorer-config-")
        self.addCleanup(shutil.rmtree, config, ignore_errors=True)
        helper = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                              "explorer_accessible.py")
        env = self.session.environment(LC_ALL=COMMA, XDG_CONFIG_HOME=config,
                                       QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
        # The system's Python has the AT-SPI bindings, whatever python3 runs the tests.
        result = subprocess.run(["dbus-run-session", "--", "/usr/bin/python3", helper,
                                 self.program_path], env=env, capture_output=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr.decode(errors="replace"))
        tree = json.loads(result.stdout.decode().splitlines()[-1])
        named = {(node["role"], node["name"]) for node in tree}
        fields = ["К пропорц.", "К интегр.", "К диферен.", "Входное воздействие",
                  "Выход начальный", "Ограничение выхода", "Error_max:", "Error_min:"]
        for field in fields:
            self.assertIn(("text", field), named)
        # A slider reads the gain its field holds, not its position among the steps.
        for field, text, gain in (("К пропорц.", "-1", -1.0), ("К интегр.", "-10", -10.0),
                                  ("К диферен.", "0", 0.0),
                                  ("Входное воздействие", "5", 5.0)):
            slider = next(node for node in tree
                          if node["role"] == "slider" and node["name"] == field)
            self.assertEqual((slider["description"], slider["value"]), (text, gain))
            self.assertIn(("text", field + " от"), named)
            self.assertIn(("text", field + " до"), named)
        for button in ("Закрепить выход", "Убрать", "Построить карту", "Подобрать", "Отменить",
                       "Сохранить график…", "Сохранить строки…", "Копировать команду"):
            self.assertIn(("push button", button), named)
        self.assertIn(("spin button", "Нажатий кнопки запуска:"), named)
        self.assertIn(("check box", "и сигнал регулятора"), named)
        self.assertIn(("table", "Показатели переходного процесса"), named)
        for cell in ("Выполнено шагов", "100", "IAE, T·Σ|e|", "11,7221593948112", "—"):
            self.assertIn(("table cell", cell), named)
        chart = next(node for node in tree if node["name"] == CHART)
        self.assertIn("IAE, T·Σ|e|: 11,7221593948112", chart["description"])
        self.assertTrue(any(node["name"] == "Карта показателя" for node in tree))
        # The combo boxes are named by their labels; the hidden notices say nothing, and no
        # control borrows its group's title.
        for box in ("По горизонтали:", "По вертикали:", "Показатель:"):
            self.assertIn(("combo box", box), named)
        self.assertEqual([node["role"] for node in tree if node["name"] == "Параметры регулятора"],
                         ["panel"])
        self.assertIn(("table column header", "Сравнение"), named)


if __name__ == "__main__":
    unittest.main()
