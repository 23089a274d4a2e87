#!/usr/bin/env python3
"""Writes the hostile PDFs that once made the extraction work without a bound.

  make-hostile-pdfs.py DIR [ESTIMATE.pdf]

Every file is written by hand, object by object, so that it holds exactly what it is
named after:
  pictures-20-inline.pdf      20 inline 4600 x 4600 grey pictures of zeros on one page
  pictures-60-distinct.pdf    60 distinct 2000 x 2000 grey pictures, 20 on each of 3 pages
  picture-1000000x1.pdf       one grey picture a million pixels wide and one high
  picture-8x1000000.pdf       one grey picture 8 pixels wide and a million high
  text-1000000.pdf            a page of a million one-letter text operators
  page-tree-loop.pdf          a page tree whose kids name their parent and themselves
  count-2147483647.pdf        /Count 2147483647 over one page
Each of the following has an honest first page and a hostile second one:
  forms-twice-20.pdf          forms that each draw their child twice, 20 levels deep
  forms-twice-40.pdf          the same 40 levels deep (2^40 drawings of the last form)
  fills-10000000.pdf          ten million filled rectangles
  strokes-10000000.pdf        ten million stroked lines
  operands-200MB.pdf          200 MB of `0 ` operands and no operator
  jbig2-100-says-120000.pdf   a JBIG2 picture whose dictionary says 100 x 100 and whose
                              stream's page says 120000 x 120000
  jpeg-100-says-30000.pdf     a progressive grey JPEG picture: the dictionary says 100 x 100,
                              the frame 30000 x 30000
  jpx-100-says-30000.pdf      a JPEG 2000 picture: the dictionary says 100 x 100, the
                              codestream's size 30000 x 30000 (also behind a Flate filter)
  jpeg-progressive-100.pdf, jpx-100.pdf   the same pictures with honest sizes
  content-jpx-30000.pdf,      a page whose content stream is that JPEG 2000 codestream or
  content-jpeg-30000.pdf      that JPEG (the parser reads it through the picture decoder)
  small-*.pdf                 small copies of the hostile pages above, as test fixtures
What the loader once lost, wrote wrongly or left unsaid:
  inline-left-out-3500.pdf    a 3500 x 3500 colour inline picture past the load's budget
                              whose data holds "EI (", then the page's text and rules
  control-bytes.pdf           words holding form feed and vertical tab
  page-named-twice.pdf        a page tree whose kids name one page twice
  annotations-100000.pdf      a first page of 100,000 annotations (Poppler makes no page of
                              it; of more than 10,000 neither) and an honest second one
  page-40000-wide.pdf         a page 40,000 points wide
  text-size-1e38.pdf          a word 1e38 points high
  pictures-100000-1x1.pdf     100,000 distinct 1 x 1 pictures on one page
  jpeg-corrupt.pdf            a grey and a colour JPEG picture whose data ends too early
  content-image-jpeg-30000.pdf, content-image-jbig2-120000.pdf, glyph-jpeg-30000.pdf,
  pattern-jpeg-30000.pdf      a page's content, a Type 3 glyph or a tiling pattern that is
                              that JPEG or JBIG2 stream and says it is a picture
Patterns and shadings, each one fill of its area to the loader:
  pattern-cell-0.01.pdf       a tiling pattern of 0.01 x 0.01 pt cells filling the page
  shading-triangles-1000000.pdf   a free-form triangle mesh of a million triangles
  shading-lattice-1000x1000.pdf   a lattice mesh of a million points
  shading-patches-100000.pdf  a Coons patch mesh of 100000 patches
  shading-triangles-1000000-encrypted.pdf, jpeg-100-says-30000-encrypted.pdf
                              that mesh and jpeg-100-says-30000.pdf in an encrypted file
                              (RC4, empty user password); small-shading-triangles-1000-
                              encrypted.pdf the same with an honest mesh
With ESTIMATE.pdf (a printout with a table) also:
  estimate-with-pictures.pdf  the printout with the 20 inline pictures over its first page
                              (needs qpdf)
"""
import os
import shutil
import struct
import subprocess
import sys
import zlib


