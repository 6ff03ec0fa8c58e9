# SPDX-License-Identifier: MIT
"""The set-up scripts as a newcomer meets them: without root and sudo, in a tree they cannot
write, before anything is built.

Each case copies the scripts into a tree of its own and runs them as a user without root (as
nobody, through setpriv, when the tests run as root), with a PATH that has no sudo and, where a
case needs it, stand-ins for dpkg that report packages missing or installed.
"""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
# What the scripts call before they would build, besides the dpkg stand-ins.
TOOLS = ["bash", "env", "id", "grep", "dirname", "cat", "sed", "tr", "sort", "uniq", "nproc"]


def write_executable(path, text):
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, 0o755)


class NewcomerScripts(unittest.TestCase):
    def setUp(self):
        self.tree = tempfile.mkdtemp(prefix="pid-newcomer-")
        self.addCleanup(shutil.rmtree, self.tree, True)
        os.chmod(self.tree, 0o755)
        os.mkdir(os.path.join(self.tree, "scripts"))
        for script in ("deps", "run", "test-arm64"):
            shutil.copy(os.path.join(ROOT, "scripts", script),
                        os.path.join(self.tree, "scripts", script))
        # Tools by name only, so that no sudo is found whatever this machine has.
        self.bin = os.path.join(self.tree, "bin")
        os.mkdir(self.bin)
        for tool in TOOLS:
            os.symlink(shutil.which(tool), os.path.join(self.bin, tool))

    def packages(self, installed, arm64_known):
        """Stand-ins for dpkg-query, dpkg and locale."""
        status = "install ok installed" if installed else ""
        write_executable(os.path.join(self.bin, "dpkg-query"),
                         f"#!/bin/sh\nprintf '{status}'\n[ -n '{status}' ]\n")
        write_executable(os.path.join(self.bin, "dpkg"),
                         "#!/bin/sh\n" + ("echo arm64\n" if arm64_known else "true\n"))
        write_executable(os.path.join(self.bin, "locale"), "#!/bin/sh\necho ru_RU.utf8\n")

    def run_script(self, *argv):
        command = [os.path.join(self.tree, "scripts", argv[0]), *argv[1:]]
        if os.geteuid() == 0:
            command = [shutil.which("setpriv"), "--reuid=nobody", "--regid=nogroup",
                       "--clear-groups", *command]
        env = {"PATH": self.bin, "HOME": self.tree, "LANG": "C.UTF-8"}
        return subprocess.run(command, env=env, capture_output=True, text=True, timeout=60)

    def assertOneLine(self, text):
        self.assertEqual(text.count("\n"), 1, text)

    def test_without_root_and_sudo_the_scripts_print_the_commands_for_root(self):
        self.packages(installed=False, arm64_known=False)
        for script in (("deps", "--test"), ("test-arm64",)):
            with self.subTest(script=script[0]):
                result = self.run_script(*script)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn("installing needs root, and sudo is not available. As root, run:",
                              result.stderr)
                # The architecture is only named for root to add, before the packages.
                commands = [line.strip() for line in result.stderr.splitlines()
                            if line.startswith("  ")]
                self.assertEqual(commands[0], "dpkg --add-architecture arm64")
                self.assertTrue(commands[1].startswith(
                    "apt-get update && apt-get install -y --no-install-recommends "), commands)
                for package in ("python3-pyatspi", "g++-aarch64-linux-gnu", "libgtest-dev:arm64"):
                    self.assertIn(f" {package}", commands[1])
                self.assertNotIn("command not found", result.stderr)

    def test_arm64_says_what_to_build_when_its_reference_is_missing(self):
        self.packages(installed=True, arm64_known=True)
        missing = os.path.join(self.tree, "no-build")
        result = self.run_script("test-arm64", missing)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertOneLine(result.stderr)
        self.assertIn(f"no x86-64 pid-trace at {missing}/bin/pid-trace", result.stderr)
        self.assertIn("cmake --build --preset ci --target pid-trace", result.stderr)
        self.assertNotIn("Traceback", result.stderr)

    def test_run_in_a_tree_it_cannot_write_names_the_build_folder(self):
        self.packages(installed=True, arm64_known=True)
        build = os.path.join(self.tree, "build")
        for what, make in (("no build folder yet", lambda: None),
                           ("a build folder of someone else's", lambda: os.mkdir(build))):
            with self.subTest(what):
                make()
                if os.geteuid() != 0:
                    for folder in (self.tree, build):
                        if os.path.isdir(folder):
                            os.chmod(folder, stat.S_IRUSR | stat.S_IXUSR)
                    self.addCleanup(os.chmod, self.tree, 0o755)
                result = self.run_script("run")
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertEqual(result.stderr,
                                 f"scripts/run: the build folder {build} must be writable; copy or"
                                 " clone the tree somewhere you can write, or make the folder"
                                 " writable\n")


if __name__ == "__main__":
    unittest.main()
