#!/usr/bin/env python3
"""Checks that the Debian package depends on every font that the pages draw with and on the two
programs of the web process's sandbox: the packages that the set-up installs
(scripts/packages.txt), in the generated CPack configuration.

Usage: check_linux_font_depends.py SOURCE_ROOT CPACK_CONFIG
"""
import re
import sys

# The text font, the colour emoji, ⏻ (log out) and ＋ (add buddy): see assets/fonts.css.
NEEDED = ["fonts-dejavu-core", "fonts-dejavu-extra", "fonts-noto-color-emoji", "fonts-symbola", "fonts-droid-fallback"]
# The sandbox: bubblewrap confines the web process, xdg-dbus-proxy filters its D-Bus.
SANDBOX = ["bubblewrap", "xdg-dbus-proxy"]


def main():
    root, config = sys.argv[1], sys.argv[2]
    with open(f"{root}/scripts/packages.txt", encoding="utf-8") as f:
        set_up = [
            line.strip() for line in f if line.strip().startswith("fonts-") or line.strip() in SANDBOX
        ]
    with open(config, encoding="utf-8") as f:
        match = re.search(r'set\(CPACK_DEBIAN_PACKAGE_DEPENDS "([^"]*)"\)', f.read())
    depends = [d.strip() for d in match.group(1).split(",")] if match else []
    failures = [f"the set-up does not install {p}" for p in NEEDED + SANDBOX if p not in set_up]
    failures += [f"the package does not depend on {p}" for p in set_up if p not in depends]
    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"font and sandbox packages: set-up {set_up}, package depends {depends}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