def pdf(objects, root=1):
    """A PDF of the given object bodies (object n is objects[n - 1]); bytes."""
    out = bytearray(b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n")
    offsets = []
    for n, body in enumerate(objects, start=1):
        offsets.append(len(out))
        out += b"%d 0 obj\n" % n + body + b"\nendobj\n"
    xref = len(out)
    out += b"xref\n0 %d\n0000000000 65535 f \n" % (len(objects) + 1)
    for off in offsets:
        out += b"%010d 00000 n \n" % off
    out += b"trailer\n<< /Size %d /Root %d 0 R >>\nstartxref\n%d\n%%%%EOF\n" % (len(objects) + 1, root, xref)
    return bytes(out)


def stream(data, extra=b""):
    return b"<< /Length %d %s>>\nstream\n" % (len(data), extra) + data + b"\nendstream"


FONT = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"


def one_page(content, resources=b"<< /Font << /F1 4 0 R >> >>", extra_objects=()):
    """Catalog 1, pages 2, page 3, font 4, content 5, then extra_objects."""
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources " + resources + b" /Contents 5 0 R >>",
        FONT,
        stream(content),
        *extra_objects,
    ])


def inline_grey(width, height, data):
    packed = zlib.compress(data, 9)
    return (b"q 20 0 0 20 %d %d cm\nBI /W %d /H %d /CS /G /BPC 8 /F /Fl ID\n" % (40, 400, width, height)
            + packed + b"\nEI\nQ\n")


def pictures_inline(count, width, height):
    zeros = bytes(width * height)
    picture = inline_grey(width, height, zeros)
    return one_page(b"BT /F1 12 Tf 72 800 Td (Obrazki) Tj ET\n" + picture * count)


