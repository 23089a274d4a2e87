#!/usr/bin/env python3
"""Draws one table of each template family in the ways PDF producers draw tables.

  make-printout-drawings.py DIR

For every family FAMILY (make-printout-layouts.py's FAMILIES) and every drawing DRAWING it
writes DIR/FAMILY--DRAWING.pdf, DIR/FAMILY.template (the template index, then
"recognize-columns" when that button is pressed, as the e2e fixtures have it, or
"rows-only"), and DIR/families, the families one a line. The
drawing "plain" is the layout as make-printout-layouts.py writes it, byte for byte; every
other drawing prints the same table, so it must give the same rows and the same estimate.

Drawings (see DRAWINGS): words placed apart with no blank glyphs, glyph by glyph, TJ
arrays with kerning, Polish letters drawn last in a second font, a page turned by
/Rotate 90, a landscape page, every rule a thin filled box, dashed rules, double rules,
cell backgrounds with zebra rows, a crop box with a ruled row below it, a flipped and
scaled `cm`, a Type1 font with the standard encoding and Differences and no ToUnicode,
a TrueType font and a Type0 (Identity-H) font with ToUnicode maps, thousands set apart
by U+00A0 or U+202F, a legend beside the table (unboxed, and boxed), totals with no rule
above them and a last row with no bottom rule, a gradient shading behind the table and a
header filled with a tiling pattern.
"""
import importlib.util
import os
import re
import struct
import sys

_here = os.path.dirname(os.path.abspath(__file__))


def _load(name, file):
    spec = importlib.util.spec_from_file_location(name, os.path.join(_here, file))
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod


lay = _load("make_printout_layouts", "make-printout-layouts.py")
mp = lay.mp
fmt = mp.fmt

# Glyph names of the characters outside ASCII the tables print.
GLYPH_NAMES = {
    "ą": "aogonek", "ć": "cacute", "ę": "eogonek", "ł": "lslash", "ń": "nacute", "ó": "oacute",
    "ś": "sacute", "ź": "zacute", "ż": "zdotaccent", "Ą": "Aogonek", "Ć": "Cacute", "Ę": "Eogonek",
    "Ł": "Lslash", "Ń": "Nacute", "Ó": "Oacute", "Ś": "Sacute", "Ź": "Zacute", "Ż": "Zdotaccent",
}
POLISH = set(GLYPH_NAMES)


def _to_unicode_cmap(name, pairs, code_bytes):
    """A ToUnicode CMap of (code, character) pairs, codes of code_bytes bytes."""
    hexw = 2 * code_bytes
    lines = [b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /%s def" % name.encode(),
             b"1 begincodespacerange <%s> <%s> endcodespacerange" % (b"0" * hexw, b"F" * hexw)]
    for i in range(0, len(pairs), 100):
        chunk = pairs[i:i + 100]
        lines.append(b"%d beginbfchar" % len(chunk))
        lines += [b"<%0*X> <%04X>" % (hexw, code, ord(ch)) for code, ch in chunk]
        lines.append(b"endbfchar")
    lines.append(b"endcmap CMapName currentdict /CMap defineresource pop end end")
    return b"\n".join(lines)


