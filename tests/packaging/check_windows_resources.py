#!/usr/bin/env python3
"""Compiles packaging/windows/nuvik.rc with windres and checks the resources in the .res file.

Usage: check_windows_resources.py SOURCE_ROOT WINDRES [CPP]
CPP is the C preprocessor windres runs when the MinGW compiler is not installed.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
EXPECTED_STRINGS = {
    "CompanyName": "nuvik",
    "FileDescription": "Nuvik",
    "FileVersion": "0.1.0",
    "ProductName": "Nuvik",
    "ProductVersion": "0.1.0",
}
EXPECTED_ICON_SIZES = [16, 24, 32, 48, 64, 256]

failures = []


def check(ok, what):
    if not ok:
        failures.append(what)
    return ok


def align4(n):
    return (n + 3) & ~3


def read_id(data, pos):
    """A resource type or name: an ordinal (0xFFFF, n) or a NUL-terminated UTF-16 string."""
    (first,) = struct.unpack_from("<H", data, pos)
    if first == 0xFFFF:
        return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
    end = pos
    while struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[pos:end].decode("utf-16-le"), end + 2


def parse_res(data):
    """Maps (type, name) to the resource bytes of every entry of a .res file."""
    resources = {}
    pos = 0
    while pos + 8 <= len(data):
        size, header_size = struct.unpack_from("<II", data, pos)
        rtype, p = read_id(data, pos + 8)
        name, p = read_id(data, p)
        body = data[pos + header_size : pos + header_size + size]
        if size:
            resources[(rtype, name)] = body
        pos = align4(pos + header_size + size)
    return resources


def utf16z(data, pos):
    end = pos
    while end + 1 < len(data) and struct.unpack_from("<H", data, end)[0] != 0:
        end += 2
    return data[pos:end].decode("utf-16-le"), end + 2


def parse_version_node(data, pos):
    """One VS_VERSIONINFO-style node: (key, value bytes, value type, children)."""
    length, value_length, value_type = struct.unpack_from("<HHH", data, pos)
    end = pos + length
    key, p = utf16z(data, pos + 6)
    p = align4(p)
    value_bytes = value_length * 2 if value_type == 1 else value_length
    value = data[p : min(p + value_bytes, end)]
    p = align4(p + value_bytes)
    children = []
    while p < end:
        child = parse_version_node(data, p)
        children.append(child[:4])
        p = align4(child[4])
    return key, value, value_type, children, end


def check_version(resources):
    body = resources.get((RT_VERSION, 1))
    if not check(body is not None, "no VERSIONINFO resource with id 1"):
        return
    key, fixed, _, children, _ = parse_version_node(body, 0)
    check(key == "VS_VERSION_INFO", f"version root key is {key!r}")
    sig, _, fv_ms, fv_ls, pv_ms, pv_ls = struct.unpack_from("<6I", fixed, 0)
    check(sig == 0xFEEF04BD, "VS_FIXEDFILEINFO signature missing")
    check((fv_ms, fv_ls) == (0x00000001, 0), f"FILEVERSION is {fv_ms:#x},{fv_ls:#x}, not 0,1,0,0")
    check((pv_ms, pv_ls) == (0x00000001, 0), f"PRODUCTVERSION is {pv_ms:#x},{pv_ls:#x}, not 0,1,0,0")
    blocks = {c[0]: c for c in children}
    sfi = blocks.get("StringFileInfo")
    if check(sfi is not None, "no StringFileInfo block"):
        tables = {c[0]: c for c in sfi[3]}
        check(list(tables) == ["000004b0"], f"string tables are {list(tables)}, not ['000004b0']")
        table = tables.get("000004b0")
        if table:
            strings = {c[0]: utf16z(c[1] + b"\0\0", 0)[0] for c in table[3]}
            for name, want in EXPECTED_STRINGS.items():
                check(strings.get(name) == want, f"{name} is {strings.get(name)!r}, not {want!r}")
    vfi = blocks.get("VarFileInfo")
    if check(vfi is not None, "no VarFileInfo block"):
        var = {c[0]: c for c in vfi[3]}.get("Translation")
        if check(var is not None and len(var[1]) == 4, "no Translation value of one pair"):
            lang, codepage = struct.unpack("<HH", var[1])
            check((lang, codepage) == (0, 1200), f"Translation is {lang:#x}, {codepage}, not 0x0000, 1200")


def icon_image_info(image):
    """(width, height, bits per pixel) of one RT_ICON image, PNG or DIB."""
    if image[:8] == b"\x89PNG\r\n\x1a\n":
        width, height, depth, colour = struct.unpack_from(">IIBB", image, 16)
        return width, height, depth * 4 if colour == 6 else None
    _, width, height, _, bpp = struct.unpack_from("<IiiHH", image, 0)
    return width, height // 2, bpp


def check_icons(resources):
    group = resources.get((RT_GROUP_ICON, 32512))
    if not check(group is not None, "no icon group with resource number 32512"):
        return
    _, kind, count = struct.unpack_from("<HHH", group, 0)
    check(kind == 1, f"icon group type is {kind}, not 1")
    check(count == len(EXPECTED_ICON_SIZES), f"icon group holds {count} images, not 6")
    sizes = []
    for i in range(count):
        w, h, _, _, _, bpp, _, image_id = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * i)
        w, h = w or 256, h or 256
        sizes.append(w)
        check(w == h, f"icon image {i} is {w}x{h}, not square")
        check(bpp == 32, f"icon group entry {w}x{h} is {bpp} bpp, not 32")
        image = resources.get((RT_ICON, image_id))
        if check(image is not None, f"icon image {image_id} missing"):
            info = icon_image_info(image)
            check(info == (w, h, 32), f"icon image {image_id} holds {info}, not {(w, h, 32)}")
    check(sorted(sizes) == EXPECTED_ICON_SIZES, f"icon sizes are {sorted(sizes)}")


def check_manifest(resources):
    body = resources.get((RT_MANIFEST, 1))
    if not check(body is not None, "no manifest resource (type 24, id 1)"):
        return
    root = ET.fromstring(body)
    ns = {"a": "urn:schemas-microsoft-com:asm.v1", "v3": "urn:schemas-microsoft-com:asm.v3"}
    want = {
        "type": "win32",
        "name": "Microsoft.Windows.Common-Controls",
        "version": "6.0.0.0",
        "processorArchitecture": "*",
        "publicKeyToken": "6595b64144ccf1df",
        "language": "*",
    }
    found = [
        dict(e.attrib)
        for e in root.findall("a:dependency/a:dependentAssembly/a:assemblyIdentity", ns)
    ]
    check(want in found, f"no Common-Controls 6.0.0.0 dependency; dependencies: {found}")
    levels = [e.get("level") for e in root.iter(f"{{{ns['v3']}}}requestedExecutionLevel")]
    check(levels == ["asInvoker"], f"requested execution levels are {levels}")


def main():
    root, windres = sys.argv[1], sys.argv[2]
    cpp = sys.argv[3] if len(sys.argv) > 3 else ""
    if not (os.path.isfile(windres) and os.access(windres, os.X_OK)):
        print("SKIP: windres not found (Debian package binutils-mingw-w64-x86-64)")
        return 77
    rc = os.path.join(root, "packaging", "windows", "nuvik.rc")
    with tempfile.TemporaryDirectory() as tmp:
        res = os.path.join(tmp, "nuvik.res")
        command = [windres, "-i", rc, "-o", res, "-O", "res"]
        mingw_gcc = os.path.join(os.path.dirname(windres), "x86_64-w64-mingw32-gcc")
        if not os.path.exists(mingw_gcc) and cpp and shutil.which(cpp):
            command.append(f"--preprocessor={cpp}")
        result = subprocess.run(command, capture_output=True, text=True)
        if result.returncode != 0:
            print(f"FAIL: {' '.join(command)} exited {result.returncode}\n{result.stderr}")
            return 1
        resources = parse_res(open(res, "rb").read())
    check_version(resources)
    check_icons(resources)
    check_manifest(resources)
    for failure in failures:
        print(f"FAIL: {failure}")
    if not failures:
        print("OK: version strings, code page 1200, icon group 32512 and manifest")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