def pictures_distinct(per_page, pages, width, height):
    """Image XObjects, each of its own bytes, per_page on each page."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None, FONT]
    kids = []
    for p in range(pages):
        names = []
        images = []
        for i in range(per_page):
            n = p * per_page + i
            data = bytes([n % 251]) * (width * height)
            images.append(stream(zlib.compress(data, 9),
                                 b"/Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceGray "
                                 b"/BitsPerComponent 8 /Filter /FlateDecode " % (width, height)))
            names.append(n)
        first_image = len(objects) + 3  # page, content, then the images
        page_number = len(objects) + 1
        xobjects = b" ".join(b"/Im%d %d 0 R" % (n, first_image + k) for k, n in enumerate(names))
        content = b"".join(b"q 20 0 0 20 %d %d cm /Im%d Do Q\n" % (40 + 25 * k, 400, n) for k, n in enumerate(names))
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /XObject << "
                       + xobjects + b" >> >> /Contents %d 0 R >>" % (page_number + 1))
        objects.append(stream(content))
        objects.extend(images)
        kids.append(page_number)
    objects[1] = b"<< /Type /Pages /Kids [" + b" ".join(b"%d 0 R" % k for k in kids) + b"] /Count %d >>" % pages
    return pdf(objects)


def one_picture(width, height):
    return one_page(inline_grey(width, height, bytes(width * height)))


def many_text(count):
    content = zlib.compress(b"BT /F1 4 Tf 10 830 Td\n" + b"(a) Tj 0.01 0 Td\n" * count + b"ET\n", 9)
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        b"/Contents 5 0 R >>",
        FONT,
        stream(content, b"/Filter /FlateDecode "),
    ])


def page_tree_loop():
    # The page tree's kids name the tree itself and the page; the page is one.
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [2 0 R 3 0 R 2 0 R 3 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        b"/Contents 5 0 R >>",
        FONT,
        stream(b"BT /F1 12 Tf 72 800 Td (Jedna strona) Tj ET\n"),
    ])


def huge_count():
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 2147483647 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        b"/Contents 5 0 R >>",
        FONT,
        stream(b"BT /F1 12 Tf 72 800 Td (Jedna strona) Tj ET\n"),
    ])


def two_pages(hostile_content, resources=b"", extra_objects=()):
    """An honest page 1 and a hostile page 2 (content compressed); objects after 7 are extra_objects."""
    first = stream(b"BT /F1 12 Tf 72 800 Td (Pierwsza strona) Tj ET\n")
    packed = zlib.compress(hostile_content, 9)
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
        b"/Contents 6 0 R >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> "
        + resources + b" >> /Contents 7 0 R >>",
        FONT,
        first,
        stream(packed, b"/Filter /FlateDecode "),
        *extra_objects,
    ])


def forms_twice(depth):
    """Form k (object 8 + k) draws form k + 1 twice; the last one fills a square."""
    forms = []
    for k in range(depth):
        if k + 1 < depth:
            body = (b"q 0.5 0 0 0.5 0 0 cm /X Do Q q 0.5 0 0 0.5 100 0 cm /X Do Q\n")
            res = b"/Resources << /XObject << /X %d 0 R >> >> " % (8 + k + 1)
        else:
            body, res = b"0 0 10 10 re f\n", b""
        forms.append(stream(body, b"/Type /XObject /Subtype /Form /BBox [0 0 595 842] " + res))
    return two_pages(b"BT /F1 12 Tf 72 800 Td (Druga strona) Tj ET\n/X Do\n",
                     b"/XObject << /X 8 0 R >>", forms)


def many_paths(count, one):
    return two_pages(b"BT /F1 12 Tf 72 800 Td (Druga strona) Tj ET\n" + one * count)


def operands(megabytes):
    return two_pages(b"0 " * (megabytes * 500000))


def jbig2_segment(number, kind, data):
    # Segment header: number, flags (type; page association in one byte), no referred-to
    # segments, page 1, data length.
    return struct.pack(">IBBBI", number, kind, 0, 1, len(data)) + data


def jbig2_lying(width, height):
    page_info = struct.pack(">IIIIBH", width, height, 0, 0, 0, 0)
    segments = jbig2_segment(0, 48, page_info) + jbig2_segment(1, 49, b"")
    image = stream(segments, b"/Type /XObject /Subtype /Image /Width 100 /Height 100 /ColorSpace /DeviceGray "
                             b"/BitsPerComponent 1 /Filter /JBIG2Decode ")
    return two_pages(b"q 100 0 0 100 50 500 cm /J Do Q\nBT /F1 12 Tf 72 800 Td (Druga strona) Tj ET\n",
                     b"/XObject << /J 8 0 R >>", [image])


def jpeg_progressive(width, height):
    """A grey progressive JPEG whose frame says width x height and whose one scan holds a
    single block: the decoder keeps every block of the frame in memory."""
    def segment(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data
    quant = segment(0xDB, b"\x00" + b"\x01" * 64)
    frame = segment(0xC2, struct.pack(">BHHB", 8, height, width, 1) + b"\x01\x11\x00")
    # One DC code of one bit, for category 0: every block's DC is 0.
    huffman = segment(0xC4, b"\x00" + b"\x01" + b"\x00" * 15 + b"\x00")
    scan = segment(0xDA, b"\x01\x01\x00" + b"\x00\x00\x00")
    return b"\xff\xd8" + quant + frame + huffman + scan + b"\x7f" + b"\xff\xd9"


def jpx_codestream(width, height):
    """A one-component JPEG 2000 codestream of one tile whose size says width x height,
    with an empty packet: the decoder allocates the tile's samples."""
    def segment(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data
    size = segment(0x51, struct.pack(">HIIIIIIIIH", 0, width, height, 0, 0, width, height, 0, 0, 1) + b"\x07\x01\x01")
    # No decomposition, one layer, code blocks of 64 x 64, the reversible transform.
    coding = segment(0x52, b"\x00" + b"\x00" + b"\x00\x01" + b"\x00" + b"\x00" + b"\x04\x04" + b"\x00" + b"\x01")
    quantisation = segment(0x5C, b"\x40" + b"\x40")
    tile = b"\xff\x90" + struct.pack(">HHIBB", 10, 0, 0, 0, 1)
    return b"\xff\x4f" + size + coding + quantisation + tile + b"\xff\x93" + b"\x00" + b"\xff\xd9"


def picture_lying(data, filters):
    image = stream(data, b"/Type /XObject /Subtype /Image /Width 100 /Height 100 /ColorSpace /DeviceGray "
                         b"/BitsPerComponent 8 /Filter " + filters + b" ")
    return two_pages(b"q 100 0 0 100 50 500 cm /J Do Q\nBT /F1 12 Tf 72 800 Td (Druga strona) Tj ET\n",
                     b"/XObject << /J 8 0 R >>", [image])


def codec_content(data, filters):
    """An honest page 1 and a page 2 whose content stream is encoded by a picture codec."""
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
        b"/Contents 6 0 R >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
        b"/Contents 7 0 R >>",
        FONT,
        stream(b"BT /F1 12 Tf 72 800 Td (Pierwsza strona) Tj ET\n"),
        stream(data, b"/Filter " + filters + b" "),
    ])