def _ttf_glyph_ids(path):
    """The glyph id of every character in the (3,1) format 4 cmap of a TrueType file."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack(">H", data[4:6])[0]
    tables = {data[12 + 16 * i:16 + 16 * i]: struct.unpack(">II", data[20 + 16 * i:28 + 16 * i])
              for i in range(count)}
    base = tables[b"cmap"][0]
    ids = {}
    for i in range(struct.unpack(">H", data[base + 2:base + 4])[0]):
        platform, encoding, offset = struct.unpack(">HHI", data[base + 4 + 8 * i:base + 12 + 8 * i])
        sub = base + offset
        if (platform, encoding) != (3, 1) or struct.unpack(">H", data[sub:sub + 2])[0] != 4:
            continue
        segs = struct.unpack(">H", data[sub + 6:sub + 8])[0] // 2
        arr = lambda at: struct.unpack(">%dH" % segs, data[at:at + 2 * segs])
        ends = arr(sub + 14)
        starts = arr(sub + 16 + 2 * segs)
        deltas = arr(sub + 16 + 4 * segs)
        range_at = sub + 16 + 6 * segs
        ranges = arr(range_at)
        for s in range(segs):
            for c in range(starts[s], ends[s] + 1):
                if c == 0xFFFF:
                    continue
                if ranges[s] == 0:
                    g = (c + deltas[s]) & 0xFFFF
                else:
                    at = range_at + 2 * s + ranges[s] + 2 * (c - starts[s])
                    g = struct.unpack(">H", data[at:at + 2])[0]
                    g = (g + deltas[s]) & 0xFFFF if g else 0
                if g:
                    ids[chr(c)] = g
        return data, ids
    raise ValueError("no Unicode cmap in " + path)


def _installed_font(*names):
    for name in names:
        for folder in ("/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/liberation2",
                       "/usr/share/fonts/truetype/liberation"):
            path = os.path.join(folder, name)
            if os.path.exists(path):
                return path
    return None


class Drawing(lay.Plain_Drawing):
    """A drawing changes one way of drawing; the rest is drawn as plain."""

    def draw_words(self, p, x, top, text, font, size):
        p.text(x, top, text, font=font, size=size)

    def text(self, p, x, top, text, font="F1", size=10):
        self.draw_words(p, x + getattr(p, "dx", 0), top, text, font, size)

    def hrule(self, p, x, top, width, edge=False):
        p.rect_fill(x + getattr(p, "dx", 0), top, width, 0.5)

    def vrule(self, p, x, top, bottom, edge=False):
        p.line(x + getattr(p, "dx", 0), top, x + getattr(p, "dx", 0), bottom, width=0.5)


def words_of(text):
    """(offset in characters, word) of the words of a text."""
    out, at = [], 0
    for w in text.split(" "):
        if w:
            out.append((at, w))
        at += len(w) + 1
    return out


class Words_Apart(Drawing):
    """Every word a string of its own at its place: no blank glyph between words."""

    def draw_words(self, p, x, top, text, font, size):
        for at, w in words_of(text):
            p.text(x + at * 0.6 * size, top, w, font=font, size=size)


class Glyph_By_Glyph(Drawing):
    def draw_words(self, p, x, top, text, font, size):
        p.glyphs(x, top, text, font=font, size=size)


class Tj_Kerning(Drawing):
    """One TJ array a text: letters kerned in pairs (in, then out again), the words set
    apart by a displacement of a blank's width instead of a blank glyph."""

    def draw_words(self, p, x, top, text, font, size):
        parts = []
        for n, (at, w) in enumerate(words_of(text)):
            if n:
                parts.append(b"-600")
            data = mp.cp(w)
            for i in range(0, len(data), 2):
                parts.append(mp.pdf_string(data[i:i + 2]))
                if i + 2 < len(data):
                    parts.append(b"25" if i % 4 == 0 else b"-25")
            # Blanks before the first word shift it as the blank glyphs did.
            if n == 0 and at:
                parts.insert(0, b"%d" % (-600 * at))
        if not parts:
            return
        p.raw(b"BT /%s %s Tf %s %s Td [%s] TJ ET" % (font.encode(), fmt(size).encode(), fmt(x).encode(),
                                                      fmt(p.y(top)).encode(), b" ".join(parts)))


