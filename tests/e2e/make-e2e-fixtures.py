#!/usr/bin/env python3
"""Writes the printouts of the end-to-end tests (PDF in, exchange XML out).

  make-e2e-fixtures.py DIR

Each NAME.pdf comes with NAME.template, the template index it is read with, followed by
"recognize-columns" when "Rozpoznaj typ kolumny" is pressed after the first fill. The layouts
are those of tools/make-printout-layouts.py and the sample of tools/make-printout.py,
plus printouts that hold chapters, simplified positions, transport, additions and
comments.
"""
import contextlib
import importlib.util
import os
import sys

_tools = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools")


def _load(name, file):
    spec = importlib.util.spec_from_file_location(name, os.path.join(_tools, file))
    mod = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(mod)
    return mod


mp = _load("make_printout", "make-printout.py")
lay = _load("make_printout_layouts", "make-printout-layouts.py")


def line(*cells):
    return list(cells) + [""] * (7 - len(cells))


def chapters():
    """The quantity layout with the estimate row, chapters, a simplified position (its total
    with overheads) and a transport position."""
    edges = [30, 52, 140, 330, 360, 420, 480, 560]
    heads = ["Nr", "Podst.", "Opis", "Jm", "Ilość", "Norma", "Cena"]
    block = [
        ([], [line("", "Kosztorys", "Budowa garażu w Krakowie")]),
        ([], [line("", "Rozdział", "Roboty ziemne i fundamenty")]),
        ([], [line("", "Element", "Wykopy")]),
        ([], [line("1", "KNR 2-01 0101-01", "Wykopy jamiste koparką", "m3", "120,50")]),
        ([], [line("", "", "Robocizna"), line("", "", "Robotnicy gr. II", "r-g", "", "2,5000", "25,00")]),
        ([], [line("", "", "Materiały"), line("", "", "Żwir płukany", "m3", "", "0,2000", "60,00")]),
        ([], [line("2", "kalk. własna", "Wywóz ziemi dowóz na odległość 12 km", "m3", "45,00")]),
        ([], [line("", "", "Razem pozycja (z narzutami)", "", "", "", "18,20")]),
        ([], [line("3", "Koszty jednora sprz", "Transport koparki dowóz na odległość 15 km", "kpl", "1")]),
        ([], [line("", "Rozdział", "Ściany")]),
        ([], [line("", "Element", "Mury")]),
        ([], [line("4", "KNR 2-02 0126-01", "Ściany z bloczków gr. 24 cm", "m2", "88,40")]),
        ([], [line("", "", "Robocizna"), line("", "", "Robotnicy gr. III", "r-g", "", "1,8000", "26,00")]),
    ]
    doc, _ = lay.ruled_printout("Kosztorys ofertowy", edges, heads, block, per_page=12, right={4, 5, 6})
    return doc, 4


def differing_quantities():
    """The quantity layout with a calculation whose result line prints another quantity
    than its position: the road must not pick one without a word."""
    edges = [30, 52, 140, 330, 360, 420, 480, 560]
    heads = ["Nr", "Podst.", "Opis", "Jm", "Ilość", "Norma", "Cena"]
    rows = [
        ([], [line("", "Element", "Fundamenty")]),
        ([], [line("1", "KNR 2-02 0203-01", "Ławy fundamentowe", "m3", "14,688")]),
        ([], [line("", "Wyliczenie ilości robót:")]),
        ([], [line("", "2*7,500")]),
        ([], [line("", "RAZEM:", "", "m3", "15,000")]),
        ([], [line("", "", "Robocizna"), line("", "", "Robotnicy gr. III", "r-g", "", "4,1000", "26,00")]),
    ]
    doc, _ = lay.ruled_printout("Kosztorys", edges, heads, rows, per_page=12, right={4, 5, 6})
    return doc, 4