def deflate_with_literal(literal, zeros):
    """A zlib stream of literal (kept as it is, in a stored block) then zeros zero bytes."""
    stored = b"\x00" + struct.pack("<HH", len(literal), len(literal) ^ 0xFFFF) + literal
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    rest = packer.compress(bytes(zeros)) + packer.flush()
    checksum = zlib.adler32(bytes(zeros), zlib.adler32(literal))
    return b"\x78\x01" + stored + rest + struct.pack(">I", checksum)


def inline_left_out(side, space=b"/G", components=1):
    """An inline picture side x side whose data starts with "x EI (x" (which a parser that
    looks for "EI" in its undecoded bytes takes for its end and a string), then text."""
    literal = b"x EI (x"
    data = deflate_with_literal(literal, side * side * components - len(literal))
    picture = (b"q 200 0 0 200 40 400 cm\nBI /W %d /H %d /CS %s /BPC 8 /F /Fl ID\n" % (side, side, space)
               + data + b"\nEI\nQ\n")
    return one_page(b"BT /F1 12 Tf 72 800 Td (Przed obrazkiem) Tj ET\n" + picture
                    + b"BT /F1 12 Tf 72 300 Td (Po obrazku) Tj ET\n0 0 m 500 0 l S\n72 280 m 500 280 l S\n")


def control_bytes():
    """Words whose codes map to form feed, vertical tab and other control characters."""
    cmap = (b"/CIDInit /ProcSet findresource begin 12 dict begin begincmap /CMapName /Controls def "
            b"1 begincodespacerange <00> <FF> endcodespacerange "
            b"4 beginbfchar <0B> <000B> <0C> <000C> <01> <0001> <1F> <001F> endbfchar "
            b"1 beginbfrange <20> <7E> <0020> endbfrange endcmap end end")
    font = b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /ToUnicode 6 0 R >>"
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        b"/Contents 5 0 R >>",
        font,
        stream(b"BT /F1 12 Tf 72 800 Td (Strona\fpierwsza\vtekst) Tj ET\n"
               b"BT /F1 12 Tf 72 780 Td (Dalej\001\037bez) Tj ET\n"),
        stream(cmap),
    ])


def page_named_twice():
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 3 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
        b"/Contents 5 0 R >>",
        FONT,
        stream(b"BT /F1 12 Tf 72 800 Td (Jedna strona) Tj ET\n"),
    ])


def many_annotations(count, annotation=b"<< /Type /Annot /Subtype /Square /Rect [10 10 20 20] >>", first=True):
    """Two pages; the first or the second holds count annotations."""
    def page(content, annotations):
        return (b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 4 0 R >> >> "
                b"/Contents %d 0 R" % content + (b" /Annots [" + b" ".join([annotation] * count) + b"]" if annotations
                                                  else b"") + b" >>")
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
        page(5, first),
        FONT,
        stream(b"BT /F1 12 Tf 72 800 Td (Pierwsza strona) Tj ET\n"),
        page(7, not first),
        stream(b"BT /F1 12 Tf 72 800 Td (Druga strona) Tj ET\n"),
    ])


def page_wide(width):
    return pdf([
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 %d 842] /Resources << /Font << /F1 4 0 R >> >> "
        b"/Contents 5 0 R >>" % width,
        FONT,
        stream(b"BT /F1 12 Tf 72 800 Td (Szeroka strona) Tj ET\n"),
    ])


def text_huge():
    return one_page(b"BT /F1 12 Tf 72 800 Td (Zwykle) Tj ET\n"
                    b"BT /F1 100000000000000000000000000000000000000.0 Tf 72 700 Td (Ogromne) Tj ET\n")


def jpeg_baseline_short(components):
    """A 64 x 64 baseline JPEG of flat blocks whose data ends after its first blocks
    (libjpeg: "Corrupt JPEG data: premature end of data segment")."""
    def segment(marker, data):
        return b"\xff" + bytes([marker]) + struct.pack(">H", len(data) + 2) + data
    quant = segment(0xDB, b"\x00" + b"\x01" * 64)
    ids = b"".join(bytes([k + 1, 0x11, 0]) for k in range(components))
    frame = segment(0xC0, struct.pack(">BHHB", 8, 64, 64, components) + ids)
    # DC: one code of one bit for category 0; AC: one code of one bit for the end of block.
    dc = b"\x00" + b"\x01" + b"\x00" * 15 + b"\x00"
    ac = b"\x10" + b"\x01" + b"\x00" * 15 + b"\x00"
    huffman = segment(0xC4, dc + ac)
    scan = segment(0xDA, bytes([components]) + b"".join(bytes([k + 1, 0x00]) for k in range(components))
                   + b"\x00\x3f\x00")
    return b"\xff\xd8" + quant + frame + huffman + scan + b"\x00" + b"\xff\xd9"