class Polish_Apart(Drawing):
    """Polish letters left out of the strings and drawn last on the page, each in a
    second font at its place; the strings keep their blanks."""

    def page(self, doc, n):
        if "F5" not in doc.extra_fonts:
            doc.add_font("F5", self._font)
        p = doc.page()
        p.later = []
        return p

    @staticmethod
    def _font(doc):
        widths = "[" + " ".join(["600"] * 224) + "]"
        diffs = " ".join("%d /%s" % (c, n) for c, n in mp.CP1250_DIFFERENCES)
        d = doc._descriptor("Times-Roman", 34)
        return doc._obj(("<< /Type /Font /Subtype /Type1 /BaseFont /Times-Roman /FirstChar 32 /LastChar 255 "
                         "/Widths %s /FontDescriptor %d 0 R /Encoding << /Type /Encoding /BaseEncoding "
                         "/WinAnsiEncoding /Differences [%s] >> >>" % (widths, d, diffs)).encode())

    def draw_words(self, p, x, top, text, font, size):
        run, start = "", 0
        for i, ch in enumerate(text + "\0"):
            if ch in POLISH or ch == "\0":
                if run:
                    p.text(x + start * 0.6 * size, top, run, font=font, size=size)
                if ch in POLISH:
                    p.later.append((x + i * 0.6 * size, top, ch, size))
                run, start = "", i + 1
            else:
                run += ch

    def finish_page(self, p, edges, top, bottom, right):
        for x, t, ch, size in p.later:
            p.text(x, t, ch, font="F5", size=size)


class Rotated_Page(Drawing):
    """The second page a landscape page kept as a portrait MediaBox turned by /Rotate 90,
    its content drawn turned back, so that the table runs across the shown page."""

    def page(self, doc, n):
        if n != 2:
            return doc.page()
        p = doc.page(width=842, height=595)
        p.media = (595, 842)
        p.rotate = 90
        p.dx = 120
        p.raw("q 0 1 -1 0 595 0 cm")
        return p

    def finish_page(self, p, edges, top, bottom, right):
        if p.rotate:
            p.raw("Q")


class Landscape_Page(Drawing):
    """The second page landscape in a portrait file, the table placed further right."""

    def page(self, doc, n):
        if n != 2:
            return doc.page()
        p = doc.page(width=842, height=595)
        p.dx = 120
        return p


class Filled_Rules(Drawing):
    """Every rule a thin filled box, the vertical ones too, each cut at the rows' rules
    as cell borders are."""

    def vrule(self, p, x, top, bottom, edge=False):
        p.rect_fill(x - 0.25, top, 0.5, bottom - top)


class Dashed_Rules(Drawing):
    def hrule(self, p, x, top, width, edge=False):
        p.raw("q [3 2] 0 d 0.5 w %s %s m %s %s l S Q" % (fmt(x), fmt(p.y(top + 0.25)), fmt(x + width),
                                                       fmt(p.y(top + 0.25))))

    def vrule(self, p, x, top, bottom, edge=False):
        p.raw("q [1 1] 0 d 0.5 w %s %s m %s %s l S Q" % (fmt(x), fmt(p.y(top)), fmt(x), fmt(p.y(bottom))))


class Double_Rules(Drawing):
    """The table's frame and its header's bottom drawn as double lines 1.5 apart."""

    def hrule(self, p, x, top, width, edge=False):
        if not edge:
            return super().hrule(p, x, top, width)
        for off in (-0.75, 0.75):
            p.line(x, top + 0.25 + off, x + width, top + 0.25 + off, width=0.4)

    def vrule(self, p, x, top, bottom, edge=False):
        if not edge:
            return super().vrule(p, x, top, bottom)
        for off in (-0.75, 0.75):
            p.line(x + off, top, x + off, bottom, width=0.4)


class Backgrounds(Drawing):
    """Header cells filled grey one by one, every second row a light band (zebra)."""

    def header_background(self, p, edges, top, height):
        for a, b in zip(edges, edges[1:]):
            p.rect_fill(a, top, b - a, height, rgb=(0.82, 0.82, 0.82))

    def row_background(self, p, edges, top, height, index):
        if index % 2:
            p.rect_fill(edges[0], top, edges[-1] - edges[0], height, rgb=(0.93, 0.95, 1))


class Crop_Box(Drawing):
    """Every page cut just below the table, with a ruled row of a position below the cut
    (outside the shown page: no viewer shows it)."""

    def finish_page(self, p, edges, top, bottom, right):
        hidden_top, hidden_bottom = bottom + 6, bottom + 21
        for t in (hidden_top, hidden_bottom):
            p.rect_fill(edges[0], t, edges[-1] - edges[0], 0.5)
        for x in edges:
            p.line(x, hidden_top, x, hidden_bottom, width=0.5)
        cells = ["99", "KNR 9-99 9999-99 Ukryta pozycja poza kadrem", "m3", "7,00"]
        for c, text in enumerate(cells[:len(edges) - 1]):
            p.text(edges[c] + 2, hidden_top + 10, text, size=7)
        p.crop = [0, p.y(bottom + 3), p.width, p.height]


