# SPDX-License-Identifier: MIT
"""Prints the id of every end-to-end case in this folder's test_*.py files, one a line.

CMake registers each as its own CTest test, named after the case's method.
"""

import os
import sys
import unittest


def cases(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from cases(item)
        else:
            yield item.id()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    loader = unittest.TestLoader()
    suite = loader.discover(here, pattern="test_*.py", top_level_dir=here)
    if loader.errors:
        sys.exit("cannot load the end-to-end cases:\n" + "\n".join(loader.errors))
    ids = sorted(cases(suite))
    names = [case_id.rsplit(".", 1)[-1] for case_id in ids]
    repeated = sorted({name for name in names if names.count(name) > 1})
    if repeated:
        sys.exit("end-to-end cases need distinct method names: " + ", ".join(repeated))
    print("\n".join(ids))


if __name__ == "__main__":
    main()
