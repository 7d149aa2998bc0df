#!/usr/bin/env python3
"""Checks config/window_icon_rgba.inc: 32x32 RGBA as 4,096 byte values, transparent corners.

Usage: check_window_icon.py SOURCE_ROOT
"""
import os
import re
import sys

SIZE = 32


def main():
    path = os.path.join(sys.argv[1], "config", "window_icon_rgba.inc")
    text = re.sub(r"//[^\n]*", "", open(path, encoding="ascii").read())
    tokens = [t.strip() for t in text.split(",")]
    if tokens and tokens[-1] == "":
        tokens.pop()  # a trailing comma is fine in an initializer list
    failures = []
    if not all(re.fullmatch(r"\d{1,3}", t) for t in tokens):
        bad = next(t for t in tokens if not re.fullmatch(r"\d{1,3}", t))
        print(f"FAIL: {bad!r} is not a decimal byte value")
        return 1
    values = [int(t) for t in tokens]
    if len(values) != SIZE * SIZE * 4:
        failures.append(f"{len(values)} values, not {SIZE * SIZE * 4}")
    if any(v > 255 for v in values):
        failures.append("a value is above 255")
    if not failures:
        alpha = lambda x, y: values[(y * SIZE + x) * 4 + 3]
        for x, y in ((0, 0), (SIZE - 1, 0), (0, SIZE - 1), (SIZE - 1, SIZE - 1)):
            if alpha(x, y) != 0:
                failures.append(f"corner ({x},{y}) has alpha {alpha(x, y)}, not 0")
        for x, y in ((SIZE // 2, SIZE // 2), (SIZE // 2 - 1, SIZE // 2 - 1), (SIZE // 2, 3)):
            if alpha(x, y) != 255:
                failures.append(f"pixel ({x},{y}) has alpha {alpha(x, y)}, not 255")
        # Straight alpha: a half-transparent edge pixel keeps its full colour, so some colour
        # channel exceeds its alpha (premultiplied data never does).
        edge = [values[i : i + 4] for i in range(0, len(values), 4) if 0 < values[i + 3] < 128]
        if not any(max(p[:3]) > p[3] for p in edge):
            failures.append("colours look premultiplied by alpha")
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print("OK: window icon")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