class Flipped_Page(mp.Page):
    """A page drawn in a top-down space, s units to the point: the content starts with
    "s 0 0 -s 0 H cm" and every text matrix turns the text upright again."""

    def __init__(self, scale=0.5, **kw):
        super().__init__(**kw)
        self.s = scale
        self.raw("%s 0 0 %s 0 %s cm" % (fmt(scale), fmt(-scale), fmt(self.height)))

    def u(self, v):
        return fmt(v / self.s)

    def text(self, x, top, data, font="F1", size=10, render=None, extra=b""):
        if isinstance(data, str):
            data = mp.cp(data)
        self.raw(b"BT /%s %s Tf 1 0 0 -1 %s %s Tm %s Tj ET" % (font.encode(), self.u(size).encode(), self.u(x).encode(),
                                                               self.u(top).encode(), mp.pdf_string(data)))

    def line(self, x1, t1, x2, t2, width=0.5, gray=0):
        self.raw("q %s G %s w %s %s m %s %s l S Q" % (fmt(gray), self.u(width), self.u(x1), self.u(t1), self.u(x2),
                                                     self.u(t2)))

    def rect_fill(self, x, top, w, h, rgb=(0, 0, 0)):
        self.raw("q %s %s %s rg %s %s %s %s re f Q" % (fmt(rgb[0]), fmt(rgb[1]), fmt(rgb[2]), self.u(x), self.u(top),
                                                      self.u(w), self.u(h)))


class Flipped_Cm(Drawing):
    def page(self, doc, n):
        p = Flipped_Page()
        doc.pages.append(p)
        return p


class Coded_Font(Drawing):
    """The table's text in a font of its own, whose codes are the producer's: encode()
    gives the bytes of a text, build() writes the font when the page is written."""

    name = "F6"

    def __init__(self):
        self.codes = {}

    def page(self, doc, n):
        if self.name not in doc.extra_fonts:
            self.codes = {}
            doc.add_font(self.name, self.build)
        return doc.page()

    def draw_words(self, p, x, top, text, font, size):
        if font != "F1":
            return p.text(x, top, text, font=font, size=size)
        p.text(x, top, self.encode(text), font=self.name, size=size)


class Type1_Standard(Coded_Font):
    """Type1 with the standard encoding, the letters outside ASCII on codes of the
    producer's choice through Differences, no ToUnicode: only glyph names tell the text."""

    def encode(self, text):
        out = bytearray()
        for ch in text:
            if ord(ch) < 0x7F and ch not in "'`":
                out.append(ord(ch))
            else:
                out.append(self.codes.setdefault(ch, 0x80 + len(self.codes)))
        return bytes(out)

    def build(self, doc):
        widths = "[" + " ".join(["600"] * 224) + "]"
        names = {"'": "quotesingle", "`": "grave", **GLYPH_NAMES}
        diffs = " ".join("%d /%s" % (code, names[ch]) for ch, code in sorted(self.codes.items(), key=lambda i: i[1]))
        d = doc._descriptor("Helvetica", 32)
        return doc._obj(("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /FirstChar 32 /LastChar 255 "
                         "/Widths %s /FontDescriptor %d 0 R /Encoding << /Type /Encoding /Differences [%s] >> >>"
                         % (widths, d, diffs)).encode())


