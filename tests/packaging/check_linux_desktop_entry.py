#!/usr/bin/env python3
"""Validates packaging/linux/im.nuvik.desktop with desktop-file-validate and checks its keys.

Usage: check_linux_desktop_entry.py SOURCE_ROOT DESKTOP_FILE_VALIDATE
"""
import configparser
import os
import subprocess
import sys

EXPECTED = {
    "Type": "Application",
    "Name": "Nuvik",
    "Exec": "nuvik",
    "Icon": "im.nuvik",
    "Categories": "Network;InstantMessaging;Chat;",
    "StartupWMClass": "nuvik",
    "Terminal": "false",
}


def main():
    root, validator = sys.argv[1], sys.argv[2]
    if not (os.path.isfile(validator) and os.access(validator, os.X_OK)):
        print("SKIP: desktop-file-validate not found (Debian package desktop-file-utils)")
        return 77
    path = os.path.join(root, "packaging", "linux", "im.nuvik.desktop")
    failures = []
    result = subprocess.run([validator, path], capture_output=True, text=True)
    report = (result.stdout + result.stderr).strip()
    if result.returncode != 0 or report:
        failures.append(f"desktop-file-validate exited {result.returncode}:\n{report}")
    entry = configparser.ConfigParser(interpolation=None)
    entry.optionxform = str
    entry.read(path, encoding="utf-8")
    keys = entry["Desktop Entry"] if entry.has_section("Desktop Entry") else {}
    for key, want in EXPECTED.items():
        if keys.get(key) != want:
            failures.append(f"{key} is {keys.get(key)!r}, not {want!r}")
    if not keys.get("Comment"):
        failures.append("no Comment")
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print("OK: im.nuvik.desktop is valid")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
