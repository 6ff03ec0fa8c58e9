#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs two builds of pid-trace on the same generated scenarios and checks that they print the
same bytes (standard output and standard error) and exit with the same status.

Scenarios mix both separators, several presses of the start button, ordinary and extreme field
texts, texts that are no number, values that overflow when stored or inside a step, and usage
errors, and now and then run metrics (--summary) or a small sweep of one or two fields; a
quarter as many again close the loop around the other processes, with loads, setpoint steps and
measurement noise.
The generator is seeded, so a failing scenario can be repeated.

    compare_pid_trace.py --reference build/bin/pid-trace \\
        --candidate build-portable/bin/pid-trace --scenarios 10000
    compare_pid_trace.py --reference build/bin/pid-trace \\
        --candidate build-aarch64/bin/pid-trace \\
        --candidate-launcher qemu-aarch64 --scenarios 300
    compare_pid_trace.py --reference build/bin/pid-trace \\
        --candidate build-web/bin/pid-trace.js --candidate-launcher node --sine-only
"""

import argparse
import concurrent.futures
import os
import random
import shlex
import subprocess
import sys

FIELDS = ["ErrorMax", "ErrorMin", "Kp", "Ki", "Kd", "Setpoint", "OutputBound", "InitialOutput"]


DEFAULTS = {"ErrorMax": "1,2", "ErrorMin": "-1,2", "Kp": "1", "Ki": "0,3", "Kd": "0,1",
            "Setpoint": "10", "OutputBound": "10,0", "InitialOutput": "10,0"}


def number_text(rng, separator):
    """A field text: mostly a number written with the separator, sometimes an edge or no number."""
    kind = rng.random()
    if kind < 0.60:
        whole = str(rng.randint(0, 30))
        text = whole + (separator + str(rng.randint(0, 999999)) if rng.random() < 0.7 else "")
    elif kind < 0.78:
        text = "%d%s%de%d" % (rng.randint(1, 9), separator, rng.randint(0, 99), rng.randint(-8, 8))
    elif kind < 0.88:
        text = "%s%r%s" % (rng.choice(["", " ", "  "]), rng.uniform(-500, 500),
                           rng.choice(["", " "]))
        text = text.replace(".", separator)
    elif kind < 0.96:
        text = rng.choice(["1E308", "1E309", "1E-320", "1E-4999", "1E4932", "0", "-0", separator,
                           "-" + separator, "1E", "1E+", "4" + separator])
    else:
        text = rng.choice(["", " ", "abc", "1.2", "1,2", "1 000", "\t5", "1E5000", "INF", "NAN",
                           "--1", "0x10", "2" + separator + "5" + separator])
    if rng.random() < 0.5 and text[:1] not in ("-", "+"):
        text = rng.choice(["", "-", "+"]) + text
    return text


def sweep_end(rng, separator):
    """FROM or TO of a swept range: mostly a plain number, sometimes any field text."""
    if rng.random() < 0.3:
        return number_text(rng, separator)
    return "%s%d%s%d" % (rng.choice(["", "-"]), rng.randint(0, 5), separator, rng.randint(0, 99))


def scenario(rng):
    """The arguments of one pid-trace call."""
    args = []
    separator = rng.choice([",", ".", ",", ".", None])
    if separator is not None:
        args += ["--separator", separator]
    if rng.random() < 0.9:
        args += ["--runs", str(rng.choice([0, 1, 1, 2, 3, 4]))]
    # Under a point the window's start texts are no numbers; mostly give them with a point.
    rewrite_defaults = separator != "," and rng.random() < 0.9
    for name in FIELDS:
        if rng.random() < 0.4:
            args.append("%s=%s" % (name, number_text(rng, separator or ".")))
        elif rewrite_defaults:
            args.append("%s=%s" % (name, DEFAULTS[name].replace(",", ".")))
    if rng.random() < 0.1:
        args.append("--summary")
    if rng.random() < 0.06:
        # A field given a text as well is an error of its own ("both set and swept").
        for name in rng.sample(FIELDS, rng.choice([1, 1, 2])):
            ends = [sweep_end(rng, separator or ".") for _ in range(2)]
            args += ["--sweep", "%s=%s:%s:%d" % (name, ends[0], ends[1], rng.randint(1, 4))]
        args += ["--jobs", str(rng.choice([1, 2]))]
    if rng.random() < 0.02:
        args.append(rng.choice(["Unknown=1", "--runs", "--runs=-1", "--separator", "stray"]))
    return args


PROCESS_PARAMETERS = {"lag1": ["Gain", "TimeConstant"],
                      "lag2": ["Gain", "Damping", "NaturalFrequency"],
                      "fopdt": ["Gain", "TimeConstant", "DeadTime"],
                      "integrator": ["Gain", "TimeConstant"],
                      "sine": []}


def process_scenario(rng, sine_only):
    """A pid-trace call around a process, its parameters mostly in range, now and then not."""
    process = "sine" if sine_only else rng.choice(sorted(PROCESS_PARAMETERS))
    args = ["--separator", ".", "--runs", str(rng.choice([1, 1, 2])), "Process=" + process,
            "ErrorMax=%.4g" % rng.uniform(0, 20), "ErrorMin=%.4g" % rng.uniform(-20, 0),
            "Kp=%.5g" % rng.uniform(-1, 5), "Ki=%.5g" % rng.uniform(0, 3),
            "Kd=%.4g" % rng.uniform(0, 0.5), "Setpoint=%.4g" % rng.uniform(-20, 20),
            "OutputBound=%.4g" % rng.uniform(0.5, 60), "InitialOutput=%.4g" % rng.uniform(-10, 10)]
    # Now and then another horizon, shorter or longer, about as many steps on the whole.
    steps = rng.choice([1, 7, 60, 150, 250, 400]) if rng.random() < 0.25 else 100
    if steps != 100:
        args.append("Steps=%d" % steps)
    ranges = {"Gain": (-4, 6), "TimeConstant": (0.01, 30), "Damping": (0, 3),
              "NaturalFrequency": (0.05, 12)}
    for name in PROCESS_PARAMETERS[process]:
        if name == "DeadTime":
            args.append("DeadTime=%.1f" % (rng.randint(0, min(60, steps + 1)) / 10))
        elif rng.random() < 0.95:
            args.append("%s=%.6g" % (name, rng.uniform(*ranges[name])))
        else:
            args.append("%s=%s" % (name, rng.choice(["0", "-1", "x", "1E309"])))
    if rng.random() < 0.5:
        args += ["Disturbance=%.4g" % rng.uniform(-5, 5), "DisturbanceStep=%d" % rng.randint(0, steps + 2)]
    if rng.random() < 0.4:
        args += ["SetpointStep=%d" % rng.randint(0, steps + 2),
                 "Setpoint2=%.4g" % rng.uniform(-20, 20)]
    if rng.random() < 0.3:
        args += ["Noise=%.4g" % rng.uniform(0, 2), "NoiseSeed=%d" % rng.randint(0, 2 ** 53)]
    if rng.random() < 0.3:
        args.append("--summary")
    if rng.random() < 0.1 and process != "sine":
        name = rng.choice(PROCESS_PARAMETERS[process])
        if name != "DeadTime":
            # Swept, so no longer given as a text.
            args = [a for a in args if not a.startswith(name + "=")]
            args += ["--sweep", "%s=%.3g:%.3g:%d" % (name, rng.uniform(0.1, 2), rng.uniform(2, 9),
                                                     rng.randint(2, 5)), "--jobs", "2"]
    return args


def run(command):
    environment = {"LC_ALL": "C.UTF-8", "PATH": os.environ.get("PATH", "/usr/bin:/bin")}
    done = subprocess.run(command, capture_output=True, env=environment, timeout=120)
    return done.returncode, done.stdout, done.stderr


def compare(reference, candidate, args):
    return args, run(reference + args), run(candidate + args)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--reference", required=True)
    parser.add_argument("--candidate", required=True)
    parser.add_argument("--candidate-launcher", default="")
    parser.add_argument("--scenarios", type=int, default=1000)
    parser.add_argument("--seed", type=int, default=20261222)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    # A build without MPFR (WebAssembly) has the sine process alone, with every scenario of it.
    parser.add_argument("--sine-only", action="store_true")
    options = parser.parse_args()

    rng = random.Random(options.seed)
    scenarios = [scenario(rng) for _ in range(options.scenarios)]
    processes = random.Random(options.seed + 1)
    scenarios += [process_scenario(processes, options.sine_only)
                  for _ in range(options.scenarios // 4)]
    reference = [options.reference]
    candidate = shlex.split(options.candidate_launcher) + [options.candidate]
    with concurrent.futures.ThreadPoolExecutor(max_workers=options.jobs) as pool:
        results = list(pool.map(lambda a: compare(reference, candidate, a), scenarios))

    differing = [r for r in results if r[1] != r[2]]
    for args, expected, actual in differing[:5]:
        print("differs: pid-trace %s" % shlex.join(args), file=sys.stderr)
        for label, part in (("status", 0), ("stdout", 1), ("stderr", 2)):
            if expected[part] != actual[part]:
                shown = [value if part == 0 else value[:300] for value in (expected[part], actual[part])]
                print("  %s: reference %r\n  %s: candidate %r" % (
                    label, shown[0], label, shown[1]), file=sys.stderr)
    statuses = sorted({expected[0] for _, expected, _ in results})
    print("pid-trace: %d of %d scenarios print the same bytes (exit statuses seen: %s)" % (
        len(scenarios) - len(differing), len(scenarios), statuses))
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())