class True_Type(Coded_Font):
    """A TrueType font (referenced, as an office program leaves an installed font) on
    codes 1.. in the order the characters come: only its ToUnicode map tells the text."""

    name = "F7"

    def encode(self, text):
        return bytes(self.codes.setdefault(ch, 1 + len(self.codes)) for ch in text)

    def build(self, doc):
        pairs = sorted(((code, ch) for ch, code in self.codes.items()))
        tu = doc._stream("", _to_unicode_cmap("Vessaro-TT", pairs, 1))
        d = doc._obj(b"<< /Type /FontDescriptor /FontName /LiberationSans /Flags 4 /FontBBox [-200 -300 1200 1000] "
                     b"/ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 729 /StemV 80 >>")
        return doc._obj(("<< /Type /Font /Subtype /TrueType /BaseFont /LiberationSans /FirstChar 1 /LastChar %d "
                         "/Widths [%s] /FontDescriptor %d 0 R /ToUnicode %d 0 R >>"
                         % (len(pairs), " ".join(["600"] * len(pairs)), d, tu)).encode())


class Type0_Identity(Coded_Font):
    """A Type0 font, Identity-H, two-byte codes that are the glyph ids of an embedded
    TrueType font (DejaVu Sans where installed), with a ToUnicode map."""

    name = "F8"

    def __init__(self):
        super().__init__()
        path = _installed_font("DejaVuSans.ttf", "LiberationSans-Regular.ttf")
        self.font_file, self.gids = _ttf_glyph_ids(path) if path else (None, {})

    def encode(self, text):
        out = bytearray()
        for ch in text:
            code = self.codes.setdefault(ch, self.gids.get(ch, 0x100 + len(self.codes)))
            out += struct.pack(">H", code)
        return bytes(out)

    def build(self, doc):
        pairs = sorted(((code, ch) for ch, code in self.codes.items()))
        tu = doc._stream("", _to_unicode_cmap("Vessaro-CID", pairs, 2))
        embedded = ""
        if self.font_file:
            embedded = " /FontFile2 %d 0 R" % doc._stream("/Length1 %d" % len(self.font_file), self.font_file)
        d = doc._obj(("<< /Type /FontDescriptor /FontName /DejaVuSans /Flags 32 /FontBBox [-1021 -463 1793 1232] "
                      "/ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 /StemV 80%s >>" % embedded).encode())
        cid = doc._obj(("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /DejaVuSans /CIDSystemInfo << /Registry "
                        "(Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor %d 0 R /DW 600 "
                        "/CIDToGIDMap /Identity >>" % d).encode())
        return doc._obj(("<< /Type /Font /Subtype /Type0 /BaseFont /DejaVuSans /Encoding /Identity-H "
                         "/DescendantFonts [%d 0 R] /ToUnicode %d 0 R >>" % (cid, tu)).encode())


THOUSANDS = re.compile(r"^-?\d{1,3}( \d{3})+(,\d+)?$")


class Thousands_No_Break(Drawing):
    """Numbers with their thousands set apart by a no-break space (0xA0 of the code page)."""

    def draw_words(self, p, x, top, text, font, size):
        if THOUSANDS.match(text):
            text = text.replace(" ", "\u00a0")
        p.text(x, top, text, font=font, size=size)


class Thousands_Narrow_No_Break(True_Type):
    """The TrueType font, with the thousands of numbers set apart by U+202F, a character
    the code page lacks: the ToUnicode map gives it."""

    def encode(self, text):
        if THOUSANDS.match(text):
            text = text.replace(" ", "\u202f")
        return super().encode(text)


class Legend_Beside(Drawing):
    """A wide page with a legend to the right of the table: its lines beside the table's
    rows, no rule of its own (boxed, the box starts below the table's top)."""

    LINES = ["Objaśnienia:", "R - robocizna", "M - materiały", "S - sprzęt", "Kp - koszty pośrednie",
             "Z - zysk"]

    def __init__(self, boxed=False):
        self.boxed = boxed

    def page(self, doc, n):
        return doc.page(width=1191, height=842)

    def finish_page(self, p, edges, top, bottom, right):
        left = edges[-1] + 60
        at = top + 30 if self.boxed else top
        if self.boxed:
            p.rect_stroke(left, at, 200, 12 + 10 * len(self.LINES))
        for k, line in enumerate(self.LINES):
            p.text(left + 6, at + 14 + 10 * k, line, size=7)
        p.text(left, at + 40 + 10 * len(self.LINES), "Ceny wg stanu na dzień 01.01.2026", size=7)


TOTAL_WORDS = ("Razem", "Koszty", "Zysk", "Cena jedn", "Wartość")


