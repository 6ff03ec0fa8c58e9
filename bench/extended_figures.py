#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The extended format's implementations side by side, as a Markdown table: a whole run and a sweep
point (core_benchmark BM_WholeRun, sweep_benchmark BM_SweepPoint) of the x87 and the soft builds,
alternating so that both see the same load; pid-trace's runs and a one-job sweep as whole processes,
natively and in WebAssembly under Node; and the .wasm's size, plain and compressed.

    extended_figures.py --x87 build-ci --soft build-soft --web build-web
"""

import argparse
import gzip
import json
import os
import statistics
import subprocess
import time

# Long enough that Node's start-up (about 0.1 s) weighs little against the work.
RUNS = ["--separator", ",", "--summary", "--runs", "200000"]
SWEEP = ["--separator", ",", "--jobs", "1", "--sweep", "Kp=0:3:300", "--sweep", "Ki=0:2:300"]


def benchmark_median(program, name, repetitions):
    """The median real time of one benchmark in nanoseconds."""
    done = subprocess.run(
        [program, "--benchmark_filter=^%s$" % name, "--benchmark_format=json",
         "--benchmark_repetitions=%d" % repetitions, "--benchmark_report_aggregates_only=true"],
        capture_output=True, text=True, check=True)
    for entry in json.loads(done.stdout)["benchmarks"]:
        if entry.get("aggregate_name") == "median":
            scale = {"ns": 1, "us": 1e3, "ms": 1e6}[entry["time_unit"]]
            return entry["real_time"] * scale
    raise RuntimeError("no median for " + name)


def process_seconds(command, repetitions):
    """The fastest of a few runs of a whole process, in seconds."""
    best = float("inf")
    environment = dict(os.environ, LC_ALL="C.UTF-8")
    for _ in range(repetitions):
        start = time.perf_counter()
        subprocess.run(command, stdout=subprocess.DEVNULL, check=True, env=environment)
        best = min(best, time.perf_counter() - start)
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--x87", required=True)
    parser.add_argument("--soft", required=True)
    parser.add_argument("--web")
    parser.add_argument("--repetitions", type=int, default=5)
    options = parser.parse_args()

    rows = []
    for label, program, name in (("whole run", "core_benchmark", "BM_WholeRun"),
                                 ("sweep point", "sweep_benchmark", "BM_SweepPoint")):
        x87, soft = [], []
        for _ in range(3):
            x87.append(benchmark_median(os.path.join(options.x87, "bin", program), name,
                                        options.repetitions))
            soft.append(benchmark_median(os.path.join(options.soft, "bin", program), name,
                                         options.repetitions))
        a, b = statistics.median(x87), statistics.median(soft)
        rows.append((label + " (%s)" % name, "%.1f µs" % (a / 1e3), "%.1f µs" % (b / 1e3),
                     "%.2f ×" % (b / a)))
    native = os.path.join(options.x87, "bin", "pid-trace")
    soft_trace = os.path.join(options.soft, "bin", "pid-trace")
    for label, arguments in (("pid-trace, 200,000 runs", RUNS),
                             ("pid-trace, 300 × 300 sweep, one job", SWEEP)):
        a = process_seconds([native] + arguments, options.repetitions)
        b = process_seconds([soft_trace] + arguments, options.repetitions)
        rows.append((label + ", soft", "%.2f s" % a, "%.2f s" % b, "%.2f ×" % (b / a)))
        if options.web:
            w = process_seconds(["node", os.path.join(options.web, "bin", "pid-trace.js")] + arguments,
                                options.repetitions)
            rows.append((label + ", WebAssembly under Node", "%.2f s" % a, "%.2f s" % w,
                         "%.2f ×" % (w / a)))
    print("| figure | x87 | other | ratio |")
    print("|---|---|---|---|")
    for row in rows:
        print("| %s | %s | %s | %s |" % row)
    if options.web:
        with open(os.path.join(options.web, "bin", "pid-trace.wasm"), "rb") as wasm:
            data = wasm.read()
        print()
        print("pid-trace.wasm: %d KB, %d KB with gzip -9" % (
            len(data) // 1024, len(gzip.compress(data, 9)) // 1024))


if __name__ == "__main__":
    main()
