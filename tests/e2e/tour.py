#!/usr/bin/env python3
"""Helpers of the user's tour, with nothing but Python's own modules.

    tour.py find TREE KEY=VALUE...      the first matching component of a `vondmurv-cli ui-tree`
        listing: "X Y W H" (X and Y its centre, in window pixels); keys: name, text, tooltip (the
        whole field), class (the class name ends with it), within (the name or class of an
        ancestor), nth (the nth match from 0, default 0), place (the nth match from 0 in
        reading order: by rows from the top, left to right); text and tooltip take shell
        patterns; exit 1 when nothing matches
    tour.py whole TREE                  exit 0 when every control of the listing lies inside the
        window and no two controls overlap; otherwise lists the faults
    tour.py png DUMP OUT.png            writes an xwd window dump (24 or 32 bits a pixel) as a PNG
    tour.py differ DUMP OTHER X Y W H   exit 0 when two dumps differ inside the area, 1 when not
    tour.py state SETTINGS OUT          writes the state the standalone wrapper keeps in its
        settings file (key "filterState") to OUT; exit 1 when there is none
"""
import fnmatch
import struct
import sys
import zlib
import xml.etree.ElementTree as ET


CONTROL_CLASSES = ("Button", "Slider", "ComboBox", "TextEditor")


class Node:
    def __init__(self, fields, parent):
        self.depth = int(fields[0])
        self.cls, self.name = fields[1], fields[2]
        self.x, self.y, self.w, self.h = (int(v) for v in fields[3:7])
        self.text, self.tooltip = fields[7], fields[8]
        self.parent = parent

    def ancestors(self):
        node = self.parent
        while node is not None:
            yield node
            node = node.parent

    def is_control(self):
        short = self.cls.split("::")[-1]
        return any(short.endswith(c) for c in CONTROL_CLASSES)


def read_tree(path):
    nodes, chain = [], []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")[1:]
    for line in lines:
        if not line:
            continue
        fields = line.split("\t")
        depth = int(fields[0])
        del chain[depth:]
        node = Node(fields, chain[-1] if chain else None)
        chain.append(node)
        nodes.append(node)
    return nodes


def matches(node, key, value):
    if key == "name":
        return node.name == value
    if key == "text":
        return fnmatch.fnmatchcase(node.text, value)
    if key == "tooltip":
        return fnmatch.fnmatchcase(node.tooltip, value)
    if key == "class":
        return node.cls.endswith(value)
    if key == "within":
        return any(a.name == value or a.cls.endswith(value) for a in node.ancestors())
    raise SystemExit(f"unknown key {key}")


def find(nodes, criteria):
    nth, by_place = 0, False
    wanted = []
    for item in criteria:
        key, _, value = item.partition("=")
        if key == "nth":
            nth = int(value)
        elif key == "place":
            nth, by_place = int(value), True
        else:
            wanted.append((key, value))
    found = [n for n in nodes if all(matches(n, k, v) for k, v in wanted)]
    if by_place:
        found.sort(key=lambda n: (n.y, n.x))
    if len(found) <= nth:
        sys.stderr.write(f"no component with {' '.join(criteria)}\n")
        return 1
    n = found[nth]
    print(n.x + n.w // 2, n.y + n.h // 2, n.w, n.h)
    return 0


def whole(nodes):
    top = nodes[0]
    controls = [n for n in nodes if n.is_control() and n.w > 0 and n.h > 0]
    faults = []
    for n in controls:
        if n.x < 0 or n.y < 0 or n.x + n.w > top.w or n.y + n.h > top.h:
            faults.append(f"outside the {top.w}x{top.h} window: {n.cls} '{n.name or n.text}' at {n.x},{n.y} {n.w}x{n.h}")
    for i, a in enumerate(controls):
        for b in controls[i + 1:]:
            if a in b.ancestors() or b in a.ancestors():
                continue
            if min(a.x + a.w, b.x + b.w) > max(a.x, b.x) and min(a.y + a.h, b.y + b.h) > max(a.y, b.y):
                faults.append(f"overlapping: {a.cls} '{a.name or a.text}' at {a.x},{a.y} {a.w}x{a.h}"
                              f" and {b.cls} '{b.name or b.text}' at {b.x},{b.y} {b.w}x{b.h}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


def read_dump(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size, width, height = fields[0], fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line, ncolors = fields[7], fields[11], fields[12], fields[19]
    size = bits_per_pixel // 8
    if size not in (3, 4) or bytes_per_line < size * width:
        sys.exit(f"{path}: {bits_per_pixel} bits a pixel in {bytes_per_line}-byte lines, not read")
    start = header_size + 12 * ncolors
    pixels = data[start:start + bytes_per_line * height]
    if len(pixels) < bytes_per_line * height:
        sys.exit(f"{path}: the dump is cut short")
    # Red, green and blue offsets inside each pixel.
    offsets = (2, 1, 0) if byte_order == 0 else ((1, 2, 3) if size == 4 else (0, 1, 2))
    return width, height, bytes_per_line, pixels, offsets, size


def rgb_row(dump, y, x0=0, x1=None):
    width, _, stride, pixels, (r, g, b), size = dump
    x1 = width if x1 is None else x1
    row = pixels[y * stride + size * x0:y * stride + size * x1]
    out = bytearray(3 * (x1 - x0))
    out[0::3], out[1::3], out[2::3] = row[r::size], row[g::size], row[b::size]
    return bytes(out)


def write_png(dump, path):
    width, height = dump[0], dump[1]
    raw = b"".join(b"\x00" + rgb_row(dump, y) for y in range(height))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 6)))
        f.write(chunk(b"IEND", b""))


def differ(a, b, x, y, w, h):
    x0, y0 = max(0, x), max(0, y)
    x1, y1 = min(a[0], b[0], x + w), min(a[1], b[1], y + h)
    return any(rgb_row(a, row, x0, x1) != rgb_row(b, row, x0, x1) for row in range(y0, y1))

JUCE_BASE64 = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"


def juce_base64_decode(text):
    """The framework's own base-64 text ("SIZE." and six bits a character, low bits first)."""
    size, _, digits = text.partition(".")
    out, acc, bits = bytearray(), 0, 0
    for c in digits:
        acc |= JUCE_BASE64.index(c) << bits
        bits += 6
        while bits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            bits -= 8
    return bytes(out[:int(size)])


def saved_state(settings, out):
    root = ET.parse(settings).getroot()
    for value in root.iter("VALUE"):
        if value.get("name") == "filterState" and value.get("val"):
            with open(out, "wb") as f:
                f.write(juce_base64_decode(value.get("val")))
            return 0
    return 1


def main(argv):
    if len(argv) >= 4 and argv[1] == "find":
        return find(read_tree(argv[2]), argv[3:])
    if len(argv) == 3 and argv[1] == "whole":
        return whole(read_tree(argv[2]))
    if len(argv) == 4 and argv[1] == "png":
        write_png(read_dump(argv[2]), argv[3])
        return 0
    if len(argv) == 8 and argv[1] == "differ":
        x, y, w, h = (int(v) for v in argv[4:8])
        return 0 if differ(read_dump(argv[2]), read_dump(argv[3]), x, y, w, h) else 1
    if len(argv) == 4 and argv[1] == "state":
        return saved_state(argv[2], argv[3])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