class Open_Totals(Drawing):
    """No rule above a total line."""

    def rule_below(self, lines, next_lines):
        first = next((text for line in (next_lines or [])[:1] for text in line if text), "")
        return not first.startswith(TOTAL_WORDS)


class Open_Last_Row(Drawing):
    """No rule below the last row of a page: the vertical rules end where it ends."""

    def rule_below(self, lines, next_lines):
        return next_lines is not None



def _kerned_tj(words):
    """TJ operands of words (bytes each): the letters kerned in pairs (in, then out
    again), the words set apart by a displacement of a blank's width."""
    parts = []
    for n, data in enumerate(words):
        if n:
            parts.append(b"-600")
        for i in range(0, len(data), 2):
            parts.append(mp.pdf_string(data[i:i + 2]))
            if i + 2 < len(data):
                parts.append(b"25" if i % 4 == 0 else b"-25")
    return parts


def _tj(p, x, top, font, size, parts):
    p.raw(b"BT /%s %s Tf %s %s Td [%s] TJ ET" % (font.encode(), fmt(size).encode(), fmt(x).encode(),
                                                  fmt(p.y(top)).encode(), b" ".join(parts)))


def _subset_code(codes, ch):
    """The code of a character in a subset numbered 1..N as the glyphs come, 32 and 65
    left out."""
    if ch not in codes:
        code = 1 + len(codes)
        code += (code >= 32) + (code + (code >= 32) >= 65)
        codes[ch] = code
    return codes[ch]


class Subset_True_Type(Coded_Font):
    """A TrueType subset as office suites write it: codes 1..N in the order the glyphs
    come (the blank among them), no glyph at code 32 nor 65, every text one TJ array
    kerned in pairs. Only the ToUnicode map tells the text."""

    name = "F9"

    def code_of(self, ch):
        return _subset_code(self.codes, ch)

    def encode(self, text):
        return bytes(self.code_of(ch) for ch in text)

    def draw_words(self, p, x, top, text, font, size):
        if font != "F1":
            return p.text(x, top, text, font=font, size=size)
        if text:
            _tj(p, x, top, self.name, size, _kerned_tj([self.encode(text)]))

    def build(self, doc):
        pairs = sorted(((code, ch) for ch, code in self.codes.items()))
        last = max((c for c, _ in pairs), default=1)
        widths = ["600" if c in self.codes.values() else "0" for c in range(1, last + 1)]
        tu = doc._stream("", _to_unicode_cmap("Vessaro-Subset", pairs, 1))
        d = doc._obj(b"<< /Type /FontDescriptor /FontName /BAAAAA+LiberationMono /Flags 4 /FontBBox [-200 -300 1200 1000] "
                     b"/ItalicAngle 0 /Ascent 905 /Descent -212 /CapHeight 729 /StemV 80 >>")
        return doc._obj(("<< /Type /Font /Subtype /TrueType /BaseFont /BAAAAA+LiberationMono /FirstChar 1 /LastChar %d "
                         "/Widths [%s] /FontDescriptor %d 0 R /ToUnicode %d 0 R >>"
                         % (last, " ".join(widths), d, tu)).encode())


