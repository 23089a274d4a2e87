#!/usr/bin/env python3
"""Draws the pictures of the step-1 template list and of the sample pop-up: for every
sample picture n (0..19) a schematic printout page, ruled as the templates of that
picture read it, at 765 x 765 (the pop-up) and its upper part at 360 x 200 (the list).

  make-sample-pictures.py DIR

writes DIR/sample_NN.png and DIR/list_NN.png. Text is drawn as grey bars: the pictures
show a layout, not an estimate. Only the standard library is used.
"""
import os
import struct
import sys
import zlib

# Column widths (in tenths of the table) of the layouts, by picture number: bills of
# quantities have number, basis, description, unit and quantity; estimates add price and
# value columns. The second value says whether resources are listed under positions.
LAYOUTS = {
    0: ([6, 14, 52, 8, 20], False),
    1: ([6, 16, 46, 10, 22], False),
    2: ([5, 12, 55, 8, 10, 10], False),
    3: ([6, 15, 50, 9, 20], False),
    4: ([8, 18, 44, 10, 20], False),
    5: ([7, 13, 50, 10, 20], False),
    6: ([6, 12, 60, 8, 14], False),
    7: ([5, 15, 48, 10, 22], False),
    8: ([5, 12, 38, 7, 12, 12, 14], True),
    9: ([5, 12, 34, 7, 11, 11, 10, 10], True),
    10: ([6, 14, 36, 8, 12, 12, 12], True),
    11: ([5, 11, 37, 7, 12, 13, 15], True),
    12: ([5, 13, 35, 8, 12, 12, 15], False),
    13: ([6, 14, 50, 10, 20], False),
    14: ([6, 16, 46, 10, 22], False),
    15: ([5, 14, 51, 8, 22], False),
    16: ([5, 12, 33, 8, 14, 14, 14], True),
    17: ([5, 12, 37, 7, 12, 12, 15], True),
    18: ([6, 12, 36, 8, 12, 12, 14], True),
    19: ([5, 12, 35, 7, 13, 13, 15], True),
}

WHITE = (255, 255, 255)
RULE = (60, 60, 60)
TEXT = (150, 150, 150)
BOLD = (70, 70, 70)
HEAD = (228, 232, 240)
ACCENT = (205, 222, 245)


class Canvas:
    def __init__(self, width, height):
        self.w, self.h = width, height
        self.rows = [bytearray(bytes(WHITE) * width) for _ in range(height)]

    def rect(self, x, y, w, h, colour):
        x0, y0 = max(0, int(x)), max(0, int(y))
        x1, y1 = min(self.w, int(x + w)), min(self.h, int(y + h))
        if x1 <= x0 or y1 <= y0:
            return
        line = bytes(colour) * (x1 - x0)
        for yy in range(y0, y1):
            self.rows[yy][x0 * 3:x1 * 3] = line

    def png(self):
        raw = b"".join(b"\x00" + bytes(r) for r in self.rows)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def bar(c, x, y, length, s, colour=TEXT):
    c.rect(x, y, max(1, length), max(1, 3 * s), colour)


def draw_page(c, n, s, height):
    """A page of layout n at scale s (1.0 = 765 pixels wide), cut at height."""
    widths, resources = LAYOUTS[n]
    left, right = 40 * s, c.w - 40 * s
    # Page header: the title, the estimate's name, the page number at the right.
    bar(c, left, 30 * s, 260 * s, 1.6 * s, BOLD)
    bar(c, left, 48 * s, 180 * s, s)
    bar(c, right - 60 * s, 30 * s, 60 * s, s)
    top = 78 * s
    total = sum(widths)
    edges = [left]
    for w in widths:
        edges.append(edges[-1] + (right - left) * w / total)
    head_h = 26 * s
    c.rect(left, top, right - left, head_h, HEAD)
    for i in range(len(widths)):
        bar(c, edges[i] + 4 * s, top + 10 * s, (edges[i + 1] - edges[i]) * 0.6, s, BOLD)
    y = top + head_h
    k = 0
    while y < height - 40 * s:
        kind = k % (5 if resources else 3)
        lines = 3 if kind == 0 else (1 if resources and kind > 1 else 2)
        row_h = (8 + 9 * lines) * s
        if kind == 0 and k % 10 == 0:
            c.rect(left, y, right - left, row_h, ACCENT)
        for i in range(len(widths)):
            cw = edges[i + 1] - edges[i]
            for j in range(lines):
                if i != 2 and j > 0:
                    continue
                ly = y + (6 + 9 * j) * s
                indent = 12 * s if resources and kind > 1 and i == 2 else 4 * s
                length = cw * (0.85 - 0.2 * ((k + j + i) % 3)) - indent
                bar(c, edges[i] + indent, ly, length, s, BOLD if kind == 0 and j == 0 and i == 2 else TEXT)
        y += row_h
        c.rect(left, y, right - left, max(1, s), RULE)
        k += 1
    for x in edges:
        c.rect(x, top, max(1, s), y - top, RULE)
    c.rect(left, top, right - left, max(1, s), RULE)
    c.rect(left, top + head_h, right - left, max(1, s), RULE)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for n in sorted(LAYOUTS):
        big = Canvas(765, 765)
        draw_page(big, n, 1.0, 765)
        with open(os.path.join(out, "sample_%02d.png" % n), "wb") as f:
            f.write(big.png())
        small = Canvas(360, 200)
        draw_page(small, n, 360 / 765 * 1.6, 200)
        with open(os.path.join(out, "list_%02d.png" % n), "wb") as f:
            f.write(small.png())


if __name__ == "__main__":
    main()