def jpeg_corrupt():
    def image(components, space):
        return stream(jpeg_baseline_short(components),
                      b"/Type /XObject /Subtype /Image /Width 64 /Height 64 /ColorSpace /%s "
                      b"/BitsPerComponent 8 /Filter /DCTDecode " % space)
    return one_page(b"q 100 0 0 100 50 500 cm /G Do Q q 100 0 0 100 200 500 cm /C Do Q\n"
                    b"BT /F1 12 Tf 72 800 Td (Obrazki JPEG) Tj ET\n",
                    b"<< /Font << /F1 4 0 R >> /XObject << /G 6 0 R /C 7 0 R >> >>",
                    [image(1, b"DeviceGray"), image(3, b"DeviceRGB")])


def codec_content_picture(data, filters):
    """A page 2 whose content stream is encoded by a picture codec and says it is a picture."""
    return codec_content(data, filters + b" /Type /XObject /Subtype /Image /Width 100 /Height 100 "
                                          b"/ColorSpace /DeviceGray /BitsPerComponent 8")


def jbig2_page(width, height):
    page_info = struct.pack(">IIIIBH", width, height, 0, 0, 0, 0)
    return jbig2_segment(0, 48, page_info) + jbig2_segment(1, 49, b"")


def codec_glyph(data, filters):
    """A Type 3 font whose one glyph is a picture codec's stream that says it is a picture."""
    glyph = stream(data, b"/Subtype /Image /Width 100 /Height 100 /ColorSpace /DeviceGray /BitsPerComponent 8 "
                         b"/Filter " + filters + b" ")
    font = (b"<< /Type /Font /Subtype /Type3 /FontBBox [0 0 1000 1000] /FontMatrix [0.001 0 0 0.001 0 0] "
            b"/CharProcs << /a 9 0 R >> /Encoding << /Type /Encoding /Differences [97 /a] >> "
            b"/FirstChar 97 /LastChar 97 /Widths [1000] >>")
    return two_pages(b"BT /F1 12 Tf 72 800 Td (Druga strona) Tj ET\nBT /T3 12 Tf 72 700 Td (a) Tj ET\n",
                     b"/Font << /F1 5 0 R /T3 8 0 R >>", [font, glyph])


def codec_pattern(data, filters):
    """A tiling pattern whose cell is a picture codec's stream that says it is a picture."""
    pattern = stream(data, b"/Type /Pattern /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 100 100] "
                           b"/XStep 100 /YStep 100 /Resources << >> /Subtype /Image /Width 100 /Height 100 "
                           b"/ColorSpace /DeviceGray /BitsPerComponent 8 /Filter " + filters + b" ")
    return two_pages(b"BT /F1 12 Tf 72 800 Td (Druga strona) Tj ET\n/Pattern cs /P scn 0 0 100 100 re f\n",
                     b"/Pattern << /P 8 0 R >>", [pattern])


# Each is timed by the hostile benchmark; small ones are test fixtures too.
LOADER_FAULTS = {
    "inline-left-out-3500.pdf": lambda: inline_left_out(3500, b"/RGB", 3),
    "control-bytes.pdf": control_bytes,
    "page-named-twice.pdf": page_named_twice,
    "annotations-100000.pdf": lambda: many_annotations(100000),
    "page-40000-wide.pdf": lambda: page_wide(40000),
    "text-size-1e38.pdf": text_huge,
    "pictures-100000-1x1.pdf": lambda: pictures_distinct(100000, 1, 1, 1),
    "jpeg-corrupt.pdf": jpeg_corrupt,
    "content-image-jpeg-30000.pdf": lambda: codec_content_picture(jpeg_progressive(30000, 30000), b"/DCTDecode"),
    "content-image-jbig2-120000.pdf": lambda: codec_content_picture(jbig2_page(120000, 120000), b"/JBIG2Decode"),
    "glyph-jpeg-30000.pdf": lambda: codec_glyph(jpeg_progressive(30000, 30000), b"/DCTDecode"),
    "pattern-jpeg-30000.pdf": lambda: codec_pattern(jpeg_progressive(30000, 30000), b"/DCTDecode"),
    "small-inline-left-out-16.pdf": lambda: inline_left_out(16),
    "small-annotations-10001.pdf": lambda: many_annotations(10001, b"0", first=False),
    "small-annotations-10001-first.pdf": lambda: many_annotations(10001, b"0"),
}