class Subset_Identity(Coded_Font):
    """A two-byte Identity-H subset as cairo writes it: codes 1..N in the order the glyphs
    come, none at 32 nor 65, widths only for the codes used (DW dw_cid0 for the rest),
    every text one TJ array kerned in pairs, the words set apart by a displacement of
    word_gap thousandths."""

    name = "F10"
    dw = 0
    word_gap = 600

    def code_of(self, ch):
        return _subset_code(self.codes, ch)

    def draw_words(self, p, x, top, text, font, size):
        if font != "F1":
            return p.text(x, top, text, font=font, size=size)
        parts = []
        words = words_of(text)
        for n, (at, w) in enumerate(words):
            if n:
                parts.append(b"-%d" % self.word_gap)
            elif at:
                parts.append(b"%d" % (-600 * at))
            data = b"".join(struct.pack(">H", self.code_of(ch)) for ch in w)
            for i in range(0, len(data), 4):
                parts.append(mp.pdf_string(data[i:i + 4]))
                if i + 4 < len(data):
                    parts.append(b"25" if i % 8 == 0 else b"-25")
        if words:
            _tj(p, x, top, self.name, size, parts)

    def build(self, doc):
        pairs = sorted(((code, ch) for ch, code in self.codes.items()))
        tu = doc._stream("", _to_unicode_cmap("Vessaro-Subset-CID", pairs, 2))
        widths = " ".join("%d [600]" % c for c, _ in pairs)
        d = doc._obj(b"<< /Type /FontDescriptor /FontName /CAAAAA+DejaVuSansMono /Flags 32 "
                     b"/FontBBox [-558 -375 718 1042] /ItalicAngle 0 /Ascent 928 /Descent -236 /CapHeight 729 "
                     b"/StemV 80 >>")
        cid = doc._obj(("<< /Type /Font /Subtype /CIDFontType2 /BaseFont /CAAAAA+DejaVuSansMono /CIDSystemInfo "
                        "<< /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor %d 0 R "
                        "/DW %d /W [%s] /CIDToGIDMap /Identity >>" % (d, self.dw, widths)).encode())
        return doc._obj(("<< /Type /Font /Subtype /Type0 /BaseFont /CAAAAA+DejaVuSansMono /Encoding /Identity-H "
                         "/DescendantFonts [%d 0 R] /ToUnicode %d 0 R >>" % (cid, tu)).encode())


class Wide_Cid0_Kerned(Subset_Identity):
    """A Type0 font whose CID 0 is 1,000 units wide (the default width), its words kerned
    runs set apart by a proportional font's blank (0.25 em), closer than the plain
    drawing's blank: the gap between two words is all that parts them."""

    name = "F11"
    dw = 1000
    word_gap = 250


class Bold_Twice(Drawing):
    """Bold text (the title, the headers) and the total lines drawn twice as kerned TJ
    runs, the second copy 0.3 pt to the right, as drivers fake a bold face."""

    def draw_words(self, p, x, top, text, font, size):
        if font != "F2" and not text.startswith(TOTAL_WORDS):
            return p.text(x, top, text, font=font, size=size)
        words = [mp.cp(w) for _, w in words_of(text)]
        at = words_of(text)[0][0] if words else 0
        for dx in (0, 0.3):
            parts = ([b"%d" % (-600 * at)] if at else []) + _kerned_tj(words)
            if words:
                _tj(p, x + dx, top, font, size, parts)


class Turned_Header(Drawing):
    """The header row's headings turned 90 degrees (reading upwards) and drawn glyph by
    glyph, each glyph by its own text matrix, blanks too; each heading in its cell, made
    small enough to fit it, the headings' tops on one line."""

    def draw_words(self, p, x, top, text, font, size):
        if font != "F2" or size != 7:
            return p.text(x, top, text, font=font, size=size)
        data = mp.cp(text)
        s = min(size, 15.0 / (0.6 * max(len(data), 1)))
        base_x, base_y = x + s, p.y(top - 10 + 0.6 * s * len(data))
        for i, b in enumerate(data):
            p.raw(b"BT /%s %s Tf 0 1 -1 0 %s %s Tm %s Tj ET" % (
                font.encode(), fmt(s).encode(), fmt(base_x).encode(), fmt(base_y + i * 0.6 * s).encode(),
                mp.pdf_string(bytes([b]))))
def _function_shading(x, y, w, h, grey1, grey2):
    """A grey gradient from grey1 to grey2 across the box (x, y, w, h) in PDF space: a
    function shading, which a renderer subdivides into thousands of small rectangles."""
    def build(doc):
        function = doc._stream("/FunctionType 4 /Domain [0 1 0 1] /Range [0 1]",
                               ("{ pop %s mul %s add }" % (fmt(grey2 - grey1), fmt(grey1))).encode())
        return doc._obj(("<< /ShadingType 1 /ColorSpace /DeviceGray /Domain [0 1 0 1] /Matrix [%s 0 0 %s %s %s] "
                         "/Function %d 0 R >>" % (fmt(w), fmt(h), fmt(x), fmt(y), function)).encode())
    return build


