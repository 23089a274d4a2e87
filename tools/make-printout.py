#!/usr/bin/env python3
"""Writes small, deterministic PDF printouts for the tests and the sample run.

Every PDF is written by hand, object by object, so that each fixture holds exactly the
operators it is named after: text in standard fonts whose encoding Differences give the
Polish letters, ruling lines, filled boxes, pictures (a JPEG and raw images), several
pages, a rotated page, and optionally an encrypted copy (qpdf) and a truncated copy.

  make-printout.py fixtures DIR        all test fixtures into DIR
  make-printout.py sample FILE         the sample estimate printout
  make-printout.py large FILE [PAGES]  a dense printout for benchmarks (200 pages)

Geometry used throughout (the tests rely on it):
  * pages are A4, 595 x 842 points unless a fixture says otherwise;
  * every text font declares /Widths of 600 for codes 32..255, so a string of n
    characters at size s is n * 0.6 * s wide; the descents are those Poppler keeps for
    the standard fonts (Courier -0.157, Helvetica -0.207; the subset-named italic font
    keeps its descriptor's -0.2), so a
    box top lies (1 + descent) * s above the baseline;
  * positions are given from the top of the page: a baseline at "top" t is at
    PDF y = page height - t.
"""
import os
import subprocess
import sys
import zlib

PAGE_W, PAGE_H = 595, 842

# Windows-1250 codes of the Polish letters (and a few symbols) that WinAnsi lacks or
# places elsewhere, with their glyph names.
CP1250_DIFFERENCES = [
    (0x8C, "Sacute"), (0x8F, "Zacute"), (0x9C, "sacute"), (0x9F, "zacute"),
    (0xA3, "Lslash"), (0xA5, "Aogonek"), (0xAF, "Zdotaccent"), (0xB3, "lslash"),
    (0xB9, "aogonek"), (0xBF, "zdotaccent"), (0xC6, "Cacute"), (0xCA, "Eogonek"),
    (0xD1, "Nacute"), (0xE6, "cacute"), (0xEA, "eogonek"), (0xF1, "nacute"),
    (0xA1, "caron"), (0xA6, "brokenbar"), (0xAC, "logicalnot"), (0xB1, "plusminus"),
    (0xB6, "paragraph"), (0xBC, "Lcaron"),
]


def cp(text):
    """Windows-1250 bytes of a text, as the content streams carry them."""
    return text.encode("cp1250")


def pdf_string(data):
    """A PDF literal string of raw bytes."""
    out = bytearray(b"(")
    for b in data:
        if b in b"()\\":
            out += b"\\" + bytes([b])
        elif b < 32 or b > 126:
            out += b"\\%03o" % b
        else:
            out.append(b)
    out += b")"
    return bytes(out)


def fmt(v):
    if isinstance(v, float):
        s = ("%.4f" % v).rstrip("0").rstrip(".")
        return s if s not in ("", "-0") else "0"
    return str(v)


# --------------------------------------------------------------------------------------
# A minimal baseline JPEG writer. Every 8 x 8 block is coded by its DC coefficient only
# (flat blocks), which needs no DCT and tiny Huffman tables, yet is a valid JPEG that
# any decoder reads.

