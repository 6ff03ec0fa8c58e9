# SPDX-License-Identifier: MIT
"""Runs a command on a private Xvfb display with openbox, on Qt's xcb platform, as the program
runs on a desktop; exits with the command's status.

Run: python3 on_x11.py <program> [arguments...]
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from x11 import Session  # noqa: E402


def main():
    with Session() as session:
        return subprocess.run(sys.argv[1:], env=session.environment()).returncode


if __name__ == "__main__":
    sys.exit(main())