class Shaded_Table(Drawing):
    """A gradient behind the table: the whole table on a light function shading, the header
    on a grey one, each painted by `sh` within the clip of its box before anything else
    of the page (as office programs draw a gradient)."""

    def _shade(self, p, name, build, x, top, w, h, first=False):
        p.resources.setdefault("Shading", {})[name] = build
        op = "q %s %s %s %s re W n /%s sh Q" % (fmt(x), fmt(p.y(top + h)), fmt(w), fmt(h), name)
        if first:
            p.ops.insert(0, op.encode("latin-1"))
        else:
            p.raw(op)

    def header_background(self, p, edges, top, height):
        width = edges[-1] - edges[0]
        self._shade(p, "ShH", _function_shading(edges[0], p.y(top + height), width, height, 0.6, 0.9), edges[0],
                    top, width, height)

    def finish_page(self, p, edges, top, bottom, right):
        width = edges[-1] - edges[0]
        self._shade(p, "ShT", _function_shading(edges[0], p.y(bottom), width, bottom - top, 0.9, 1), edges[0], top,
                    width, bottom - top, first=True)


class Pattern_Header(Drawing):
    """Header cells filled one by one with a tiling pattern of fine grey dots."""

    def header_background(self, p, edges, top, height):
        cell = b"0.7 g 0 0 0.6 0.6 re f"
        p.resources.setdefault("Pattern", {})["PH"] = (
            b"<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1.5 1.5] /XStep 1.5 /YStep 1.5 "
            b"/Resources << >> /Length %d >>\nstream\n" % len(cell) + cell + b"\nendstream")
        for a, b in zip(edges, edges[1:]):
            p.raw("q /Pattern cs /PH scn %s %s %s %s re f Q" % (fmt(a), fmt(p.y(top + height)), fmt(b - a),
                                                               fmt(height)))


DRAWINGS = {
    "plain": lay.Plain_Drawing,
    "words-apart": Words_Apart,
    "glyph-by-glyph": Glyph_By_Glyph,
    "tj-kerning": Tj_Kerning,
    "polish-second-font": Polish_Apart,
    "rotate-90-page": Rotated_Page,
    "landscape-page": Landscape_Page,
    "filled-rules": Filled_Rules,
    "dashed-rules": Dashed_Rules,
    "double-rules": Double_Rules,
    "backgrounds-zebra": Backgrounds,
    "crop-box-hidden-row": Crop_Box,
    "flipped-scaled-cm": Flipped_Cm,
    "type1-standard-differences": Type1_Standard,
    "truetype-tounicode": True_Type,
    "type0-identity-h": Type0_Identity,
    "thousands-no-break-space": Thousands_No_Break,
    "thousands-narrow-no-break-space": Thousands_Narrow_No_Break,
    "legend-beside": Legend_Beside,
    "boxed-legend-beside": lambda: Legend_Beside(boxed=True),
    "totals-without-rule": Open_Totals,
    "last-row-without-rule": Open_Last_Row,
    "subset-truetype-kerned": Subset_True_Type,
    "subset-identity-h-kerned": Subset_Identity,
    "type0-wide-cid0-kerned": Wide_Cid0_Kerned,
    "bold-twice-tj": Bold_Twice,
    "turned-header-glyphs": Turned_Header,
    "shading-behind-table": Shaded_Table,
    "pattern-filled-header": Pattern_Header,
}


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    out = argv[1]
    os.makedirs(out, exist_ok=True)
    # The families are those of make-printout-layouts.py; the test reads their list here.
    with open(os.path.join(out, "families"), "w") as f:
        f.write("".join(family + "\n" for family in lay.FAMILIES))
    for family, (layout, reading) in lay.FAMILIES.items():
        with open(os.path.join(out, family + ".template"), "w") as f:
            f.write(reading + "\n")
        for name, drawing in DRAWINGS.items():
            doc = lay.LAYOUTS[layout](drawing=drawing())[0]
            doc.write(os.path.join(out, "%s--%s.pdf" % (family, name)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
