#!/usr/bin/env python3
"""Fails when a C++ file includes a folder its own folder may not include.

The allowed folder dependencies are in scripts/include-layers.txt. A project include
("platform/x.hpp", "config/x.hpp", a file beside the includer) is resolved to its file; its folder
must be the includer's own or one the includer's folder may reach through the list. The list
itself must have no circle, and every folder holding C++ files under the checked roots must be
listed.

    scripts/check-includes.py [--root DIR] [--layers FILE]
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_SUFFIXES = (".cpp", ".hpp", ".h", ".cc")


def read_layers(path):
    layers = {}
    errors = []
    with open(path, encoding="utf-8") as text:
        for number, line in enumerate(text, 1):
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            folder, sep, rest = line.partition(":")
            folder = folder.strip()
            if not sep or not folder:
                errors.append(f"{path}:{number}: expected '<folder>: <folders>'")
                continue
            if folder in layers:
                errors.append(f"{path}:{number}: {folder} is listed twice")
            layers[folder] = rest.split()
    for folder, uses in layers.items():
        for used in uses:
            if used not in layers:
                errors.append(f"{path}: {folder} may include {used}, which is not listed")
    return layers, errors


def find_circle(layers):
    """A circle of the list as [a, b, ..., a], or None."""
    state = {}
    trail = []

    def visit(folder):
        state[folder] = "open"
        trail.append(folder)
        for used in layers.get(folder, []):
            if state.get(used) == "open":
                return trail[trail.index(used):] + [used]
            if used not in state:
                found = visit(used)
                if found:
                    return found
        trail.pop()
        state[folder] = "done"
        return None

    for folder in sorted(layers):
        if folder not in state:
            found = visit(folder)
            if found:
                return found
    return None


def reachable(layers):
    closure = {}

    def reach(folder):
        if folder not in closure:
            closure[folder] = set()
            for used in layers.get(folder, []):
                closure[folder] |= {used} | reach(used)
        return closure[folder]

    for folder in layers:
        reach(folder)
    return closure


def resolve(root, includer_dir, name, quoted):
    candidates = [os.path.join(root, name), os.path.join(root, "src", name)]
    if quoted:
        candidates.insert(0, os.path.join(root, includer_dir, name))
    for candidate in candidates:
        if os.path.isfile(candidate):
            return os.path.relpath(os.path.normpath(candidate), root)
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--layers", default=os.path.join(here, "include-layers.txt"))
    args = parser.parse_args()
    root = os.path.abspath(args.root)

    layers, errors = read_layers(args.layers)
    circle = find_circle(layers)
    if circle:
        errors.append("the folder list has a circle: " + " -> ".join(circle))
    closure = reachable(layers)

    checked_roots = sorted({folder.split("/", 1)[0] for folder in layers})
    files = 0
    for top in checked_roots:
        for folder, dirs, names in os.walk(os.path.join(root, top)):
            dirs.sort()
            relative_folder = os.path.relpath(folder, root)
            sources = sorted(name for name in names if name.endswith(SOURCE_SUFFIXES))
            if sources and relative_folder not in layers:
                errors.append(f"{relative_folder}/ holds C++ files but is not in {args.layers}")
                continue
            for name in sources:
                files += 1
                path = os.path.join(relative_folder, name)
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
                    for number, line in enumerate(text, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        quoted = match.group(1) == '"'
                        target = resolve(root, relative_folder, match.group(2), quoted)
                        if target is None:
                            if quoted:
                                errors.append(f"{path}:{number}: \"{match.group(2)}\" is no file"
                                              " of the project")
                            continue
                        target_folder = os.path.dirname(target)
                        if target_folder == relative_folder:
                            continue
                        if target_folder not in closure.get(relative_folder, set()):
                            errors.append(f"{path}:{number}: includes {target}, but "
                                          f"{relative_folder} may not include {target_folder}")
    for error in errors:
        print(error, file=sys.stderr)
    if errors:
        print(f"check-includes: {len(errors)} problem(s) in {files} files", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
