#!/usr/bin/env python3
"""Checks the rendered icons: each PNG has the size its path states, the .ico and .icns are whole.

Usage: check_icons.py SOURCE_ROOT linux|bundle
"""
import os
import struct
import sys
import xml.etree.ElementTree as ET

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def png_info(data):
    """(width, height, bit depth, colour type) of a PNG, or None if it is not one."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack_from(">IIBB", data, 16)


def check_png(path, size):
    if not check(os.path.isfile(path), f"{path} missing"):
        return
    info = png_info(open(path, "rb").read())
    check(info == (size, size, 8, 6), f"{path}: {info}, not a {size}x{size} 8-bit RGBA PNG")


def check_linux(root):
    base = os.path.join(root, "packaging", "linux", "icons", "hicolor")
    for size in (16, 24, 32, 48, 64, 128, 256):
        check_png(os.path.join(base, f"{size}x{size}", "apps", "im.nuvik.png"), size)
    svg = os.path.join(base, "scalable", "apps", "im.nuvik.svg")
    if check(os.path.isfile(svg), f"{svg} missing"):
        check(ET.parse(svg).getroot().tag == "{http://www.w3.org/2000/svg}svg", f"{svg}: not SVG")


def check_ico(path):
    data = open(path, "rb").read()
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    check(kind == 1 and count == 6, f"{path}: type {kind} with {count} images, not 1 with 6")
    sizes = []
    for i in range(count):
        w, h, _, _, _, bpp, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        w, h = w or 256, h or 256
        sizes.append(w)
        check(bpp == 32, f"{path}: the {w}x{h} image is {bpp} bpp, not 32")
        image = data[offset : offset + length]
        check(len(image) == length, f"{path}: the {w}x{h} image is cut short")
        info = png_info(image)
        if info is not None:
            check(info[:2] == (w, h), f"{path}: the {w}x{h} entry holds a {info[:2]} PNG")
        else:
            _, dw, dh, _, dbpp = struct.unpack_from("<IiiHH", image, 0)
            check((dw, dh // 2, dbpp) == (w, h, 32), f"{path}: the {w}x{h} entry holds a {dw}x{dh // 2} DIB")
    check(sorted(sizes) == [16, 24, 32, 48, 64, 256], f"{path}: sizes {sorted(sizes)}")


def check_icns(path):
    data = open(path, "rb").read()
    check(data[:4] == b"icns", f"{path}: no icns signature")
    check(struct.unpack_from(">I", data, 4)[0] == len(data), f"{path}: length field is wrong")
    kinds, pos = [], 8
    while pos + 8 <= len(data):
        kind, length = struct.unpack_from(">4sI", data, pos)
        if not check(length >= 8, f"{path}: bad element length at {pos}"):
            return
        kinds.append(kind.decode("latin-1"))
        pos += length
    check(pos == len(data), f"{path}: elements do not fill the file")
    for kind in ("is32", "il32", "it32", "ic08"):
        check(kind in kinds, f"{path}: no {kind} element (elements: {kinds})")


def check_bundle(root):
    base = os.path.join(root, "packaging", "icons")
    check_png(os.path.join(base, "32x32.png"), 32)
    check_png(os.path.join(base, "128x128.png"), 128)
    check_png(os.path.join(base, "128x128@2x.png"), 256)
    check_ico(os.path.join(base, "icon.ico"))
    check_icns(os.path.join(base, "icon.icns"))


def main():
    root, which = sys.argv[1], sys.argv[2]
    {"linux": check_linux, "bundle": check_bundle}[which](root)
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print(f"OK: {which} icons")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
