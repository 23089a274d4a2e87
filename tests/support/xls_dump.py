#!/usr/bin/python3
"""Reads an Excel 97-2003 file the way an outside reader does (olefile, xlrd with the
formatting) and prints what the tests look at, one "key<TAB>value" line each:

  log            what xlrd had to say (absent when it said nothing worth noting)
  ole            the file's streams
  sheet          rows columns
  cell:R:C       type value                      (R, C from 0; CR, LF as \\r, \\n)
  xf:R:C         h=.. v=.. wrap=.. fmt=..
  font:R:C       name height weight italic strike rrggbb
  fill:R:C       pattern rrggbb
  border:R:C     left right top bottom           (style/colour index each)
  colpx:C        width in pixels (the '0' of Arial 10 is 7 px wide)
  rowpx:R        height in pixels, or "hidden"
  merge:N        r1 r2 c1 c2                     (last row and column included)
  palette:I      rrggbb

With --summary only log, ole, sheet and the first and last cells are printed.
Exits with 2 when a module is missing, 3 when a reader refuses the file.
"""
import io
import sys

try:
    import olefile
    import xlrd
except ImportError as e:
    print("xls_dump: %s (install python3-xlrd and python3-olefile)" % e, file=sys.stderr)
    sys.exit(2)

TYPES = {xlrd.XL_CELL_EMPTY: "empty", xlrd.XL_CELL_TEXT: "text", xlrd.XL_CELL_NUMBER: "number",
         xlrd.XL_CELL_BLANK: "blank"}
H = {0: "general", 1: "left", 2: "center", 3: "right"}
V = {0: "top", 1: "center", 2: "bottom"}


def rgb(book, index):
    c = book.colour_map.get(index)
    return "%02x%02x%02x" % c if c else "none"


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    summary = "--summary" in sys.argv
    path = args[0]
    out = []
    try:
        ole = olefile.OleFileIO(path, raise_defects=olefile.DEFECT_INCORRECT)
        streams = ["/".join(s) for s in ole.listdir()]
        out.append(("ole", " ".join("%s:%d" % (s, ole.get_size(s)) for s in streams)))
        ole.close()
        log = io.StringIO()
        book = xlrd.open_workbook(path, formatting_info=True, logfile=log, verbosity=1)
    except Exception as e:  # the file is refused
        print("xls_dump: %s: %s" % (type(e).__name__, e), file=sys.stderr)
        sys.exit(3)
    # At verbosity 1 xlrd always names the code page and lists the colours the fonts
    # use; anything else it says is a remark on the file.
    lines = log.getvalue().split("\n")
    kept, skip = [], 0
    for line in lines:
        if skip:
            skip -= 1
        elif line.startswith("Colour indexes used:"):
            skip = 1
        elif line.strip() and not line.startswith("CODEPAGE: codepage 1200 "):
            kept.append(line)
    text = "\n".join(kept).strip()
    if text:
        out.append(("log", text.replace("\n", " | ")))
    sh = book.sheet_by_index(0)
    out.append(("sheet", "%d %d" % (sh.nrows, sh.ncols)))

    def cell(r, c):
        v = sh.cell(r, c)
        value = repr(v.value) if v.ctype == xlrd.XL_CELL_NUMBER else v.value.replace("\r", "\\r").replace("\n", "\\n")
        out.append(("cell:%d:%d" % (r, c), "%s %s" % (TYPES.get(v.ctype, v.ctype), value)))
        return v

    if summary:
        if sh.nrows and sh.ncols:
            cell(0, 0)
            cell(sh.nrows - 1, sh.ncols - 1)
    else:
        for r in range(sh.nrows):
            for c in range(sh.row_len(r)):
                v = cell(r, c)
                xf = book.xf_list[v.xf_index]
                a = xf.alignment
                key = "%d:%d" % (r, c)
                fmt = book.format_map[xf.format_key].format_str if xf.format_key in book.format_map else "?"
                out.append(("xf:" + key, "h=%s v=%s wrap=%d fmt=%s" % (H.get(a.hor_align, a.hor_align),
                            V.get(a.vert_align, a.vert_align), a.text_wrapped, fmt)))
                f = book.font_list[xf.font_index]
                out.append(("font:" + key, "%s %d %d %d %d %s" % (f.name, f.height, f.weight, f.italic,
                            f.struck_out, rgb(book, f.colour_index))))
                bg = xf.background
                out.append(("fill:" + key, "%d %s" % (bg.fill_pattern, rgb(book, bg.pattern_colour_index))))
                b = xf.border
                out.append(("border:" + key, "%d/%d %d/%d %d/%d %d/%d" % (
                    b.left_line_style, b.left_colour_index, b.right_line_style, b.right_colour_index,
                    b.top_line_style, b.top_colour_index, b.bottom_line_style, b.bottom_colour_index)))
        for c, info in sorted(sh.colinfo_map.items()):
            out.append(("colpx:%d" % c, "%d" % round(info.width * 7 / 256)))
        for r, info in sorted(sh.rowinfo_map.items()):
            out.append(("rowpx:%d" % r, "hidden" if info.hidden else "%d" % round(info.height / 15)))
        for i, (r1, r2, c1, c2) in enumerate(sorted(sh.merged_cells)):
            out.append(("merge:%d" % i, "%d %d %d %d" % (r1, r2 - 1, c1, c2 - 1)))
        for i in range(8, 64):
            out.append(("palette:%d" % i, rgb(book, i)))
    for k, v in out:
        print("%s\t%s" % (k, v))


main()
