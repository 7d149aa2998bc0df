#!/usr/bin/env python3
"""Validates packaging/linux/im.nuvik.metainfo.xml with appstreamcli and checks its fields.

Usage: check_linux_metainfo.py SOURCE_ROOT APPSTREAMCLI
"""
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

# The identifier "im.nuvik" has two parts because the product's domain is nuvik.im; AppStream
# only warns that it expects three, so that one finding is lowered to an info.
OVERRIDES = ["--override=cid-desktopapp-is-not-rdns=info"]


def main():
    root, appstreamcli = sys.argv[1], sys.argv[2]
    if not (os.path.isfile(appstreamcli) and os.access(appstreamcli, os.X_OK)):
        print("SKIP: appstreamcli not found (Debian package appstream)")
        return 77
    path = os.path.join(root, "packaging", "linux", "im.nuvik.metainfo.xml")
    failures = []
    command = [appstreamcli, "validate", "--no-net", *OVERRIDES, path]
    result = subprocess.run(command, capture_output=True, text=True)
    print((result.stdout + result.stderr).strip())
    if result.returncode != 0:
        failures.append(f"appstreamcli validate exited {result.returncode}")

    component = ET.parse(path).getroot()

    def text(xpath):
        node = component.find(xpath)
        return node.text.strip() if node is not None and node.text else None

    expected = {
        "id": "im.nuvik",
        "name": "Nuvik",
        "metadata_license": "CC0-1.0",
        "launchable[@type='desktop-id']": "im.nuvik.desktop",
        "developer/name": "Nuvik developers",
        "url[@type='homepage']": "https://nuvik.im/",
    }
    if component.get("type") != "desktop-application":
        failures.append(f"component type is {component.get('type')!r}")
    for xpath, want in expected.items():
        if text(xpath) != want:
            failures.append(f"{xpath} is {text(xpath)!r}, not {want!r}")
    for xpath in ("project_license", "summary", "description/p", "content_rating"):
        if component.find(xpath) is None:
            failures.append(f"no {xpath}")
    developer = component.find("developer")
    if developer is None or not developer.get("id"):
        failures.append("developer has no id")
    releases = [(r.get("version"), r.get("date")) for r in component.findall("releases/release")]
    if ("0.1.0", "2026-12-15") not in releases:
        failures.append(f"releases are {releases}, without 0.1.0 of 2026-12-15")
    desktop = os.path.join(root, "packaging", "linux", text("launchable[@type='desktop-id']") or "-")
    if not os.path.isfile(desktop):
        failures.append(f"the launchable {desktop} does not exist")
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print("OK: im.nuvik.metainfo.xml is valid")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
