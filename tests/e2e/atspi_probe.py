# SPDX-License-Identifier: MIT
"""Reads pid-regulator as a screen reader does, through AT-SPI, and prints it as JSON.

Run by atspi.py in a process of its own, on the session bus that DBUS_SESSION_BUS_ADDRESS names,
with the interpreter that has python3-pyatspi (Debian's own python3).

  atspi_probe.py tree      the program's accessible objects, one per entry, in tree order
  atspi_probe.py events    prints "ready" once listening, then, when standard input closes, how
                           many name and value changes each object (by its path in the tree)
                           announced meanwhile
"""

import json
import sys
import time

import pyatspi
from gi.repository import GLib

PROGRAM = "pid-regulator"


def application(program=PROGRAM, timeout=30):
    """The program's accessible application, once it shows its main window's controls."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name == program and app.childCount > 0:
                return app
        time.sleep(0.1)
    sys.exit(f"no accessible application named {program} within {timeout} s")


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def value_of(node):
    try:
        return node.queryValue().currentValue
    except NotImplementedError:
        return None


def actions_of(node):
    try:
        action = node.queryAction()
    except NotImplementedError:
        return []
    return [action.getName(index) for index in range(action.nActions)]


def extents_of(node):
    """Where the object lies on the screen: [x, y, width, height]; None without a place."""
    try:
        box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    except NotImplementedError:
        return None
    return [box.x, box.y, box.width, box.height]


def describe(node, path):
    states = node.getState()
    return {
        "path": path,
        "role": node.getRoleName(),
        "name": node.name,
        "description": node.description,
        "text": text_of(node),
        "value": value_of(node),
        "actions": actions_of(node),
        "focused": states.contains(pyatspi.STATE_FOCUSED),
        "showing": states.contains(pyatspi.STATE_SHOWING),
        "extents": extents_of(node),
    }


def tree(node, path=""):
    yield describe(node, path)
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield from tree(child, f"{path}/{index}")


def path_of(node):
    """The node's path from its application, as tree() writes it."""
    steps = []
    while node is not None and node.getRole() != pyatspi.ROLE_APPLICATION:
        steps.append(str(node.getIndexInParent()))
        node = node.parent
    return "".join(f"/{step}" for step in reversed(steps))


def events():
    application()
    counts = {}

    def count(event):
        if event.host_application is None or event.host_application.name != PROGRAM:
            return
        changes = counts.setdefault(path_of(event.source), {})
        changes[event.type] = changes.get(event.type, 0) + 1

    kinds = ["object:property-change:accessible-name", "object:property-change:accessible-value"]
    pyatspi.Registry.registerEventListener(count, *kinds)

    def stop(*_):
        pyatspi.Registry.stop()
        return False

    GLib.io_add_watch(sys.stdin.fileno(), GLib.IO_IN | GLib.IO_HUP, stop)
    # Ready once the listener is registered with the registry, which a round trip shows.
    GLib.idle_add(lambda: print("ready", flush=True) and False)
    pyatspi.Registry.start()
    print(json.dumps(counts), flush=True)


def main():
    mode = sys.argv[1] if len(sys.argv) > 1 else "tree"
    if mode == "tree":
        program = sys.argv[2] if len(sys.argv) > 2 else PROGRAM
        print(json.dumps(list(tree(application(program)))))
    elif mode == "events":
        events()
    else:
        sys.exit(f"unknown mode {mode}")


if __name__ == "__main__":
    main()
