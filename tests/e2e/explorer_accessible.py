# SPDX-License-Identifier: MIT
"""Starts the program given on the command line and prints, as the last line, its accessible
tree as screen readers read it through AT-SPI: a JSON list of {role, name, description, value}.

Run by the system's Python (which has pyatspi) inside dbus-run-session, with the program told to
speak AT-SPI (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1); test_pid_explorer.py does both.
"""

import json
import subprocess
import sys
import time

import pyatspi


def application(name, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    return None


def value_of(node):
    try:
        return node.queryValue().currentValue
    except NotImplementedError:
        return None


def walk(node, found, depth=0):
    if node is None or depth > 40:
        return
    found.append({"role": node.getRoleName(), "name": node.name,
                  "description": node.description, "value": value_of(node)})
    for child in node:
        walk(child, found, depth + 1)


def main():
    program = subprocess.Popen(sys.argv[1:])
    found = []
    try:
        walk(application("pid-explorer", 60), found)
    finally:
        program.terminate()
        program.wait()
    print(json.dumps(found, ensure_ascii=False))


if __name__ == "__main__":
    main()
