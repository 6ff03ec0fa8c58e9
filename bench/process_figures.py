# SPDX-License-Identifier: MIT
"""Figures of pid-regulator as a whole process under Xvfb, plus the Google Benchmark medians.

Run: python3 process_figures.py --bin <build>/bin [--runs N] [--long-text MB ...]
[--pastes N ...]; prints a Markdown table.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
from x11 import Session, wait_for  # noqa: E402
from test_pid_regulator import BUTTON, EDITS, LIVE, MAIN_TITLE, Regulator, displays_of  # noqa: E402

TICK_MS = 15.625
STEPS = 100


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def program_pid(time_pid):
    """The program started by /usr/bin/time."""
    def child():
        with open(f"/proc/{time_pid}/task/{time_pid}/children") as f:
            children = f.read().split()
        return int(children[0]) if children else None
    return wait_for(child, 10, "the program under /usr/bin/time", interval=0.001)


def measure_once(binary, idle_seconds):
    with Session() as session:
        started = time.monotonic()
        program = session.start(["/usr/bin/time", "-v", binary], LANG="ru_RU.UTF-8")
        window = wait_for(lambda: session.windows(MAIN_TITLE), 30, "the main window",
                          interval=0.002)[0]
        mapped = time.monotonic() - started
        pid = program_pid(program.process.pid)
        regulator = Regulator(session, program, window)
        regulator.wait_painted()

        # Idle: the loop blocks waiting for events. At start-up Edit1 has the focus and its text
        # cursor blinks, which costs a repaint twice a second; after a click the button has it.
        before = cpu_ticks(pid)
        time.sleep(idle_seconds)
        idle_caret = cpu_ticks(pid) - before

        # One run, from the click to the picture of its last step.
        before = displays_of(regulator.shot(LIVE))
        x, y, w, h = regulator.absolute(BUTTON)
        session.tool(["xdotool", "mousemove", "--sync", str(x + w // 2), str(y + h // 2)])
        clicked = time.monotonic()
        session.tool(["xdotool", "click", "1"])
        # The framebuffer is read without asking the X server, so looking often does not slow
        # the run down.
        polls = 0

        def counted(fact):
            def look(picture):
                nonlocal polls
                polls += 1
                return fact(picture)
            return look

        regulator.wait_live(counted(lambda picture: displays_of(picture) != before),
                            "the run's first step", interval=0.002)
        regulator.wait_live(counted(regulator.finished(before)), "the run's last step",
                            interval=0.002)
        run_seconds = time.monotonic() - clicked
        resolution = run_seconds / polls

        before = cpu_ticks(pid)
        time.sleep(idle_seconds)
        idle_ticks = cpu_ticks(pid) - before

        session.close_window(window)
        program.wait_exit(30)
        report = program.output()
    peak_kb = int(next(line.split(":")[1] for line in report.splitlines()
                       if "Maximum resident set size" in line))
    return {"mapped": mapped, "peak_kb": peak_kb, "idle_ticks": idle_ticks, "idle_caret": idle_caret,
            "run": run_seconds, "resolution": resolution}


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        return int(next(line.split()[1] for line in f if line.startswith("VmRSS:")))


def seconds_until_change(regulator, rect, action, timeout=300):
    before = regulator.shot(rect)
    started = time.monotonic()
    action()
    wait_for(lambda: regulator.shot(rect).data != before.data, timeout, "the window to change",
             interval=0.002)
    return time.monotonic() - started


def measure_long_text(binary, megabytes, idle_seconds):
    """A text of the size pasted into Kp: the idle field, typing, a focus move, the report."""
    text = "x" * (megabytes * 1_000_000)
    with tempfile.NamedTemporaryFile("w", suffix=".txt") as source, Session() as session:
        source.write(text)
        source.flush()
        program = session.start([binary], LANG="ru_RU.UTF-8")
        window = wait_for(lambda: session.windows(MAIN_TITLE), 30, "the main window")[0]
        regulator = Regulator(session, program, window)
        wait_for(lambda: regulator.shot(LIVE).data, 10, "the first paint")
        session.start(["xclip", "-quiet", "-selection", "clipboard", "-i", source.name])
        wait_for(lambda: session.tool(["xclip", "-o", "-selection", "clipboard"],
                                      check=False).stdout[:16] == text[:16].encode(),
                 30, "xclip to own the clipboard")
        pid = program.process.pid
        field = EDITS["Edit1"]
        regulator.click(field)
        session.key("ctrl+a")
        paste = seconds_until_change(regulator, field, lambda: session.key("ctrl+v"))
        time.sleep(1)
        before = cpu_ticks(pid)
        time.sleep(idle_seconds)
        idle = cpu_ticks(pid) - before
        resident = resident_kb(pid)
        # At the start of the text a typed digit shows (a deleted x would leave the same picture,
        # and the end of a 10 MB line lies beyond what the toolkit can place).
        seconds_until_change(regulator, field, lambda: session.key("Home"))
        keystroke = seconds_until_change(regulator, field, lambda: session.key("5"))
        focus_move = seconds_until_change(regulator, EDITS["Edit2"], lambda: session.key("Tab"))
        started = time.monotonic()
        regulator.press_start()
        session.wait_window("^pid-regulator$", timeout=300)
        report = time.monotonic() - started
    return {"paste": paste, "idle": idle, "resident_kb": resident, "keystroke": keystroke,
            "focus_move": focus_move, "report": report}


def measure_pastes(binary, counts):
    """Resident memory after each of the counts of replace-all pastes of 10 MB into Kp."""
    most = max(counts)
    resident = {}
    with tempfile.TemporaryDirectory() as folder, Session() as session:
        program = session.start([binary], LANG="ru_RU.UTF-8")
        window = wait_for(lambda: session.windows(MAIN_TITLE), 30, "the main window")[0]
        regulator = Regulator(session, program, window)
        wait_for(lambda: regulator.shot(LIVE).data, 10, "the first paint")
        field = EDITS["Edit1"]
        # The field's left part, away from the caret at the end of the text.
        left = (field[0] + 3, field[1] + 3, 60, field[3] - 6)
        owner = None
        for paste in range(1, most + 1):
            path = os.path.join(folder, f"{paste}.txt")
            with open(path, "w") as f:
                f.write("xy"[paste % 2] * 10_000_000)
            previous = owner
            owner = session.start(["xclip", "-quiet", "-selection", "clipboard", "-i", path])
            wait_for(lambda: (not previous.running()) if previous else session.tool(
                ["xclip", "-o", "-selection", "clipboard", "-t", "TARGETS"],
                check=False).returncode == 0, 60, "xclip to own the clipboard")
            regulator.click(field)
            seconds_until_change(regulator, left, lambda: session.key("ctrl+a", "ctrl+v"))
            if paste in counts:
                resident[paste] = resident_kb(program.process.pid)
    return resident


def benchmark_medians(binary):
    result = subprocess.run([binary, "--benchmark_repetitions=5",
                             "--benchmark_report_aggregates_only=true",
                             "--benchmark_format=json"], capture_output=True, check=True)
    data = json.loads(result.stdout)
    return [(b["run_name"], b["real_time"], b["time_unit"]) for b in data["benchmarks"]
            if b.get("aggregate_name") == "median"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--idle", type=float, default=3.0)
    parser.add_argument("--long-text", type=int, nargs="*", default=[1, 10], metavar="MB",
                        help="sizes of the field text pasted into Kp (default 1 10)")
    parser.add_argument("--pastes", type=int, nargs="*", default=[8, 25], metavar="N",
                        help="resident memory after N replace-all pastes of 10 MB (default 8 25)")
    args = parser.parse_args()

    samples = [measure_once(os.path.join(args.bin, "pid-regulator"), args.idle)
               for _ in range(args.runs)]

    def median(key):
        return statistics.median(s[key] for s in samples)

    ideal = STEPS * TICK_MS / 1000
    print(f"| Figure (median of {args.runs} processes) | Value |")
    print("|---|---|")
    print(f"| Start to mapped main window | {median('mapped') * 1000:.0f} ms |")
    print(f"| Peak resident memory (one run) | {median('peak_kb') / 1024:.1f} MiB |")
    print(f"| CPU while idle for {args.idle:g} s after a run | "
          f"{max(s['idle_ticks'] for s in samples)} clock ticks (max) |")
    print(f"| CPU while idle for {args.idle:g} s at start-up, caret blinking in Edit1 | "
          f"{max(s['idle_caret'] for s in samples)} clock ticks (max) |")
    print(f"| One run, click to last step | {median('run') * 1000:.0f} ms "
          f"(one look every {median('resolution') * 1000:.1f} ms) |")
    print(f"| Run / 100 ticks of {TICK_MS} ms | {median('run') / ideal:.3f} |")
    for megabytes in args.long_text:
        figures = measure_long_text(os.path.join(args.bin, "pid-regulator"), megabytes, args.idle)
        print(f"| {megabytes} MB pasted into Kp: paste / idle CPU over {args.idle:g} s / "
              f"resident memory | {figures['paste'] * 1000:.0f} ms / {figures['idle']} clock "
              f"ticks / {figures['resident_kb'] / 1024:.0f} MiB |")
        print(f"| {megabytes} MB pasted into Kp: keystroke / Tab to the next field / "
              f"start to report box | {figures['keystroke'] * 1000:.0f} ms / "
              f"{figures['focus_move'] * 1000:.0f} ms / {figures['report'] * 1000:.0f} ms |")
    if args.pastes:
        resident = measure_pastes(os.path.join(args.bin, "pid-regulator"), args.pastes)
        print(f"| Resident memory after {' / '.join(map(str, sorted(resident)))} replace-all "
              f"pastes of 10 MB into Kp | "
              f"{' / '.join(f'{resident[n] / 1024:.0f}' for n in sorted(resident))} MiB |")
    for name in ("core_benchmark", "chart_benchmark"):
        path = os.path.join(args.bin, name)
        if not os.access(path, os.X_OK):
            print(f"| {name} | not built |")
            continue
        for run_name, real, unit in benchmark_medians(path):
            print(f"| {name}: {run_name} (median) | {real:.3g} {unit} |")


if __name__ == "__main__":
    main()
