#!/usr/bin/env python3
"""The include check bites: small trees of folders, each with one fault, must fail it, and a
clean tree must pass. Usage: check_includes_test.py <source root>"""

import os
import subprocess
import sys
import tempfile

LAYERS = """\
src/base:
src/platform: src/base
src/platform/gtk: src/platform
config: src/platform
src/shell: config src/platform/gtk
"""

CLEAN = {
    "src/base/result.hpp": "#pragma once\n#include <string>\n",
    "src/platform/router.hpp": '#pragma once\n#include "base/result.hpp"\n',
    "src/platform/router.cpp": '#include "platform/router.hpp"\n#include "router.hpp"\n',
    "src/platform/gtk/glue.cpp": '#include "platform/router.hpp"\n#include <gtk/gtk.h>\n',
    "config/grants.cpp": '#include "platform/router.hpp"\n#include "base/result.hpp"\n',
    "src/shell/main.cpp": '#include "config/grants.hpp"\n#include "platform/gtk/glue.hpp"\n',
    "config/grants.hpp": "#pragma once\n",
    "src/platform/gtk/glue.hpp": "#pragma once\n",
}

# Each: what is changed in the clean tree, and a text the report must hold.
FAULTS = [
    ("an upward include", {"src/platform/router.cpp": '#include "config/grants.hpp"\n'},
     "src/platform may not include config"),
    ("a backend included by the core", {"src/platform/router.hpp": '#include "platform/gtk/glue.hpp"\n'},
     "src/platform may not include src/platform/gtk"),
    ("a sideways include", {"config/grants.cpp": '#include "platform/gtk/glue.hpp"\n'},
     "config may not include src/platform/gtk"),
    ("an include of the base's dependants", {"src/base/result.hpp": '#include "platform/router.hpp"\n'},
     "src/base may not include src/platform"),
    ("a folder not in the list", {"src/platform/files/scope.cpp": '#include "base/result.hpp"\n'},
     "src/platform/files/ holds C++ files but is not in"),
    ("an include of no file", {"src/platform/router.cpp": '#include "platform/missing.hpp"\n'},
     "is no file of the project"),
    ("a circle in the list", {"layers": LAYERS.replace("src/platform: src/base", "src/platform: src/base src/shell")},
     "the folder list has a circle"),
    ("a folder in the list that uses an unlisted one", {"layers": LAYERS + "tools/embed: src/embedded\n"},
     "which is not listed"),
]


def run(source_root, files):
    with tempfile.TemporaryDirectory() as tree:
        layers = os.path.join(tree, "layers.txt")
        for path, text in files.items():
            target = layers if path == "layers" else os.path.join(tree, path)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            with open(target, "w", encoding="utf-8") as out:
                out.write(text)
        if "layers" not in files:
            with open(layers, "w", encoding="utf-8") as out:
                out.write(LAYERS)
        script = os.path.join(source_root, "scripts", "check-includes.py")
        done = subprocess.run([sys.executable, script, "--root", tree, "--layers", layers],
                              capture_output=True, text=True, check=False)
        return done.returncode, done.stderr


def main():
    source_root = sys.argv[1]
    failures = []
    code, report = run(source_root, CLEAN)
    if code != 0:
        failures.append(f"the clean tree failed:\n{report}")
    for name, change, expected in FAULTS:
        files = dict(CLEAN)
        for path, text in change.items():
            files[path] = files.get(path, "") + text if path != "layers" else text
        code, report = run(source_root, files)
        if code == 0 or expected not in report:
            failures.append(f"{name} was not reported (exit {code}):\n{report}")
    code, report = run(source_root, {})
    if code != 0:
        failures.append(f"an empty tree failed:\n{report}")
    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(FAULTS) + 2 - len(failures)} of {len(FAULTS) + 2} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