HOSTILE_PAGES = {
    "forms-twice-20.pdf": lambda: forms_twice(20),
    "forms-twice-40.pdf": lambda: forms_twice(40),
    "fills-10000000.pdf": lambda: many_paths(10000000, b"0 0 1 1 re f\n"),
    "strokes-10000000.pdf": lambda: many_paths(10000000, b"0 0 m 1 1 l S\n"),
    "operands-200MB.pdf": lambda: operands(200),
    "jbig2-100-says-120000.pdf": lambda: jbig2_lying(120000, 120000),
    "jpeg-100-says-30000.pdf": lambda: picture_lying(jpeg_progressive(30000, 30000), b"/DCTDecode"),
    "jpx-100-says-30000.pdf": lambda: picture_lying(jpx_codestream(30000, 30000), b"/JPXDecode"),
    "jpx-flate-100-says-30000.pdf":
        lambda: picture_lying(zlib.compress(jpx_codestream(30000, 30000)), b"[/FlateDecode /JPXDecode]"),
    "content-jpx-30000.pdf": lambda: codec_content(jpx_codestream(30000, 30000), b"/JPXDecode"),
    "content-jpeg-30000.pdf": lambda: codec_content(jpeg_progressive(30000, 30000), b"/DCTDecode"),
    # The same pictures honest, as their decoders must still read them.
    "jpeg-progressive-100.pdf": lambda: picture_lying(jpeg_progressive(100, 100), b"/DCTDecode"),
    "jpx-100.pdf": lambda: picture_lying(jpx_codestream(100, 100), b"/JPXDecode"),
    # Small enough to keep as fixtures, still past the default page budget.
    "small-fills-300000.pdf": lambda: many_paths(300000, b"0 0 1 1 re f\n"),
    "small-operands-1MB.pdf": lambda: operands(1),
}


def tiny_pattern_cells():
    """Page 2 filled with a pattern whose cell is a hundredth of a point: 10^11 cells."""
    cell = stream(b"0 0 0.005 0.005 re f", b"/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 0.01 0.01] "
                  b"/XStep 0.01 /YStep 0.01 /Resources << >> ")
    return two_pages(b"BT /F1 12 Tf 72 800 Td (Druga strona) Tj ET\n/Pattern cs /P0 scn 0 0 595 842 re f\n",
                     b"/Pattern << /P0 8 0 R >>", [cell])


def mesh_shading(shading_type, data, extra=b""):
    """Page 2 painted by one mesh shading of grey vertices, coordinates and colours of 8 bits."""
    packed = zlib.compress(data, 9)
    shading = stream(packed, b"/ShadingType %d /ColorSpace /DeviceGray /BitsPerCoordinate 8 "
                     b"/BitsPerComponent 8 /Decode [0 595 0 842 0 1] /Filter /FlateDecode %s"
                     % (shading_type, extra))
    return two_pages(b"BT /F1 12 Tf 72 800 Td (Druga strona) Tj ET\n/Sh0 sh\n", b"/Shading << /Sh0 8 0 R >>",
                     [shading])


def mesh_triangles(count):
    """A strip: three vertices, then one more per triangle (flag, x, y, grey)."""
    start = bytes([0, 10, 10, 0, 0, 200, 10, 128, 0, 10, 200, 255])
    return mesh_shading(4, start + bytes([1, 200, 200, 64]) * (count - 1), b"/BitsPerFlag 8 ")


