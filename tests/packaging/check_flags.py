#!/usr/bin/env python3
"""Checks ui/foundation/flags.ts: each flag is a data URL of a 30x20 lossless (VP8L) WebP.

Usage: check_flags.py SOURCE_ROOT
"""
import base64
import os
import re
import struct
import sys

NAMES = ("FLAG_EN_IMAGE", "FLAG_DA_IMAGE")


def webp_lossless_size(data):
    """(width, height) of a simple lossless WebP, or a string saying what is wrong."""
    if data[:4] != b"RIFF" or data[8:12] != b"WEBP":
        return "no RIFF/WEBP header"
    if struct.unpack_from("<I", data, 4)[0] != len(data) - 8:
        return "RIFF length does not match the file"
    if data[12:16] != b"VP8L":
        return f"first chunk is {data[12:16]!r}, not VP8L (lossless)"
    if data[20] != 0x2F:
        return "no VP8L signature byte"
    (bits,) = struct.unpack_from("<I", data, 21)
    return (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1


def main():
    text = open(os.path.join(sys.argv[1], "ui", "foundation", "flags.ts"), encoding="utf-8").read()
    failures = []
    for name in NAMES:
        match = re.search(rf'export const {name} =\s*"data:image/webp;base64,([A-Za-z0-9+/=]+)";', text)
        if not match:
            failures.append(f"{name}: no WebP data URL")
            continue
        size = webp_lossless_size(base64.b64decode(match.group(1), validate=True))
        if size != (30, 20):
            failures.append(f"{name}: {size}, not 30x20")
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print("OK: flags")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
