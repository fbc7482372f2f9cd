#!/usr/bin/env python3
"""Plants one fault at a time in a small tree and runs check_layers.py over it: each fault must
be named, and the tree without one must pass."""

import os
import subprocess
import sys
import tempfile

CHECKER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_layers.py")

# A tree that keeps its layers.
CLEAN = {
    "platform/file_functions.h": "",
    "platform/posix/file_functions.cpp": '#include "platform/file_functions.h"\n',
    "core/document.h": '#include "platform/file_functions.h"\n',
    "common/messages.h": "",
    "editor/editor.h": '#include "core/document.h"\n#include "common/messages.h"\n',
    "installer/jdlz.h": "namespace carsetta {\n}\n",
    "installer/car_config.h": '#include "installer/jdlz.h"\n#include "core/document.h"\n',
    "installer/installer.h": '#include "installer/car_config.h"\n#include "common/messages.h"\n',
    "tests/support/scripted_dialogs.h": '#include "editor/editor.h"\n',
}

# (what is added to the clean tree, what the fault line must say; None for no fault)
CASES = [
    ({}, None),
    ({"core/labels.h": '#include "editor/editor.h"\n'}, 'core/labels.h:1: includes "editor/editor.h"'),
    ({"editor/dispatcher.cpp": '#include "tests/support/scripted_dialogs.h"\n'},
     "product code includes nothing from tests/"),
    ({"installer/car_config.cpp": '#include "common/messages.h"\n'},
     'installer/car_config.cpp:1: includes "common/messages.h": a data format in installer/'),
    ({"installer/undo_journal.h": '#include "installer/installer.h"\n'},
     'installer/undo_journal.h:1: includes "installer/installer.h": a data format in installer/'),
    ({"installer/restore.cpp": '#include "installer/installer.h"\n#include "common/messages.h"\n'},
     None),
    ({"editor/list_win32.cpp": ""}, "editor/list_win32.cpp: a platform file outside platform/"),
    ({"installer/expand_file.cpp": "namespace lexinor {\n}\n"},
     "installer/expand_file.cpp:1: opens namespace lexinor"),
]


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECKER, root], capture_output=True, text=True)
        return done.returncode, done.stdout


def main():
    failures = 0
    for added, expected in CASES:
        code, output = run({**CLEAN, **added})
        if expected is None:
            ok = code == 0
        else:
            ok = code == 1 and expected in output
        if not ok:
            failures += 1
            print(f"planted {sorted(added)}: expected {expected or 'no fault'}, got exit {code}:\n"
                  f"{output}")
    print(f"{len(CASES) - failures} of {len(CASES)} trees judged as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