class _Bits:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def put(self, code, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((code >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc = 0
                self.n = 0

    def flush(self):
        while self.n:
            self.put(1, 1)
        return bytes(self.out)


def make_jpeg(width, height, pixel):
    """pixel(x, y) -> (r, g, b) for three components or an int for grey."""
    grey = isinstance(pixel(0, 0), int)
    ncomp = 1 if grey else 3

    def seg(marker, body):
        return bytes([0xFF, marker]) + (len(body) + 2).to_bytes(2, "big") + body

    out = bytearray(b"\xFF\xD8")
    out += seg(0xE0, b"JFIF\0\x01\x01\0\0\x01\0\x01\0\0")
    out += seg(0xDB, b"\x00" + bytes([1] * 64))          # table 0: all ones
    comps = b"".join(bytes([i + 1, 0x11, 0]) for i in range(ncomp))
    out += seg(0xC0, bytes([8]) + height.to_bytes(2, "big") + width.to_bytes(2, "big")
               + bytes([ncomp]) + comps)
    # DC table: categories 0..11, every code 4 bits long (code = category).
    dc_bits = [0, 0, 0, 12] + [0] * 12
    out += seg(0xC4, b"\x00" + bytes(dc_bits) + bytes(range(12)))
    # AC table: end-of-block only, one code of length 1.
    out += seg(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00")
    sos = bytes([ncomp]) + b"".join(bytes([i + 1, 0x00]) for i in range(ncomp)) + b"\x00\x3F\x00"
    out += seg(0xDA, sos)
    bits = _Bits()
    pred = [0] * ncomp
    for by in range(0, height, 8):
        for bx in range(0, width, 8):
            sums = [0.0] * ncomp
            for y in range(by, by + 8):
                for x in range(bx, bx + 8):
                    p = pixel(min(x, width - 1), min(y, height - 1))
                    if grey:
                        sums[0] += p
                    else:
                        r, g, b = p
                        sums[0] += 0.299 * r + 0.587 * g + 0.114 * b
                        sums[1] += -0.168736 * r - 0.331264 * g + 0.5 * b + 128
                        sums[2] += 0.5 * r - 0.418688 * g - 0.081312 * b + 128
            for c in range(ncomp):
                dc = int(round((sums[c] / 64.0 - 128) * 8))
                diff = dc - pred[c]
                pred[c] = dc
                mag = abs(diff)
                cat = mag.bit_length()
                bits.put(cat, 4)
                if cat:
                    bits.put(diff if diff > 0 else diff + (1 << cat) - 1, cat)
                bits.put(0, 1)                              # end of block
    out += bits.flush()
    out += b"\xFF\xD9"
    return bytes(out)


# --------------------------------------------------------------------------------------

class Page:
    def __init__(self, width=PAGE_W, height=PAGE_H):
        self.width, self.height = width, height
        self.ops = []
        self.images = {}      # resource name -> object key
        self.rotate = 0
        self.crop = None
        self.media = None     # (width, height) of the MediaBox when it is not the drawing's
        # category ("Shading", "Pattern") -> resource name -> object bytes, or build(doc)
        # -> object number for an object that refers to others
        self.resources = {}

    def raw(self, text):
        self.ops.append(text.encode("latin-1") if isinstance(text, str) else text)

    def y(self, top):
        return self.height - top

    def text(self, x, top, data, font="F1", size=10, render=None, extra=b""):
        """One text object with one string; data is Windows-1250 bytes or a text."""
        if isinstance(data, str):
            data = cp(data)
        ops = b"BT /%s %s Tf " % (font.encode(), fmt(size).encode())
        if render is not None:
            ops += b"%d Tr " % render
        ops += extra
        ops += b"%s %s Td %s Tj ET" % (fmt(x).encode(), fmt(self.y(top)).encode(), pdf_string(data))
        self.raw(ops)

    def glyphs(self, x, top, data, font="F1", size=10):
        """One glyph per text operator, each placed with its own Td, no space glyphs."""
        if isinstance(data, str):
            data = cp(data)
        step = 0.6 * size
        for i, b in enumerate(data):
            if b == 0x20:
                continue
            self.text(x + i * step, top, bytes([b]), font, size)

    def line(self, x1, t1, x2, t2, width=0.5, gray=0):
        self.raw("q %s G %s w %s %s m %s %s l S Q" % (fmt(gray), fmt(width), fmt(x1), fmt(self.y(t1)),
                                                     fmt(x2), fmt(self.y(t2))))

    def rect_stroke(self, x, top, w, h, width=0.5):
        self.raw("q %s w %s %s %s %s re S Q" % (fmt(width), fmt(x), fmt(self.y(top + h)), fmt(w), fmt(h)))

    def rect_fill(self, x, top, w, h, rgb=(0, 0, 0)):
        self.raw("q %s %s %s rg %s %s %s %s re f Q" % (fmt(rgb[0]), fmt(rgb[1]), fmt(rgb[2]),
                                                      fmt(x), fmt(self.y(top + h)), fmt(w), fmt(h)))

    def curve(self, x, top):
        self.raw("q 1 w %s %s m %s %s %s %s %s %s c S Q" % (
            fmt(x), fmt(self.y(top)), fmt(x + 20), fmt(self.y(top - 20)), fmt(x + 40), fmt(self.y(top - 20)),
            fmt(x + 60), fmt(self.y(top))))

    def image(self, name, key, x, top, w, h, mirror_x=False, mirror_y=False):
        """Draws image XObject `key` into the box (x, top, w, h), optionally mirrored."""
        self.images[name] = key
        a, d = (-w, h) if mirror_x else (w, h)
        e = x + w if mirror_x else x
        f = self.y(top + h)
        if mirror_y:
            d = -h
            f = self.y(top)
        self.raw("q %s 0 0 %s %s %s cm /%s Do Q" % (fmt(a), fmt(d), fmt(e), fmt(f), name))

    def inline_image(self, x, top, w, h, width, height, data):
        """A 1-bit inline picture, ASCII hex coded."""
        self.raw(b"q %s 0 0 %s %s %s cm BI /W %d /H %d /BPC 1 /CS /G /F /AHx ID %s> EI Q" % (
            fmt(w).encode(), fmt(h).encode(), fmt(x).encode(), fmt(self.y(top + h)).encode(),
            width, height, data.hex().encode()))


class Doc:
    """Collects pages, fonts and images and writes one PDF file."""

    def __init__(self, title=None):
        self.title = title
        self.pages = []
        self.image_defs = {}  # key -> (dict text, data)
        self.objects = []
        self.font_objs = {}
        self.font_numbers = {}
        self.extra_fonts = {}  # resource name -> build(doc) -> object number, written after F1..F4

    def add_font(self, name, build):
        self.extra_fonts[name] = build

    def page(self, **kw):
        p = Page(**kw)
        self.pages.append(p)
        return p

    def add_image(self, key, dict_text, data):
        self.image_defs[key] = (dict_text, data)

    # -- object writing --
    def _obj(self, body):
        self.objects.append(body)
        return len(self.objects)

    def _reserve(self):
        self.objects.append(None)
        return len(self.objects)

    def _stream(self, dict_text, data):
        return self._obj(b"<< " + dict_text.encode("latin-1") + b" /Length %d >>\nstream\n" % len(data)
                         + data + b"\nendstream")

    def _descriptor(self, name, flags):
        return self._obj(("<< /Type /FontDescriptor /FontName /%s /Flags %d /FontBBox [-50 -200 650 800] "
                          "/ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700 /StemV 80 >>"
                          % (name, flags)).encode())

    def _fonts(self):
        widths = "[" + " ".join(["600"] * 224) + "]"
        diffs = " ".join("%d /%s" % (c, n) for c, n in CP1250_DIFFERENCES)
        fonts = {}
        # F1: Polish letters through the Differences array, no ToUnicode map.
        d = self._descriptor("Courier", 32)
        fonts["F1"] = self._obj(("<< /Type /Font /Subtype /Type1 /BaseFont /Courier /FirstChar 32 "
                                 "/LastChar 255 /Widths %s /FontDescriptor %d 0 R /Encoding << /Type "
                                 "/Encoding /BaseEncoding /WinAnsiEncoding /Differences [%s] >> >>"
                                 % (widths, d, diffs)).encode())
        # F2: bold (ForceBold), WinAnsi with a ToUnicode map: the Polish letters come from the
        # map alone, and 0xB3 is the superscript three (as WinAnsi has it), not "l" with stroke.
        polish = [(c, ord(bytes([c]).decode("cp1250"))) for c, _ in CP1250_DIFFERENCES if c != 0xB3]
        polish += [(0xD3, 0xD3), (0xF3, 0xF3)]
        cmap = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Vessaro-F2 def "
                b"1 begincodespacerange <00> <FF> endcodespacerange\n"
                b"2 beginbfrange <00> <7E> <0000> <B3> <B3> <00B3> endbfrange\n"
                + b"%d beginbfchar " % len(polish)
                + b" ".join(b"<%02X> <%04X>" % cu for cu in polish)
                + b" endbfchar\nendcmap CMapName currentdict /CMap defineresource pop end end")
        tu = self._stream("", cmap)
        d = self._descriptor("Helvetica-Bold", 32 | 0x40000)
        fonts["F2"] = self._obj(("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /FirstChar 32 "
                                 "/LastChar 255 /Widths %s /FontDescriptor %d 0 R /Encoding /WinAnsiEncoding "
                                 "/ToUnicode %d 0 R >>" % (widths, d, tu)).encode())
        # F3: glyph names no Unicode table knows, no ToUnicode map: the text is unknown.
        d = self._descriptor("Helvetica", 32)
        fonts["F3"] = self._obj(("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 "
                                 "/LastChar 255 /Widths %s /FontDescriptor %d 0 R /Encoding << /Type /Encoding "
                                 "/Differences [65 /neznakA /neznakB /neznakC] >> >>" % (widths, d)).encode())
        # F4: italic by name.
        d = self._descriptor("Times-Italic", 32 | 0x40)
        fonts["F4"] = self._obj(("<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+Times-Italic /FirstChar 32 "
                                 "/LastChar 255 /Widths %s /FontDescriptor %d 0 R /Encoding << /Type /Encoding "
                                 "/BaseEncoding /WinAnsiEncoding /Differences [%s] >> >>"
                                 % (widths, d, diffs)).encode())
        for name, build in sorted(self.extra_fonts.items()):
            fonts[name] = build(self)
        self.font_numbers = dict(fonts)
        return fonts

    def write(self, path):
        self.objects = []
        catalog = self._reserve()
        pages_obj = self._reserve()
        fonts = self._fonts()
        font_res = "<< " + " ".join("/%s %d 0 R" % (k, v) for k, v in sorted(fonts.items())) + " >>"
        image_objs = {key: self._stream(dt, data) for key, (dt, data) in sorted(self.image_defs.items())}
        kids = []
        for p in self.pages:
            content = self._stream("", b"\n".join(p.ops))
            xo = ""
            if p.images:
                xo = " /XObject << " + " ".join("/%s %d 0 R" % (n, image_objs[k])
                                                for n, k in sorted(p.images.items())) + " >>"
            for category, named in sorted(p.resources.items()):
                xo += " /%s << " % category + " ".join(
                    "/%s %d 0 R" % (n, body(self) if callable(body) else self._obj(body))
                    for n, body in sorted(named.items())) + " >>"
            extra = ""
            if p.rotate:
                extra += " /Rotate %d" % p.rotate
            if p.crop:
                extra += " /CropBox [%s]" % " ".join(fmt(v) for v in p.crop)
            media_w, media_h = p.media or (p.width, p.height)
            kids.append(self._obj(("<< /Type /Page /Parent %d 0 R /MediaBox [0 0 %s %s]%s /Resources << "
                                   "/Font %s%s >> /Contents %d 0 R >>"
                                   % (pages_obj, fmt(media_w), fmt(media_h), extra, font_res, xo,
                                      content)).encode()))
        self.objects[catalog - 1] = ("<< /Type /Catalog /Pages %d 0 R >>" % pages_obj).encode()
        self.objects[pages_obj - 1] = ("<< /Type /Pages /Kids [%s] /Count %d >>" % (
            " ".join("%d 0 R" % k for k in kids), len(kids))).encode()
        info = None
        if self.title is not None:
            info = self._obj(b"<< /Title " + pdf_string(self.title) + b" /Producer (make-printout) >>")
        out = bytearray(b"%PDF-1.4\n%\xE2\xE3\xCF\xD3\n")
        offsets = []
        for i, body in enumerate(self.objects, 1):
            offsets.append(len(out))
            out += b"%d 0 obj\n" % i + body + b"\nendobj\n"
        xref = len(out)
        out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(self.objects) + 1)
        for off in offsets:
            out += b"%010d 00000 n \n" % off
        out += b"trailer\n<< /Size %d /Root %d 0 R" % (len(self.objects) + 1, catalog)
        if info:
            out += b" /Info %d 0 R" % info
        out += b" >>\nstartxref\n%d\n%%%%EOF\n" % xref
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        with open(path, "wb") as f:
            f.write(out)
        return bytes(out)


# --------------------------------------------------------------------------------------
# Pictures shared by the fixtures.

def logo_jpeg():
    """16 x 8 RGB: a red left half and a blue right half."""
    return make_jpeg(16, 8, lambda x, y: (200, 30, 30) if x < 8 else (30, 30, 200))


def grey_jpeg():
    return make_jpeg(8, 8, lambda x, y: 90)


def mask_bits(width, height, first_white=True):
    """1-bit rows: the first pixel of each row is set, the others clear (or inverted)."""
    rows = bytearray()
    rb = (width + 7) // 8
    for _ in range(height):
        row = bytearray(rb)
        row[0] = 0x80
        if not first_white:
            row = bytearray(b ^ 0xFF for b in row)
        rows += row
    return bytes(rows)


# --------------------------------------------------------------------------------------
# Fixtures. Each function returns a Doc; the tests name their expectations after them.

def fx_words():
    d = Doc(title=cp("Kosztorys próbny"))
    p = d.page()
    p.text(72, 100, "Zażółć gęślą jaźń")             # Polish letters through Differences
    p.text(72, 120, "±5 cm")                           # a symbol that shares a code with ą
    p.text(72, 140, "Ab")                              # two strings that touch: one word
    p.text(84, 140, "cd")
    p.text(72, 160, "Ab")                              # gap 0.6 (> 0.21 x space 6): two words
    p.text(84.6 + 1.0, 160, "cd")
    p.text(72, 180, "Roboty ziemne")                   # one string with a blank inside
    p.text(72, 200, "Gruby")                           # fake bold: drawn twice, shifted
    p.text(72.3, 200, "Gruby")
    p.text(300, 200, "1 2")                            # a number drawn as two strings
    p.text(318, 200, "34,56")
    p.glyphs(72, 220, "KNR2-01")                       # one glyph per operator
    p.text(72, 240, "a   b")                           # runs of blanks shrink to one
    p.text(200, 240, "   ")                            # blanks only: no word
    p.text(72, 260, "A&B <C>\"'")                      # characters that XML escapes
    p.text(72, 280, b"m\xb3", font="F2")                # ToUnicode gives superscript three
    p.text(72, 300, "ABC", font="F3")                  # glyphs without Unicode
    p.text(72, 320, "Ukryty", render=3)                # invisible text comes through
    p.text(72, 340, "Kursywa", font="F4")
    p.text(72, 360, b"\x07x\ty", font="F2")             # control bytes in the text
    p.text(620, 380, "Poza")                           # outside the page box
    return d


def fx_lines():
    d = Doc(title=cp("Linie"))
    p = d.page()
    # A full stroked grid: 3 columns x 2 rows, 100 x 20 cells, at (100, 100).
    for i in range(4):
        p.line(100 + 100 * i, 100, 100 + 100 * i, 140)
    for j in range(3):
        p.line(100, 100 + 20 * j, 400, 100 + 20 * j)
    p.rect_stroke(100, 200, 100, 20)                    # "re" rectangle: 5 points
    p.line(300, 200, 304.9, 200)                        # too short to count
    p.line(400, 210, 320, 210)                          # right to left
    p.curve(100, 300)                                   # curves are never rules
    p.rect_fill(100, 400, 200, 0.5)                     # black thin box: a rule
    p.rect_fill(100, 420, 200, 0.5, rgb=(0.5, 0.5, 0.5))  # grey rule
    p.rect_fill(100, 440, 200, 10, rgb=(1, 1, 1))       # white box: nothing
    p.rect_fill(100, 460, 200, 10, rgb=(1, 0, 0))       # pure red: nothing
    p.raw("q 0 g 100 300 m 150 250 l 200 300 l f Q")   # slanted black triangle
    return d


def fx_pictures():
    d = Doc()
    d.add_image("jpg", "/Type /XObject /Subtype /Image /Width 16 /Height 8 /ColorSpace /DeviceRGB "
                       "/BitsPerComponent 8 /Filter /DCTDecode", logo_jpeg())
    d.add_image("gray", "/Type /XObject /Subtype /Image /Width 8 /Height 8 /ColorSpace /DeviceGray "
                        "/BitsPerComponent 8 /Filter /DCTDecode", grey_jpeg())
    rgb = bytes([255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255]) * 3     # 4 x 3 RGB
    d.add_image("rgb", "/Type /XObject /Subtype /Image /Width 4 /Height 3 /ColorSpace /DeviceRGB "
                       "/BitsPerComponent 8 /Filter /FlateDecode", zlib.compress(rgb))
    d.add_image("mask", "/Type /XObject /Subtype /Image /Width 10 /Height 2 /ImageMask true "
                        "/BitsPerComponent 1", mask_bits(10, 2))
    d.add_image("bw", "/Type /XObject /Subtype /Image /Width 10 /Height 2 /ColorSpace /DeviceGray "
                      "/BitsPerComponent 1", mask_bits(10, 2, first_white=False))
    p1 = d.page()
    p1.text(72, 60, "Obrazki")
    p1.image("Im1", "jpg", 100, 100, 64, 32)
    p1.image("Im2", "gray", 200, 100, 32, 32)
    p1.image("Im3", "rgb", 300, 100, 40, 30)
    p1.image("Im4", "mask", 100, 200, 100, 20, mirror_x=True)
    p1.image("Im5", "bw", 250, 200, 100, 20)
    p1.inline_image(400, 200, 50, 10, 10, 2, mask_bits(10, 2))
    p2 = d.page()
    p2.image("Im1", "jpg", 100, 100, 64, 32)            # the same logo: no second file
    p2.image("Im1", "jpg", 300, 100, 64, 32, mirror_y=True)  # mirrored: a file of its own
    return d


def fx_pages():
    d = Doc(title=cp("Strony"))
    for n in range(1, 4):
        p = d.page()
        p.text(72, 50, "Nagłówek strony")
        p.text(72, 100, "Strona %d" % n)
    r = d.page(width=842, height=595)                   # landscape, then rotated
    r.rotate = 90
    r.text(72, 100, "Obrócona")
    c = d.page()
    c.crop = [0, 0, 300, 842]
    c.text(72, 100, "W polu")
    c.text(400, 100, "Poza polem")
    return d


def fx_image_only():
    d = Doc()
    d.add_image("jpg", "/Type /XObject /Subtype /Image /Width 16 /Height 8 /ColorSpace /DeviceRGB "
                       "/BitsPerComponent 8 /Filter /DCTDecode", logo_jpeg())
    p = d.page()
    p.image("Im1", "jpg", 0, 0, PAGE_W, PAGE_H)
    return d


def estimate_pages(doc, positions, per_page=6, vertical_rules=True, footer=None):
    """The estimate printout: a header on every page, a ruled table, wrapped descriptions.
    Without vertical_rules the table is ruled horizontally only; footer, when given, is
    printed at the foot of every page with the page's number "- n -" below it."""
    cols = [40, 70, 160, 330, 370, 430, 490, 555]      # column edges
    heads = ["Lp.", "Podstawa", "Opis", "j.m.", "Ilość", "Cena", "Wartość"]
    pages = [positions[i:i + per_page] for i in range(0, len(positions), per_page)] or [[]]
    for n, chunk in enumerate(pages, 1):
        p = doc.page()
        p.text(40, 40, "KOSZTORYS OFERTOWY", font="F2", size=12)
        p.text(40, 58, "Budowa garażu - Kraków, ul. Zielona 5", size=8)
        p.text(480, 58, "Strona %d" % n, size=8)
        top = 80
        for i, h in enumerate(heads):
            p.text(cols[i] + 2, top + 12, h, font="F2", size=7)
        rows_top = top + 18
        p.rect_fill(cols[0], top, cols[-1] - cols[0], 0.5)   # rules as thin boxes
        p.rect_fill(cols[0], rows_top, cols[-1] - cols[0], 0.5)
        t = rows_top
        for pos in chunk:
            kind = pos[0]
            if kind == "chapter":
                _, num, name = pos
                p.text(cols[0] + 2, t + 10, num, font="F2", size=7)
                p.text(cols[2] + 2, t + 10, name, font="F2", size=7)
                t += 14
            else:
                _, lp, basis, desc_lines, unit, qty, price, value = pos
                p.text(cols[0] + 2, t + 10, lp, size=7)
                p.text(cols[1] + 2, t + 10, basis, size=7)
                for k, line in enumerate(desc_lines):
                    p.text(cols[2] + 2, t + 10 + 9 * k, line, size=7)
                p.text(cols[3] + 2, t + 10, unit, size=7)
                for col, num in ((4, qty), (5, price), (6, value)):
                    p.text(cols[col + 1] - 2 - len(cp(num)) * 4.2, t + 10, num, size=7)
                t += 6 + 9 * len(desc_lines)
            p.rect_fill(cols[0], t, cols[-1] - cols[0], 0.5)
        if vertical_rules:
            for x in cols:
                p.line(x, top, x, t, width=0.5)
        if footer:
            p.text(40, PAGE_H - 50, footer, size=7)
            p.text(290, PAGE_H - 38, "- %d -" % n, size=7)
    return doc


SAMPLE_POSITIONS = [
    ("chapter", "1", "Roboty ziemne"),
    ("pos", "1", "KNR 2-01 0101-01", ["Wykopy jamiste koparką podsiębierną", "z transportem urobku na odkład"],
     "m3", "120,50", "25,40", "3 060,70"),
    ("pos", "2", "KNR 2-01 0218-02", ["Zasypanie wykopów gruntem"], "m3", "45,00", "18,20", "819,00"),
    ("chapter", "2", "Fundamenty"),
    ("pos", "3", "KNR 2-02 0203-01", ["Ławy fundamentowe żelbetowe", "prostokątne, beton C20/25"],
     "m3", "12,80", "412,35", "5 278,08"),
    ("pos", "4", "KNR 2-02 0290-02", ["Przygotowanie i montaż zbrojenia", "ze stali A-IIIN"], "t", "1,150",
     "4 320,00", "4 968,00"),
    ("pos", "5", "KNR 2-02 1505-03", ["Izolacja pozioma ław", "papą na lepiku"], "m2", "36,00", "21,75",
     "783,00"),
    ("chapter", "3", "Ściany"),
    ("pos", "6", "KNR 2-02 0126-01", ["Ściany z bloczków betonowych", "gr. 24 cm na zaprawie"], "m2",
     "88,40", "96,10", "8 495,24"),
    ("pos", "7", "KNR 2-02 0229-05", ["Wieniec żelbetowy 24x24 cm"], "m3", "2,30", "520,00", "1 196,00"),
]


def fixtures(outdir):
    os.makedirs(outdir, exist_ok=True)
    made = {}
    for name, fn in (("words-polish", fx_words), ("lines-fills", fx_lines), ("pictures", fx_pictures),
                     ("pages-rotate-crop", fx_pages), ("image-only", fx_image_only)):
        made[name] = fn().write(os.path.join(outdir, name + ".pdf"))
    estimate_pages(Doc(title=cp("Kosztorys")), SAMPLE_POSITIONS).write(os.path.join(outdir, "estimate.pdf"))
    # A truncated copy: the cross-reference table and half the objects are gone.
    data = made["words-polish"]
    with open(os.path.join(outdir, "truncated.pdf"), "wb") as f:
        f.write(data[: len(data) // 2])
    with open(os.path.join(outdir, "garbage.pdf"), "wb") as f:
        f.write(b"%PDF-1.4\n" + bytes((i * 37 + 11) % 256 for i in range(600)))
    enc = os.path.join(outdir, "encrypted.pdf")
    subprocess.run(["qpdf", "--static-id", "--encrypt", "tajne", "wlasciciel", "256", "--",
                    os.path.join(outdir, "words-polish.pdf"), enc], check=True)


def sample(path):
    estimate_pages(Doc(title=cp("Kosztorys - budowa garażu")), SAMPLE_POSITIONS, per_page=6).write(path)


def large(path, pages=200):
    positions = []
    for i in range(1, pages * 12 + 1):
        if i % 25 == 1:
            # Chapter names are bold (F2), whose ToUnicode gives 0xB3 as "³": no "ł" there.
            positions.append(("chapter", str(i // 25 + 1), "Etap %d: roboty budowlane" % (i // 25 + 1)))
        # Descriptions stay inside their column up to position 9999.
        positions.append(("pos", str(i), "KNR 2-%02d %04d-%02d" % (i % 30, i % 997, i % 9 + 1),
                          ["Poz. %d: roboty ziemne i fundamentowe" % i, "wykonywane ręcznie"],
                          "m3", "%d,%02d" % (i % 300, i % 100), "%d,50" % (i % 90 + 10), "%d,00" % (i * 7)))
    estimate_pages(Doc(title=cp("Duży kosztorys")), positions, per_page=13).write(path)


def main(argv):
    if len(argv) >= 3 and argv[1] == "fixtures":
        fixtures(argv[2])
    elif len(argv) >= 3 and argv[1] == "sample":
        sample(argv[2])
    elif len(argv) >= 3 and argv[1] == "large":
        large(argv[2], int(argv[3]) if len(argv) > 3 else 200)
    else:
        sys.stderr.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