def mesh_lattice(columns, rows):
    """Rows of (x, y, grey) points, columns to a row."""
    data = b"".join(bytes(v for c in range(columns) for v in (c * 255 // columns, r * 255 // rows, c & 0xFF))
                    for r in range(rows))
    return mesh_shading(5, data, b"/VerticesPerRow %d " % columns)


def mesh_patches(count):
    """Coons patches, each with flag 0: twelve points round a square, four colours."""
    points = [(10, 10), (10, 60), (10, 120), (10, 180), (60, 180), (120, 180), (180, 180), (180, 120),
              (180, 60), (180, 10), (120, 10), (60, 10)]
    one = bytes([0]) + bytes(v for p in points for v in p) + bytes([0, 80, 160, 255])
    return mesh_shading(6, one * count, b"/BitsPerFlag 8 ")


# The standard security handler, revision 2 (RC4, 40-bit key), with an empty user
# password: the file opens without a question, and every stream is ciphertext on disk.
PADDING = bytes.fromhex("28bf4e5e4e758a4164004e56fffa01082e2e00b6d0683e802f0ca9fe6453697a")
FILE_ID = bytes(range(16))


def rc4(key, data):
    s = list(range(256))
    j = 0
    for i in range(256):
        j = (j + s[i] + key[i % len(key)]) & 0xFF
        s[i], s[j] = s[j], s[i]
    out = bytearray(len(data))
    i = j = 0
    for n, byte in enumerate(data):
        i = (i + 1) & 0xFF
        j = (j + s[i]) & 0xFF
        s[i], s[j] = s[j], s[i]
        out[n] = byte ^ s[(s[i] + s[j]) & 0xFF]
    return bytes(out)


def encrypted(document):
    """The document of pdf() with its streams encrypted in place (RC4 keeps their lengths,
    so the offsets hold) and the encryption dictionary written into the trailer."""
    import hashlib
    import re
    owner = rc4(hashlib.md5(PADDING).digest()[:5], PADDING)
    permissions = -4
    key = hashlib.md5(PADDING + owner + struct.pack("<i", permissions) + FILE_ID).digest()[:5]
    out = bytearray(document)
    for header in re.finditer(rb"(\d+) (\d+) obj\n<< /Length (\d+) ", document):
        number, generation, length = (int(g) for g in header.groups())
        start = document.index(b">>\nstream\n", header.end()) + len(b">>\nstream\n")
        object_key = hashlib.md5(key + struct.pack("<I", number)[:3] + struct.pack("<I", generation)[:2]).digest()[:10]
        out[start:start + length] = rc4(object_key, document[start:start + length])
    trailer = out.rindex(b"trailer\n<< ") + len(b"trailer\n<< ")
    encrypt = (b"/Encrypt << /Filter /Standard /V 1 /R 2 /Length 40 /O <%s> /U <%s> /P %d >> /ID [<%s> <%s>] "
               % (owner.hex().encode(), rc4(key, PADDING).hex().encode(), permissions, FILE_ID.hex().encode(),
                  FILE_ID.hex().encode()))
    out[trailer:trailer] = encrypt
    return bytes(out)


PATTERN_PAGES = {
    "pattern-cell-0.01.pdf": tiny_pattern_cells,
    "shading-triangles-1000000.pdf": lambda: mesh_triangles(1000000),
    "shading-lattice-1000x1000.pdf": lambda: mesh_lattice(1000, 1000),
    "shading-patches-100000.pdf": lambda: mesh_patches(100000),
    # Measured as the reader reads it: decrypted, then decompressed.
    "shading-triangles-1000000-encrypted.pdf": lambda: encrypted(mesh_triangles(1000000)),
    "jpeg-100-says-30000-encrypted.pdf":
        lambda: encrypted(picture_lying(jpeg_progressive(30000, 30000), b"/DCTDecode")),
    "small-shading-triangles-1000-encrypted.pdf": lambda: encrypted(mesh_triangles(1000)),
}


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    files = {
        "pictures-20-inline.pdf": lambda: pictures_inline(20, 4600, 4600),
        "pictures-60-distinct.pdf": lambda: pictures_distinct(20, 3, 2000, 2000),
        "picture-1000000x1.pdf": lambda: one_picture(1000000, 1),
        "picture-8x1000000.pdf": lambda: one_picture(8, 1000000),
        "text-1000000.pdf": lambda: many_text(1000000),
        "page-tree-loop.pdf": page_tree_loop,
        "count-2147483647.pdf": huge_count,
        **HOSTILE_PAGES,
        **LOADER_FAULTS,
        **PATTERN_PAGES,
    }
    for name, make in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(make())
    if len(sys.argv) == 3 and shutil.which("qpdf"):
        subprocess.run(["qpdf", sys.argv[2], "--overlay", os.path.join(folder, "pictures-20-inline.pdf"),
                        "--to=1", "--", os.path.join(folder, "estimate-with-pictures.pdf")], check=True)


if __name__ == "__main__":
    main()
