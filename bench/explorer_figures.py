# SPDX-License-Identifier: MIT
"""Figures of pid-explorer under Xvfb: start-up against the main window's, idle CPU, and the
explorer benchmark (slider to repainted chart with eight pins, also while a 1000 x 1000 map
computes; a 100 x 100 map from request to drawn; the memory of a 1000 x 1000 map) run on the
same X server.

Run: python3 explorer_figures.py --bin <build>/bin [--runs N]; prints a Markdown table.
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

COMMA = "ru_RU.UTF-8"
TITLES = {"pid-regulator": r"10\*sin\(\(i-pid\)/40\)\.", "pid-explorer": r"^pid-explorer"}


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime + stime


def start_to_mapped(binary, config):
    name = os.path.basename(binary)
    with Session() as session:
        started = time.monotonic()
        program = session.start([binary], LC_ALL=COMMA, XDG_CONFIG_HOME=config)
        wait_for(lambda: session.windows(TITLES[name]), 30, f"the {name} window",
                 interval=0.002)
        mapped = time.monotonic() - started
        program.stop()
    return mapped


def idle_ticks(binary, config, seconds):
    """CPU over `seconds` with the caret blinking in Kp, then with the focus on Kp's slider."""
    with Session() as session:
        program = session.start([binary], LC_ALL=COMMA, XDG_CONFIG_HOME=config)
        window = session.wait_window(TITLES["pid-explorer"], program=program)
        session.activate(window)
        time.sleep(1)
        before = cpu_ticks(program.process.pid)
        time.sleep(seconds)
        caret = cpu_ticks(program.process.pid) - before
        session.key("Tab")
        time.sleep(1)
        before = cpu_ticks(program.process.pid)
        time.sleep(seconds)
        slider = cpu_ticks(program.process.pid) - before
        program.stop()
    return caret, slider


def benchmark(binary):
    with Session() as session:
        env = session.environment(LC_ALL=COMMA)
        result = subprocess.run([binary, "--benchmark_format=json"], env=env,
                                capture_output=True, check=True)
    return json.loads(result.stdout)["benchmarks"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--idle", type=float, default=3.0)
    args = parser.parse_args()

    with tempfile.TemporaryDirectory() as config:
        mapped = {name: statistics.median(start_to_mapped(os.path.join(args.bin, name), config)
                                          for _ in range(args.runs))
                  for name in ("pid-regulator", "pid-explorer")}
        caret, slider = idle_ticks(os.path.join(args.bin, "pid-explorer"), config, args.idle)
    print(f"| pid-explorer figure (under Xvfb, {os.cpu_count()} cores) | Value |")
    print("|---|---|")
    print(f"| Start to mapped window, median of {args.runs} | "
          f"{mapped['pid-explorer'] * 1000:.0f} ms "
          f"({mapped['pid-explorer'] / mapped['pid-regulator']:.2f} x the main window's "
          f"{mapped['pid-regulator'] * 1000:.0f} ms) |")
    print(f"| CPU while idle for {args.idle:g} s, caret blinking in Kp / focus on a slider | "
          f"{caret} / {slider} clock ticks |")
    for entry in benchmark(os.path.join(args.bin, "explorer_benchmark")):
        name = entry["run_name"].split("/")[0]
        aggregate = entry.get("aggregate_name")
        if aggregate in ("median", "p95", "max"):
            print(f"| {name} ({aggregate}) | {entry['real_time']:.2f} ms |")
        elif aggregate is None and "peak_MiB" in entry:
            print(f"| {name}: computed in | {entry['real_time']:.0f} ms |")
            print(f"| {name}: peak resident memory | {entry['peak_MiB']:.0f} MiB |")
        elif aggregate is None and entry.get("repetitions", 0) <= 1:
            print(f"| {name} | {entry['real_time']:.2f} ms |")


if __name__ == "__main__":
    main()
