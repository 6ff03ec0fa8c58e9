#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Measures pid-trace's sweeps as whole processes next to the plain Python loop a learner would
otherwise write for the same 100 x 100 Kp x Ki grid, then side by side with the numpy version a
learner would write for a 600 x 600 grid, and prints the sweep benchmark's medians, as Markdown
tables."""
import argparse
import json
import math
import os
import statistics
import subprocess
import time

import numpy as np

KP = (0.0, 3.0)
KI = (0.0, 2.0)
COUNT = 100


def python_sweep():
    """The regulator's 100-step loop in plain Python doubles, over the grid, with each run's iae."""
    results = []
    for a in range(COUNT):
        kp = KP[0] + (KP[1] - KP[0]) * a / (COUNT - 1)
        for b in range(COUNT):
            ki = KI[0] + (KI[1] - KI[0]) * b / (COUNT - 1)
            kd, setpoint, bound, e_max, e_min, dt = 0.1, 10.0, 10.0, 1.2, -1.2, 0.1
            y, error_sum, prev_error, iae = 10.0, 0.0, 0.0, 0.0
            for i in range(1, 101):
                e = setpoint - y
                error_sum = 0.0 if (e <= e_min or e >= e_max) else error_sum + e
                u = (kp * e + (ki * error_sum) * dt) + ((e - prev_error) * kd) / dt
                u = max(u, -bound)
                u = min(u, bound)
                y = 10.0 * math.sin((i - u) / 40.0)
                prev_error = e
                iae += abs(e)
            results.append(iae)
    return results


def numpy_sweep(count):
    """The same regulator vectorised over a count x count Kp x Ki grid in doubles: the 100 steps as
    a loop, each formula one array operation over all points, with the summary columns."""
    kp = np.repeat(np.linspace(KP[0], KP[1], count), count)
    ki = np.tile(np.linspace(KI[0], KI[1], count), count)
    kd, setpoint, bound, e_max, e_min, dt, settle = 0.1, 10.0, 10.0, 1.2, -1.2, 0.1, 0.02
    tail = 10
    y = np.full(kp.shape, 10.0)
    sign = 1.0 if setpoint >= 10.0 else -1.0
    error_sum, prev_error = np.zeros_like(kp), np.zeros_like(kp)
    iae, ise, itae = np.zeros_like(kp), np.zeros_like(kp), np.zeros_like(kp)
    overshoot, peak_step = np.zeros_like(kp), np.zeros(kp.shape, np.int64)
    saturated, band, last_outside = (np.zeros(kp.shape, np.int64) for _ in range(3))
    for i in range(1, 101):
        e = setpoint - y
        in_band = (e > e_min) & (e < e_max)
        error_sum = np.where(in_band, error_sum + e, 0.0)
        unbounded = (kp * e + (ki * error_sum) * dt) + ((e - prev_error) * kd) / dt
        u = np.minimum(np.maximum(unbounded, -bound), bound)
        y = 10.0 * np.sin((i - u) / 40.0)
        prev_error = e
        iae += np.abs(e)
        ise += e * e
        itae += (i - 1) * np.abs(e)  # e is that of the output at (i - 1) dt
        over = sign * (y - setpoint)
        higher = over > overshoot
        overshoot = np.where(higher, over, overshoot)
        peak_step = np.where(higher, i, peak_step)
        final_error = setpoint - y
        last_outside = np.where(np.abs(final_error) <= settle * abs(setpoint - 10.0),
                                last_outside, i)
        saturated += u != unbounded
        band += in_band
    # Settled only when inside the band over the last `tail` steps at least.
    settling = np.where(last_outside <= 100 - tail, last_outside + 1, 0)
    # The sums as pid-trace prints them: times the step time, and the times of the steps.
    return (dt * iae, dt * ise, dt * dt * itae, overshoot, peak_step, settling, saturated, band,
            final_error)


# pid-trace's summary columns for numpy_sweep's, in its order; the step columns are times there.
PEER_COLUMNS = ("iae", "ise", "itae", "overshoot", "peak_time", "settling_time",
                "saturated_steps", "band_steps", "final_error")


def check_peer(binary, count):
    """numpy_sweep agrees with pid-trace to 1e-12 relative on every column of a count^2 grid."""
    small = subprocess.run([binary, "--separator", ",", "--sweep", f"Kp=0:3:{count}",
                            "--sweep", f"Ki=0:2:{count}"], capture_output=True, check=True,
                           text=True)
    lines = small.stdout.splitlines()
    header = lines[0].split("\t")
    rows = [line.split("\t") for line in lines[1:]]
    for name, peer in zip(PEER_COLUMNS, numpy_sweep(count)):
        column = header.index(name)
        exact = np.array([0.0 if row[column] == "NA" else float(row[column]) for row in rows])
        if name.endswith("_time"):
            peer = peer * 0.1
        assert np.allclose(peer, exact, rtol=1e-12, atol=1e-12), name


def wall(command):
    start = time.perf_counter()
    subprocess.run(command, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def wall_to_pipe(command):
    """The whole process with its output read from a pipe, as a consumer would read it."""
    start = time.perf_counter()
    with subprocess.Popen(command, stdout=subprocess.PIPE) as process:
        while process.stdout.read(1 << 20):
            pass
    if process.returncode != 0:
        raise RuntimeError(f"{command} failed")
    return time.perf_counter() - start


def side_by_side(binary, runs, cores, point_us):
    """numpy, pid-trace on one job and on every core, 600 x 600, in one run of this script."""
    count = 600
    points = count * count
    sweep = [binary, "--separator", ",", "--sweep", f"Kp=0:3:{count}",
             "--sweep", f"Ki=0:2:{count}"]
    # The peer computes what pid-trace prints.
    check_peer(binary, 300)
    peer = []
    for _ in range(runs):
        start = time.perf_counter()
        numpy_sweep(count)
        peer.append(time.perf_counter() - start)
    numpy_rate = points / statistics.median(peer)
    one = points / statistics.median(wall_to_pipe(sweep + ["--jobs", "1"]) for _ in range(runs))
    every = points / statistics.median(wall_to_pipe(sweep + ["--jobs", str(cores)])
                                       for _ in range(runs))
    print(f"| 600 x 600 Kp x Ki, one run per point, side by side (median of {runs}) | points/s |")
    print("|---|---|")
    print(f"| numpy {np.__version__}, one core, computing the columns | {numpy_rate:,.0f} |")
    print(f"| pid-trace --jobs 1, whole process to a pipe | {one:,.0f} "
          f"({numpy_rate / one:.2f} x numpy's cost per point) |")
    print(f"| pid-trace --jobs {cores}, whole process to a pipe | {every:,.0f} "
          f"({every / numpy_rate:.2f} x numpy, {every / numpy_rate / cores:.2f} x cores x numpy; "
          f"speed-up {every / one:.1f} = {every / one / cores:.2f} x cores) |")
    print(f"| sweep_benchmark: one grid point with its line, in a group | {point_us:.2f} us "
          f"= {point_us * numpy_rate / 1e6:.2f} x numpy's cost per point |")


def benchmark_medians(binary, extra=()):
    result = subprocess.run([binary, "--benchmark_repetitions=5",
                             "--benchmark_report_aggregates_only=true",
                             "--benchmark_format=json", *extra],
                            capture_output=True, check=True)
    data = json.loads(result.stdout)
    return {b["run_name"]: (b["real_time"], b["time_unit"], b.get("items_per_second"))
            for b in data["benchmarks"] if b.get("aggregate_name") == "median"}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    cores = len(os.sched_getaffinity(0))
    points = COUNT * COUNT
    sweep = [os.path.join(args.bin, "pid-trace"), "--separator", ",",
             "--sweep", f"Kp=0:3:{COUNT}", "--sweep", f"Ki=0:2:{COUNT}"]

    one = statistics.median(wall(sweep + ["--jobs", "1"]) for _ in range(args.runs))
    every = statistics.median(wall(sweep + ["--jobs", str(cores)]) for _ in range(args.runs))
    # What the machine gives right now: one single-job process per core, each on its own shard.
    def shards_in_parallel():
        start = time.perf_counter()
        running = [subprocess.Popen(sweep + ["--jobs", "1", "--shard", f"{k}/{cores}"],
                                    stdout=subprocess.DEVNULL) for k in range(1, cores + 1)]
        for process in running:
            process.wait()
        return time.perf_counter() - start
    ceiling = statistics.median(shards_in_parallel() for _ in range(args.runs))
    python = []
    for _ in range(args.runs):
        start = time.perf_counter()
        python_sweep()
        python.append(time.perf_counter() - start)
    py = statistics.median(python)

    print(f"| Sweep figure (median of {args.runs}) | Value |")
    print("|---|---|")
    print(f"| pid-trace 100 x 100 Kp x Ki, --jobs 1 (whole process) | "
          f"{points / one:,.0f} points/s ({one:.2f} s) |")
    print(f"| pid-trace 100 x 100 Kp x Ki, --jobs {cores} (whole process) | "
          f"{points / every:,.0f} points/s ({every:.2f} s), speed-up {one / every:.1f} |")
    print(f"| Ceiling: {cores} single-job processes, one shard each, side by side | "
          f"{points / ceiling:,.0f} points/s ({ceiling:.2f} s), speed-up {one / ceiling:.1f} |")
    print(f"| Plain Python loop in doubles, same grid | {points / py:,.0f} points/s ({py:.2f} s) |")
    print(f"| pid-trace --jobs 1 / Python | {py / one:.1f} x faster |")
    print(f"| pid-trace --jobs {cores} / Python | {py / every:.1f} x faster |")

    core = benchmark_medians(os.path.join(args.bin, "core_benchmark"),
                             ["--benchmark_filter=BM_WholeRun"])
    figures = benchmark_medians(os.path.join(args.bin, "sweep_benchmark"))
    run = core["BM_WholeRun"][0]
    point = 1e9 / figures["BM_SweepPoint"][2]
    print(f"| core_benchmark: whole run (median) | {run / 1000:.1f} us |")
    print(f"| sweep_benchmark: one grid point with its line, in a group pressed together (median) "
          f"| {point / 1000:.1f} us = {point / run:.2f} x the whole run |")
    base = None
    for name, (real, unit, rate) in figures.items():
        if name.startswith("BM_Sweep100x100/"):
            jobs = int(name.split("/")[1])
            base = base or rate
            print(f"| sweep_benchmark: 100 x 100 on {jobs} jobs (median) | {rate:,.0f} points/s, "
                  f"speed-up {rate / base:.1f} = {rate / base / jobs:.2f} x jobs |")
    tune = figures["BM_TuneDefaultBox/real_time"]
    print(f"| sweep_benchmark: one --tune, Kp 0..3 x Ki 0..2, 10 x 10 grid (median) | "
          f"{tune[0]:.0f} {tune[1]} |")
    print()
    side_by_side(os.path.join(args.bin, "pid-trace"), args.runs, cores, point / 1000)


if __name__ == "__main__":
    main()