@contextlib.contextmanager
def words_placed_apart():
    """Every text drawn while it holds is drawn word by word, each word placed where it
    stands, with no blank glyph between them, as producers that position every word draw
    them ("Obmiar = 1 250,50 m3" is five strings)."""
    # The layouts draw through a copy of make-printout.py of their own.
    page = lay.mp.Page
    plain = page.text

    def apart(self, x, top, data, font="F1", size=10, render=None, extra=b""):
        if isinstance(data, str):
            data = mp.cp(data)
        at = 0
        for word in data.split(b" "):
            if word:
                plain(self, x + at * 0.6 * size, top, word, font, size, render, extra)
            at += len(word) + 1

    page.text = apart
    try:
        yield
    finally:
        page.text = plain


def drawn_apart(layout):
    """A printout of tools/make-printout-layouts.py with its words placed apart, read as
    its corpus estimate says (tests/e2e/corpus)."""
    with words_placed_apart():
        doc, _, template = getattr(lay, layout)()
    return doc, template


def table_bottom(page):
    """The top coordinate where the page's vertical rules end (the table's bottom)."""
    lowest = None
    for op in page.ops:
        words = op.split()
        if len(words) == 13 and words[7] == b"m" and words[10] == b"l" and words[5] == words[8]:
            y = min(float(words[6]), float(words[9]))
            lowest = y if lowest is None else min(lowest, y)
    return page.height - lowest


def crop_box_hidden_row():
    """The Winbud estimate on pages cut to a crop box just under the table, whose vertical
    rules run on across the cut into a ruled row that prints a position no viewer shows.
    What crosses the cut (the rules; at the top the page's title) is read; what lies
    wholly outside it is not."""
    doc, _, template = lay.winbud_estimate_full()
    edges = [30, 52, 130, 300, 340, 400, 450, 510, 560]
    for p in doc.pages:
        top = table_bottom(p)
        p.crop = [0, p.height - (top + 6), p.width, p.height - 37]
        for x in edges:
            p.line(x, top, x, top + 36, width=0.5)
        p.text(edges[0] + 2, top + 18, "9", size=7)
        p.text(edges[1] + 2, top + 18, "KNR 9-99 9999-99", size=7)
        p.text(edges[2] + 2, top + 18, "Pozycja ukryta", size=7)
        p.text(edges[3] + 2, top + 18, "m3", size=7)
        p.text(edges[2] + 2, top + 27, "Obmiar = 5,00 m3", size=7)
        p.rect_fill(edges[0], top + 33, edges[-1] - edges[0], 0.5)
    return doc, template


def typography():
    """The Norma estimate of "resources" (template 9, the columns recognised) with what its
    descriptions print besides letters: typographic quotes, dashes, the plus-minus sign and
    others that ISO-8859-2 lacks; a resource whose description holds its norm calculation
    with a price in thousands ("* 3 950,00"); and the position's total with overheads
    after a detailed position's resources."""
    edges = [30, 52, 130, 300, 340, 400, 490, 560]
    heads = ["Lp.", "Podstawa", "Opis", "j.m.", "Norma", "Cena / Wart. jedn.", "Wartość"]

    def row(*cells):
        return list(cells) + [""] * (7 - len(cells))

    block = [
        ([], [row("", "", "Roboty ziemne – wykopy i zasypki")]),
        ([], [row("1", "KNR 2-01 0230-02", "Zasypanie „gruntem” ±5 cm", "m3"),
              row("", "", "warstwami — co 20 cm… (Š/Ž © µ € ‰)"),
              row("", "", "obmiar = 1 250,50 m3")]),
        ([], [row("", "", "-- R --")]),
        ([], [row("", "", "Robotnicy gr. II", "r-g", "0,2500", "25,00", "7 815,63")]),
        ([], [row("", "", "-- M --")]),
        ([], [row("", "", "Cement 0,350 t/m3 * 3 950,00", "t", "0,3500", "3 950,00", "1 728 816,25")]),
        ([], [row("", "", "Razem pozycja (z narzutami)", "", "", "1 450,00", "1 813 225,00")]),
        ([], [row("2", "KNR 2-02 0203-01", "Ławy fundamentowe „B”", "m3"),
              row("", "", "obmiar = 12,80 m3")]),
        ([], [row("", "", "-- R --")]),
        ([], [row("", "", "Robotnicy gr. III", "r-g", "4,1000", "26,00", "1 364,48")]),
    ]
    doc, _ = lay.ruled_printout("Kosztorys ofertowy", edges, heads, block, per_page=12, right={4, 5, 6})
    return doc, "9 recognize-columns"


def total_after_resources():
    """The MORVENA11 estimate layout (template 4) where a detailed position's resources end
    with the position's total with overheads, and a simplified position priced by its own
    total; the descriptions with typographic quotes and dashes."""
    edges = [30, 52, 140, 330, 360, 420, 480, 560]
    heads = ["Nr", "Podst.", "Opis", "Jm", "Ilość", "Norma", "Cena"]
    block = [
        ([], [line("", "Element", "Roboty ziemne – wykopy")]),
        ([], [line("1", "KNR 2-01 0101-01", "Wykopy „jamiste” koparką", "m3", "120,50")]),
        ([], [line("", "", "Robocizna"), line("", "", "Robotnicy gr. II", "r-g", "", "0,0250", "25,00")]),
        ([], [line("", "", "Materiały"), line("", "", "Woda", "m3", "", "0,0120", "8,50")]),
        ([], [line("", "", "Razem pozycja (z narzutami)", "", "", "", "1 212,40")]),
        ([], [line("2", "kalk. własna", "Wywóz ziemi — 5 km", "m3", "120,50")]),
        ([], [line("", "", "Razem pozycja (z narzutami)", "", "", "", "18,20")]),
    ]
    doc, _ = lay.ruled_printout("Kosztorys", edges, heads, block, per_page=12, right={4, 5, 6})
    return doc, 4


LAYOUTS = {
    "flat-sample": lambda: (mp.estimate_pages(mp.Doc(title=mp.cp("Kosztorys - budowa garażu")),
                                              mp.SAMPLE_POSITIONS), 12),
    # The sample ruled horizontally only, with a page footer under the table of every page:
    # read with column markers, it must give the estimate of the sample.
    "footer-no-vertical-rules": lambda: (mp.estimate_pages(mp.Doc(title=mp.cp("Kosztorys - budowa garażu")),
                                                           mp.SAMPLE_POSITIONS, per_page=4, vertical_rules=False,
                                                           footer="Kosztorys sporządzono programem Norma PRO"), 12),
    "groups-bill": lambda: _pick("norma_bill"),
    # The price column is headed with the keyword of its type, so that pressing "Rozpoznaj
    # typ kolumny" types it: template 9 names no price column of its own.
    "resources": lambda: (_pick("norma_estimate", price_head="Cena / Wart. jedn.",
                                edges=(30, 52, 130, 300, 340, 400, 490, 560))[0], "9 recognize-columns"),
    "resources-quantities": lambda: _pick("morvena11_estimate"),
    "comments-bill": lambda: _pick("morvena11_tagged"),
    "chapters": chapters,
    "differing-quantities": differing_quantities,
    # Whole estimates of tests/recognition/fixtures/printouts drawn otherwise: each must
    # give the estimate of tests/e2e/corpus/NAME.estimate.
    "winbud-estimate-full-words-apart": lambda: drawn_apart("winbud_estimate_full"),
    "morvena-estimate-full-words-apart": lambda: drawn_apart("morvena_estimate_full"),
    "norma-estimate-full-words-apart": lambda: (drawn_apart("norma_estimate_full")[0], "9 recognize-columns"),
    "winbud-estimate-full-crop-box": crop_box_hidden_row,
    "typography": typography,
    "total-after-resources": total_after_resources,
}


def _pick(name, **kw):
    doc, _, template = getattr(lay, name)(**kw)
    return doc, template


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for name, make in LAYOUTS.items():
        doc, template = make()
        doc.write(os.path.join(argv[1], name + ".pdf"))
        with open(os.path.join(argv[1], name + ".template"), "w") as f:
            f.write("%s\n" % template)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
