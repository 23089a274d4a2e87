#!/usr/bin/env python3
"""Writes printouts in the layouts the built-in templates read, each with the row kinds
the recognition must give it, for the recognition tests.

  make-printout-layouts.py DIR [VESSARO_BATCH]
  make-printout-layouts.py sample FILE    the sample bill of quantities that `make run` opens


For every layout NAME it writes DIR/NAME.pdf and DIR/NAME.kinds (the expected kind code
of every recognised row, one per line, "-" for an untyped row; the first line names the
template: "template ID"). With the path of vessaro-batch it also writes DIR/NAME.xml,
the text-layout XML of the PDF, which the tests read.

A printout is a ruled table with a header row on every page and a page header above it;
each ruled row holds one or more text lines. The drawing helpers are those of
make-printout.py.
"""
import importlib.util
import os
import subprocess
import sys

_here = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("make_printout", os.path.join(_here, "make-printout.py"))
mp = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(mp)


class Plain_Drawing:
    """How ruled_printout draws a table: every text one string at its place, the
    horizontal rules thin filled boxes, the vertical rules stroked lines. The drawings of
    make-printout-drawings.py draw the same table in other ways, as PDF producers do."""

    def page(self, doc, n):
        return doc.page()

    def text(self, p, x, top, text, font="F1", size=10):
        p.text(x, top, text, font=font, size=size)

    def header_background(self, p, edges, top, height):
        pass

    def row_background(self, p, edges, top, height, index):
        pass

    def hrule(self, p, x, top, width, edge=False):
        """edge: the rule is the table's top, its header's bottom or its last rule."""
        p.rect_fill(x, top, width, 0.5)

    def vrule(self, p, x, top, bottom, edge=False):
        p.line(x, top, x, bottom, width=0.5)

    def rule_below(self, lines, next_lines):
        """Whether a rule closes a ruled row of these lines; next_lines is None for the
        last row of the page."""
        return True

    def finish_page(self, p, edges, top, bottom, right):
        pass


PLAIN = Plain_Drawing()


def ruled_printout(title, edges, heads, rows, per_page=14, right=(), drawing=PLAIN):
    """rows: list of (kinds, lines); lines are lists of cell texts by column, kinds the
    expected codes of the recognised rows this ruled row gives (may be empty)."""
    doc = mp.Doc(title=mp.cp(title))
    kinds = []
    pages = [rows[i:i + per_page] for i in range(0, len(rows), per_page)] or [[]]
    d = drawing
    width = edges[-1] - edges[0]
    for n, chunk in enumerate(pages, 1):
        p = d.page(doc, n)
        d.text(p, 40, 40, title, font="F2", size=11)
        d.text(p, 480, 40, "Strona %d" % n, size=8)
        top = 70
        d.header_background(p, edges, top, 18)
        for i, h in enumerate(heads):
            d.text(p, edges[i] + 2, top + 12, h, font="F2", size=7)
        t = top + 18
        d.hrule(p, edges[0], top, width, edge=True)
        d.hrule(p, edges[0], t, width, edge=True)
        for index, (row_kinds, lines) in enumerate(chunk):
            kinds.extend(row_kinds)
            d.row_background(p, edges, t, 6 + 9 * len(lines), index)
            for k, line in enumerate(lines):
                for c, text in enumerate(line):
                    if not text:
                        continue
                    if c in right:
                        x = edges[c + 1] - 2 - len(mp.cp(text)) * 4.2
                    else:
                        x = edges[c] + 2
                    d.text(p, x, t + 10 + 9 * k, text, size=7)
            t += 6 + 9 * len(lines)
            last = index == len(chunk) - 1
            if d.rule_below(lines, None if last else chunk[index + 1][1]):
                d.hrule(p, edges[0], t, width, edge=last)
        for i, x in enumerate(edges):
            d.vrule(p, x, top, t, edge=i in (0, len(edges) - 1))
        d.finish_page(p, edges, top, t, right)
    return doc, kinds


# --- Norma bill of quantities: Lp., Podstawa, Opis, j.m., Poszcz., Razem ----------------------
def norma_bill(drawing=PLAIN):
    edges = [30, 62, 135, 370, 400, 460, 560]
    heads = ["Lp.", "Podstawa", "Opis", "j.m.", "Poszcz.", "Razem"]
    # Element headings carry their number in the Lp. column as Norma prints them; a
    # heading without one would join the position above it ("Dołącz do wiersza nr").
    rows = [
        (["E"], [["1", "", "Roboty ziemne", "", "", ""]]),
        (["P"], [["1 d.1", "KNR 2-01 0101-01", "Wykopy jamiste koparką", "m3", "", "120,50"],
                 ["", "", "podsiębierną z odkładem", "", "", ""],
                 ["", "", "10*12,05", "", "120,50", ""]]),
        (["P"], [["2 d.1", "KNR 2-01 0218-02", "Zasypanie wykopów", "m3", "", "45,00"]]),
        (["G"], [["2", "", "Stan surowy", "", "", ""]]),
        (["E"], [["2.1", "", "Fundamenty", "", "", ""]]),
        (["P"], [["3 d.2.1", "KNR 2-02 0203-01", "Ławy fundamentowe żelbetowe", "m3", "", "12,80"],
                 ["", "", "2*6,40", "", "12,80", ""]]),
        (["P"], [["4 d.2.1", "KNR 2-02 0290-02", "Przygotowanie i montaż zbrojenia", "t", "", "1,150"]]),
        (["P"], [["5 d.2.1", "KNNR 2 1505-03", "Izolacja pozioma ław papą", "m2", "", "36,00"],
                 ["", "", "na lepiku asfaltowym", "", "", ""]]),
    ] * 3
    doc, kinds = ruled_printout("Przedmiar robót", edges, heads, rows, per_page=8, right={4, 5}, drawing=drawing)
    return doc, kinds, 6


# --- Norma estimate with resources: Lp., Podstawa, Opis, j.m., Norma, Cena, Wartość --------
def norma_estimate(price_head="Cena", edges=(30, 52, 130, 330, 370, 430, 490, 560)):
    """price_head and edges let a variant name its price column by the keyword that types it."""
    edges = list(edges)
    heads = ["Lp.", "Podstawa", "Opis", "j.m.", "Norma", price_head, "Wartość"]

    def position(nr, basis, lines, unit, quantity):
        first = [nr, basis, lines[0], unit, "", "", ""]
        rest = [["", "", line, "", "", "", ""] for line in lines[1:]]
        rest.append(["", "", "obmiar = %s %s" % (quantity, unit), "", "", "", ""])
        return (["P"], [first] + rest)

    def resource(kind, name, unit, norm, price, value):
        return ([kind], [["", "", name, unit, norm, price, value]])

    def skipped(text, value=""):
        return ([], [["", "", text, "", "", "", value]])

    block = [
        (["E"], [["", "", "Roboty ziemne", "", "", "", ""]]),
        position("1", "KNR 2-01 0101-01", ["Wykopy jamiste koparką", "z odkładem urobku"], "m3", "120,50"),
        skipped("-- R --"),
        resource("NR", "Robotnicy gr. II", "r-g", "2,5000", "25,00", "7 531,25"),
        skipped("-- M --"),
        resource("NM", "Cement portlandzki", "kg", "12,0000", "0,50", "723,00"),
        resource("NMM", "Materiały pomocnicze", "%", "2,0000", "", "14,46"),
        skipped("-- S --"),
        resource("NS", "Koparka 0,25 m3", "m-g", "0,2500", "180,00", "5 422,50"),
        skipped("Razem koszty bezpośrednie:", "13 691,21"),
        skipped("Cena jednostkowa", "113,62"),
        position("2", "KNR 2-02 0203-01", ["Ławy fundamentowe"], "m3", "12,80"),
        skipped("-- R --"),
        resource("NR", "Robotnicy gr. III", "r-g", "4,1000", "26,00", "1 364,48"),
        skipped("-- M --"),
        resource("NM", "Beton C20/25", "m3", "1,0200", "310,00", "4 047,36"),
        skipped("Razem z narzutami:", "6 800,00"),
    ]
    doc, kinds = ruled_printout("Kosztorys ofertowy", edges, heads, block * 2, per_page=12, right={4, 5, 6})
    return doc, kinds, 9


# --- The standard printout of the sample ------------------------------------------------------
def standard(drawing=PLAIN):
    edges = [40, 70, 160, 330, 370, 430, 490, 555]
    heads = ["Lp.", "Podstawa", "Opis", "j.m.", "Ilość", "Cena", "Wartość"]
    rows = []
    for pos in mp.SAMPLE_POSITIONS * 2:
        if pos[0] == "chapter":
            rows.append((["E"], [[pos[1], "", pos[2], "", "", "", ""]]))
            continue
        _, lp, basis, desc, unit, qty, price, value = pos
        lines = [[lp, basis, desc[0], unit, qty, price, value]] + [["", "", d, "", "", "", ""] for d in desc[1:]]
        rows.append((["P"], lines))
    doc, kinds = ruled_printout("Kosztorys - budowa garażu", edges, heads, rows, per_page=6, right={4, 5, 6},
                                drawing=drawing)
    return doc, kinds, 19


# --- Seko: the plain route gives rows and no kinds --------------------------------------------
def seko():
    doc, kinds, _ = standard()
    return doc, ["-"] * len(kinds), 20


# --- Rodos estimate: Lp., Opis (with the basis), j.m., Norma, Ilość, Cena, Wartość ------------
def rodos_estimate(drawing=PLAIN):
    edges = [30, 52, 250, 290, 350, 410, 470, 560]
    heads = ["Lp.", "Opis", "j.m.", "Norma", "Ilość", "Cena", "Wartość"]

    def line(*cells):
        return list(cells) + [""] * (7 - len(cells))

    # Rodos prints the quantity and unit of a position as a line of the description.
    block = [
        (["P"], [line("1", "KNR 2-01 0101-01 Wykopy jamiste"), line("", "koparką z odkładem"),
                 line("", "120,50 m3")]),
        ([], [line("", "Robocizna")]),
        (["NR"], [line("", "Robotnicy gr. II", "r-g", "2,5000", "301,25", "25,00", "7 531,25")]),
        ([], [line("", "Materiały")]),
        (["NM"], [line("", "Cement portlandzki", "kg", "12,0000", "1 446,00", "0,50", "723,00")]),
        ([], [line("", "Sprzęt")]),
        (["NS"], [line("", "Koparka jednonaczyniowa", "m-g", "0,2500", "30,13", "180,00", "5 422,50"),
                  line("", "gąsienicowa 0,25 m3")]),
        ([], [line("", "Razem pozycja", "", "", "", "", "13 676,75")]),
        (["P"], [line("2", "KNR 2-02 0203-01 Ławy fundamentowe"), line("", "12,80 m3")]),
        ([], [line("", "Robocizna")]),
        (["NR"], [line("", "Robotnicy gr. III", "r-g", "4,1000", "52,48", "26,00", "1 364,48")]),
        ([], [line("", "Razem pozycja", "", "", "", "", "1 364,48")]),
    ]
    doc, kinds = ruled_printout("Kosztorys", edges, heads, block * 2, per_page=12, right={3, 4, 5, 6}, drawing=drawing)
    return doc, kinds, 13


# --- Winbud estimate: Lp., Podstawa, Opis, j.m., Norma, M, Cena, with the column numbers ------
def winbud_estimate():
    edges = [30, 52, 130, 300, 340, 400, 450, 510, 560]
    heads = ["Lp.", "Podstawa", "Opis", "j.m.", "Norma", "M", "Cena", "Wartość"]

    def line(*cells):
        return list(cells) + [""] * (8 - len(cells))

    block = [
        ([], [line("1", "2", "3", "4", "5", "6", "7", "8")]),
        (["P"], [line("1", "KNR 2-01 0101-01", "Wykopy jamiste koparką", "m3"),
                 line("", "", "Obmiar = 120,50 m3")]),
        ([], [line("", "", "Robocizna")]),
        (["NR"], [line("", "", "Robotnicy gr. II", "r-g", "2,5000", "1,10", "25,00", "7 531,25")]),
        ([], [line("", "", "Materiały")]),
        (["NM"], [line("", "", "Cement portlandzki", "kg", "12,0000", "", "0,50", "723,00")]),
        ([], [line("", "", "Sprzęt")]),
        (["NS"], [line("", "", "Koparka 0,25 m3", "m-g", "0,2500", "1,05", "180,00", "5 422,50")]),
        ([], [line("", "", "Razem pozycja:", "", "", "", "", "13 676,75")]),
    ]
    doc, kinds = ruled_printout("Kosztorys ofertowy", edges, heads, block * 2, per_page=9, right={4, 5, 6, 7})
    return doc, kinds, 16


# --- MORVENA11 estimate: the quantity layout, roles from the header words ---------------------
def morvena11_estimate():
    edges = [30, 52, 140, 330, 360, 420, 480, 560]
    heads = ["Nr", "Podst.", "Opis", "Jm", "Ilość", "Norma", "Cena"]

    def line(*cells):
        return list(cells) + [""] * (7 - len(cells))

    block = [
        (["E"], [line("", "Element", "Roboty ziemne")]),
        (["P"], [line("1", "KNR 2-01 0101-01", "Wykopy jamiste koparką", "m3", "120,50")]),
        ([], [line("", "Wyliczenie ilości robót:")]),
        ([], [line("", "2*60,25")]),
        ([], [line("", "RAZEM:", "", "", "120,50")]),
        (["NR"], [line("", "", "Robocizna"), line("", "", "Robotnicy gr. II", "r-g", "", "2,5000", "25,00")]),
        (["NM", "NM"], [line("", "", "Materiały"), line("", "", "Cement", "kg", "", "12,0000", "0,50"),
                        line("", "", "Piasek", "m3", "", "0,2000", "60,00")]),
        (["NS"], [line("", "", "Sprzęt"), line("", "", "Koparka", "m-g", "", "0,2500", "180,00")]),
        (["P"], [line("2", "KNR 2-01 0218-02", "Zasypanie wykopów", "m3", "45,00")]),
    ]
    doc, kinds = ruled_printout("Kosztorys", edges, heads, block * 2, per_page=9, right={4, 5, 6})
    return doc, kinds, 4


# --- MORVENA11 bill with its layout tag: the tag names the columns ----------------------------
def morvena11_tagged(drawing=PLAIN):
    edges = [30, 130, 200, 330, 400, 430, 470, 560]
    heads = ["Nr <!--TAG:PODST--!>", "Podstawa", "Opis", "Notatka", "", "Jm", "Ilość"]

    def line(*cells):
        return list(cells) + [""] * (7 - len(cells))

    comment = "Uwaga: roboty prowadzić zgodnie z projektem i specyfikacją nr 01/2026"  # ends before Jm
    heading = "Wyliczenie ilości robót: wg rysunku K-01 i pomiaru"            # ends in Notatka
    assert 64 <= len(comment) <= 70 and 48 <= len(heading) <= 63
    block = [
        (["E"], [line("", "Element", "Roboty ziemne")]),
        (["P"], [line("1", "KNR 2-01 0101-01", "Wykopy jamiste", "", "", "m3", "120,50")]),
        ([], [line("", heading)]),
        ([], [line("", "2*60,25")]),
        ([], [line("", "", "", "", "", "m3", "120,50")]),
        (["K"], [line("", comment)]),
        (["P"], [line("2", "KNR 2-01 0218-02", "Zasypanie wykopów", "", "", "m3", "45,00")]),
    ]
    doc, kinds = ruled_printout("Przedmiar robót", edges, heads, block * 2, per_page=7, right={6}, drawing=drawing)
    return doc, kinds, 1


# --- MORVENA bill: number, basis and codes inside the description; Ilość, Krotność, Jm -------
def morvena_bill(drawing=PLAIN):
    edges = [30, 330, 400, 450, 500]
    heads = ["Opis", "Ilość", "Krotność", "Jm"]

    def line(*cells):
        return list(cells) + [""] * (4 - len(cells))

    block = [
        # Headings carry their number, or they would join the position above them.
        (["E"], [line("1 Roboty ziemne")]),
        (["P"], [line("1 KNR 2-01 0101-01 Wykopy jamiste koparką", "120,50", "", "m3"),
                 line("z odkładem urobku Nr ST: B-01.02"),
                 line("Kody CPV: 45111200-0"),
                 line("2*60,25 = 120,50")]),
        (["P"], [line("2 KNNR 1 0218-02 Zasypanie wykopów", "45,00", "2", "m3")]),
        (["E"], [line("2 Fundamenty")]),
        (["P"], [line("3 KNR 2-02 0203-01 Ławy fundamentowe", "12,80", "", "m3")]),
    ]
    doc, kinds = ruled_printout("Przedmiar", edges, heads, block * 3, per_page=10, right={1, 2}, drawing=drawing)
    return doc, kinds, 0


# --- MORVENA estimate: number and basis in the description, resources on rows of their own ---
def morvena_estimate():
    edges = [30, 300, 330, 390, 450, 500, 560]
    heads = ["Opis", "Jm", "Norma", "Ilość", "Cena", "Wartość"]

    def line(*cells):
        return list(cells) + [""] * (6 - len(cells))

    block = [
        (["E"], [line("1 Roboty ziemne")]),
        (["P"], [line("1 KNR 2-01 0101-01 Wykopy jamiste koparką", "m3", "", "120,50"),
                 line("z odkładem urobku")]),
        (["NR"], [line("Robotnicy gr. II", "r-g", "2,5000", "301,25", "25,00", "7 531,25")]),
        (["NM"], [line("Cement portlandzki", "kg", "12,0000", "1 446,00", "0,50", "723,00")]),
        (["NS"], [line("Koparka 0,25 m3", "m-g", "0,2500", "30,13", "180,00", "5 422,50")]),
        ([], [line("Razem robocizna:", "", "", "", "", "7 531,25")]),
        ([], [line("Wartość pozycji:", "", "", "", "", "13 676,75")]),
        (["P"], [line("2 KNR 2-02 0203-01 Ławy fundamentowe", "m3", "", "12,80")]),
        (["NR"], [line("Robotnicy gr. III", "r-g", "4,1000", "52,48", "26,00", "1 364,48")]),
    ]
    doc, kinds = ruled_printout("Kosztorys", edges, heads, block * 2, per_page=9, right={2, 3, 4, 5})
    return doc, kinds, 3


# --- Printouts as their programs print whole estimates ------------------------------------
# Each holds what real printouts of its family print and the layouts above leave out:
# resource headings, overhead and profit lines, the position's total, measured quantities
# of four digits with a thousands separator, a calculation with its result and a position
# broken over a page. tests/e2e/corpus/NAME.estimate is the estimate read off each by hand.

def joined(*parts):
    """One ruled row of several printed rows, as these programs rule a whole position with
    its resources and totals: (kinds, lines) pairs become one."""
    kinds, lines = [], []
    for k, l in parts:
        kinds += k
        lines += l
    return (kinds, lines)


def norma_estimate_full(totals=False, drawing=PLAIN):
    """Norma PRO kosztorys: the quantity as "obmiar =" under the description, resources
    under their headings, then the position's totals, overheads and profit. With totals
    the resources print their quantities for the whole position ("Nakład") in place of
    their norms, as Norma PRO kosztorys 2 does."""
    edges = [30, 52, 130, 300, 340, 400, 480, 560]
    heads = ["Lp.", "Podstawa", "Opis", "j.m.", "Nakład" if totals else "Norma", "Cena / Wart. jedn.", "Wartość"]

    def norm(per_unit, whole):
        return whole if totals else per_unit

    def line(*cells):
        return list(cells) + [""] * (7 - len(cells))

    def total(text, price="", value=""):
        return ([], [line("", "", text, "", "", price, value)])

    rows = [
        (["E"], [line("", "", "Roboty ziemne")]),
        joined((["P"], [line("1", "KNR 2-01 0101-01", "Wykopy jamiste koparką", "m3"),
                        line("", "", "z odkładem urobku"),
                        line("", "", "obmiar = 1 250,50 m3")]),
               total("-- R --"),
               (["NR"], [line("", "", "Robotnicy gr. II", "r-g", norm("0,0250", "31,26"), "25,00", "781,56")]),
               total("-- M --"),
               (["NM"], [line("", "", "Woda", "m3", norm("0,0120", "15,01"), "8,50", "127,55")]),
               total("-- S --"),
               (["NS"], [line("", "", "Koparka 0,25 m3", "m-g", norm("0,0250", "31,26"), "180,00", "5 627,25")]),
               total("Razem koszty bezpośrednie:", "", "6 536,36"),
               total("Koszty pośrednie [Kp] 70% od (R+S)", "364,97", "1 854,52"),
               total("Zysk [Z] 12% od (R+S+Kp)", "", "106,30"),
               total("Razem z narzutami:", "", "8 497,18"),
               total("Cena jednostkowa", "", "6,79")),
        joined((["P"], [line("2", "KNR 2-02 0203-01", "Ławy fundamentowe żelbetowe", "m3"),
                        line("", "", "obmiar = 2*6,40 = 12,80 m3")]),
               total("-- R --"),
               (["NR"], [line("", "", "Robotnicy gr. III", "r-g", norm("4,1000", "52,48"), "26,00", "1 364,48")]),
               total("-- M --")),
        # The page ends inside the position: its materials and totals stand on the next.
        joined((["NM"], [line("", "", "Beton C20/25", "m3", norm("1,0200", "13,06"), "310,00", "4 047,36")]),
               (["NMM"], [line("", "", "Materiały pomocnicze", "%", "1,5000", "", "60,71")]),
               total("Razem koszty bezpośrednie:", "", "5 472,55"),
               total("Koszty pośrednie [Kp] 70% od (R+S)", "955,14", "955,14"),
               total("Zysk [Z] 12% od (R+S+Kp)", "", "278,33"),
               total("Razem z narzutami:", "", "6 706,02"),
               total("Cena jednostkowa", "", "523,91")),
        (["E"], [line("", "", "Roboty wykończeniowe")]),
        joined((["P"], [line("3", "KNR 2-12 1105-01", "Tynki wewnętrzne", "m2"),
                        line("", "", "obmiar = 12 345,00 m2")]),
               total("-- R --"),
               (["NR"], [line("", "", "Tynkarze", "r-g", norm("0,3500", "4 320,75"), "30,00", "129 622,50")]),
               total("Razem z narzutami:", "", "129 622,50"),
               total("Cena jednostkowa", "", "10,50")),
    ]
    doc, kinds = ruled_printout("Kosztorys ofertowy", edges, heads, rows, per_page=3, right={4, 5, 6}, drawing=drawing)
    return doc, kinds, 10 if totals else 9


def morvena_estimate_full(drawing=PLAIN):
    """MORVENA kosztorys: number and basis in the description, the quantity in its column,
    resources on rows of their own, overheads, profit and the position's total."""
    edges = [30, 300, 330, 390, 450, 500, 560]
    heads = ["Opis", "Jm", "Norma", "Ilość", "Cena", "Wartość"]

    def line(*cells):
        return list(cells) + [""] * (6 - len(cells))

    def total(text, *cells):
        return ([], [line(text, *cells)])

    rows = [
        (["E"], [line("1 Roboty ziemne")]),
        (["P"], [line("1 KNR 2-01 0101-01 Wykopy jamiste koparką", "m3", "", "1 250,50"),
                 line("z odkładem urobku")]),
        (["NR"], [line("Robotnicy gr. II", "r-g", "0,0250", "31,26", "25,00", "781,56")]),
        (["NM"], [line("Woda", "m3", "0,0120", "15,01", "8,50", "127,55")]),
        (["NS"], [line("Koparka 0,25 m3", "m-g", "0,0250", "31,26", "180,00", "5 627,25")]),
        total("Koszty pośrednie [Kp] 70% od (R+S)", "", "", "", "364,97", "1 854,52"),
        total("Zysk [Z] 12% od (R+S+Kp)", "", "", "", "", "106,30"),
        total("Razem pozycja (z narzutami)", "", "", "", "", "8 497,18"),
        (["P"], [line("2 KNR 2-02 0203-01 Ławy fundamentowe", "m3", "", "12,80")]),
        (["NR"], [line("Robotnicy gr. III", "r-g", "4,1000", "52,48", "26,00", "1 364,48")]),
        # The page ends inside the position.
        (["NM"], [line("Beton C20/25", "m3", "1,0200", "13,06", "310,00", "4 047,36")]),
        total("Koszty pośrednie [Kp] 70% od (R+S)", "", "", "", "", "955,14"),
        total("Zysk [Z] 12% od (R+S+Kp)", "", "", "", "", "278,33"),
        total("Razem pozycja (z narzutami)", "", "", "", "", "6 706,02"),
        (["E"], [line("2 Roboty wykończeniowe")]),
        (["P"], [line("3 KNR 2-12 1105-01 Tynki wewnętrzne", "m2", "", "12 345,00")]),
        (["NR"], [line("Tynkarze", "r-g", "0,3500", "4 320,75", "30,00", "129 622,50")]),
        total("Razem pozycja (z narzutami)", "", "", "", "", "129 622,50"),
    ]
    doc, kinds = ruled_printout("Kosztorys", edges, heads, rows, per_page=11, right={2, 3, 4, 5}, drawing=drawing)
    return doc, kinds, 3


def winbud_estimate_full(drawing=PLAIN):
    """Winbud kosztorys: the column numbers under the header, "Obmiar =" lines, resource
    headings, overheads, profit and the position's total."""
    edges = [30, 52, 130, 300, 340, 400, 450, 510, 560]
    heads = ["Lp.", "Podstawa", "Opis", "j.m.", "Norma", "M", "Cena", "Wartość"]

    def line(*cells):
        return list(cells) + [""] * (8 - len(cells))

    def total(text, price="", value=""):
        return ([], [line("", "", text, "", "", "", price, value)])

    rows = [
        ([], [line("1", "2", "3", "4", "5", "6", "7", "8")]),
        joined((["P"], [line("1", "KNR 2-01 0101-01", "Wykopy jamiste koparką", "m3"),
                        line("", "", "Obmiar = 1 250,50 m3")]),
               total("Robocizna"),
               (["NR"], [line("", "", "Robotnicy gr. II", "r-g", "0,0250", "", "25,00", "781,56")]),
               total("Materiały"),
               (["NM"], [line("", "", "Woda", "m3", "0,0120", "", "8,50", "127,55")]),
               total("Sprzęt"),
               (["NS"], [line("", "", "Koparka 0,25 m3", "m-g", "0,0250", "", "180,00", "5 627,25")]),
               total("Koszty pośrednie [Kp] 70% od (R+S)", "364,97", "1 854,52"),
               total("Zysk [Z] 12% od (R+S+Kp)", "", "106,30"),
               total("Razem pozycja:", "", "8 497,18")),
        joined((["P"], [line("2", "KNR 2-02 0203-01", "Ławy fundamentowe", "m3"),
                        line("", "", "Obmiar = 2*6,40 = 12,80 m3")]),
               total("Robocizna"),
               (["NR"], [line("", "", "Robotnicy gr. III", "r-g", "4,1000", "", "26,00", "1 364,48")])),
        # The page ends inside the position.
        ([], [line("1", "2", "3", "4", "5", "6", "7", "8")]),
        joined(total("Materiały"),
               (["NM"], [line("", "", "Beton C20/25", "m3", "1,0200", "", "310,00", "4 047,36")]),
               total("Koszty pośrednie [Kp] 70% od (R+S)", "", "955,14"),
               total("Zysk [Z] 12% od (R+S+Kp)", "", "278,33"),
               total("Razem pozycja:", "", "6 706,02")),
    ]
    doc, kinds = ruled_printout("Kosztorys ofertowy", edges, heads, rows, per_page=3, right={4, 5, 6, 7}, drawing=drawing)
    return doc, kinds, 16


def morvena11_estimate_full(drawing=PLAIN):
    """MORVENA11 kosztorys: the quantity layout with a calculation whose result line
    repeats the position's quantity and unit, overheads and the position's total."""
    edges = [30, 52, 140, 330, 360, 420, 480, 560]
    heads = ["Nr", "Podst.", "Opis", "Jm", "Ilość", "Norma", "Cena"]

    def line(*cells):
        return list(cells) + [""] * (7 - len(cells))

    rows = [
        (["E"], [line("", "Element", "Roboty ziemne")]),
        (["P"], [line("1", "KNR 2-01 0101-01", "Wykopy jamiste koparką", "m3", "1 250,50")]),
        ([], [line("", "Wyliczenie ilości robót:")]),
        ([], [line("", "2*625,25")]),
        ([], [line("", "RAZEM:", "", "m3", "1 250,50")]),
        (["NR"], [line("", "", "Robocizna"), line("", "", "Robotnicy gr. II", "r-g", "", "0,0250", "25,00")]),
        (["NS"], [line("", "", "Sprzęt"), line("", "", "Koparka 0,25 m3", "m-g", "", "0,0250", "180,00")]),
        (["P"], [line("2", "KNR 2-02 0203-01", "Ławy fundamentowe", "m3", "14,688")]),
        ([], [line("", "Wyliczenie ilości robót:")]),
        ([], [line("", "2*7,344")]),
        ([], [line("", "RAZEM:", "", "m3", "14,688")]),
        # The page ends inside the position.
        (["NR"], [line("", "", "Robocizna"), line("", "", "Robotnicy gr. III", "r-g", "", "4,1000", "26,00")]),
        (["NM"], [line("", "", "Materiały"), line("", "", "Beton C20/25", "m3", "", "1,0200", "310,00")]),
        (["U"], [line("3", "kalk. własna", "Wywóz ziemi samochodami", "m3", "1 250,50")]),
        (["NRN"], [line("", "", "Razem pozycja (z narzutami)", "", "", "", "4 850,00")]),
    ]
    doc, kinds = ruled_printout("Kosztorys", edges, heads, rows, per_page=11, right={4, 5, 6}, drawing=drawing)
    return doc, kinds, 4


def morvena_upzp_estimate_full(drawing=PLAIN):
    """MORVENA kosztorys UPZP: number, basis and description in columns of their own, the
    quantity in its column on the position's row and the resource's total on each resource
    row, overheads, profit and the position's total."""
    edges = [30, 52, 130, 300, 330, 390, 450, 500, 560]
    heads = ["Nr", "Podstawa", "Opis", "Jm", "Norma", "Ilość", "Cena", "Wartość"]

    def line(*cells):
        return list(cells) + [""] * (8 - len(cells))

    def total(text, *cells):
        return ([], [line("", "", text, *cells)])

    rows = [
        (["E"], [line("1", "", "Roboty ziemne")]),
        (["P"], [line("1", "KNR 2-01 0101-01", "Wykopy jamiste koparką", "m3", "", "1 250,50"),
                 line("", "", "z odkładem urobku")]),
        (["NR"], [line("", "", "Robotnicy gr. II", "r-g", "0,0250", "31,26", "25,00", "781,56")]),
        (["NM"], [line("", "", "Woda", "m3", "0,0120", "15,01", "8,50", "127,55")]),
        (["NS"], [line("", "", "Koparka 0,25 m3", "m-g", "0,0250", "31,26", "180,00", "5 627,25")]),
        total("Koszty pośrednie [Kp] 70% od (R+S)", "", "", "", "364,97", "1 854,52"),
        total("Zysk [Z] 12% od (R+S+Kp)", "", "", "", "", "106,30"),
        total("Razem pozycja (z narzutami)", "", "", "", "", "8 497,18"),
        (["P"], [line("2", "KNR 2-02 0203-01", "Ławy fundamentowe", "m3", "", "12,80")]),
        (["NR"], [line("", "", "Robotnicy gr. III", "r-g", "4,1000", "52,48", "26,00", "1 364,48")]),
        # The page ends inside the position.
        (["NM"], [line("", "", "Beton C20/25", "m3", "1,0200", "13,06", "310,00", "4 047,36")]),
        total("Koszty pośrednie [Kp] 70% od (R+S)", "", "", "", "", "955,14"),
        total("Zysk [Z] 12% od (R+S+Kp)", "", "", "", "", "278,33"),
        total("Razem pozycja (z narzutami)", "", "", "", "", "6 706,02"),
        (["E"], [line("2", "", "Roboty wykończeniowe")]),
        (["P"], [line("3", "KNR 2-12 1105-01", "Tynki wewnętrzne", "m2", "", "12 345,00")]),
        (["NR"], [line("", "", "Tynkarze", "r-g", "0,3500", "4 320,75", "30,00", "129 622,50")]),
        total("Razem pozycja (z narzutami)", "", "", "", "", "129 622,50"),
    ]
    doc, kinds = ruled_printout("Kosztorys", edges, heads, rows, per_page=11, right={4, 5, 6, 7}, drawing=drawing)
    return doc, kinds, 5


def norma3_estimate_full(drawing=PLAIN):
    """Norma PRO kosztorys 3: the unit price and the quantity in columns of their own (the
    quantity after the unit costs), the quantity also as "obmiar =" under the description,
    resources under their headings with their totals, then overheads, profit and totals."""
    edges = [30, 52, 128, 270, 300, 350, 400, 450, 505, 560]
    heads = ["Lp.", "Podstawa", "Opis", "j.m.", "Norma", "Cena", "Koszt jedn.", "Ilość", "Wartość"]

    def line(*cells):
        return list(cells) + [""] * (9 - len(cells))

    def total(text, value=""):
        return ([], [line("", "", text, "", "", "", "", "", value)])

    rows = [
        (["E"], [line("", "", "Roboty ziemne")]),
        joined((["P"], [line("1", "KNR 2-01 0101-01", "Wykopy jamiste koparką", "m3", "", "", "", "1 250,50"),
                        line("", "", "z odkładem urobku"),
                        line("", "", "obmiar = 1 250,50 m3")]),
               total("-- R --"),
               (["NR"], [line("", "", "Robotnicy gr. II", "r-g", "0,0250", "25,00", "0,63", "31,26", "781,56")]),
               total("-- S --"),
               (["NS"], [line("", "", "Koparka 0,25 m3", "m-g", "0,0250", "180,00", "4,50", "31,26", "5 627,25")]),
               total("Razem koszty bezpośrednie:", "6 408,81"),
               total("Koszty pośrednie [Kp] 70% od (R+S)", "1 854,52"),
               total("Zysk [Z] 12% od (R+S+Kp)", "106,30"),
               total("Razem z narzutami:", "8 369,63"),
               total("Cena jednostkowa", "6,69")),
        joined((["P"], [line("2", "KNR 2-02 0203-01", "Ławy fundamentowe", "m3", "", "", "", "12,80"),
                        line("", "", "obmiar = 2*6,40 = 12,80 m3")]),
               total("-- R --"),
               (["NR"], [line("", "", "Robotnicy gr. III", "r-g", "4,1000", "26,00", "106,60", "52,48", "1 364,48")])),
        # The page ends inside the position: its materials and totals stand on the next.
        joined(total("-- M --"),
               (["NM"], [line("", "", "Beton C20/25", "m3", "1,0200", "310,00", "316,20", "13,06", "4 047,36")]),
               total("Razem koszty bezpośrednie:", "5 411,84"),
               total("Razem z narzutami:", "6 706,02"),
               total("Cena jednostkowa", "523,91")),
    ]
    doc, kinds = ruled_printout("Kosztorys ofertowy", edges, heads, rows, per_page=2, right={4, 5, 6, 7, 8}, drawing=drawing)
    return doc, kinds, 11


# --- Bills of quantities whose positions close their measurement lines with "Razem:" ---------
# A position is one ruled row: its description, its measurement lines and the "Razem:" line
# that carries its unit and total quantity. Structure totals ("Razem dział 1") stand in
# ruled rows of their own; the header repeats on every page.
def _cells(n):
    return lambda *cells: list(cells) + [""] * (n - len(cells))


def rodos_bill(drawing=PLAIN):
    """Rodos przedmiar: Lp., Podstawa, Opis, j.m., Ilość; each measurement line prints its
    partial with its unit, the "Razem:" line the total ("Tylko ostatnia wartość" keeps it)."""
    edges = [30, 52, 130, 380, 420, 480]
    heads = ["Lp.", "Podstawa", "Opis", "j.m.", "Ilość"]
    line = _cells(5)
    rows = [
        (["E"], [line("1", "", "Roboty ziemne")]),
        (["P"], [line("1", "KNR 2-01 0101-01", "Wykopy jamiste koparką", "m3"),
                 line("", "", "z odkładem urobku"),
                 line("", "", "10*1,20", "m3", "12,00"),
                 line("", "", "0,36", "m3", "0,36"),
                 line("", "", "Razem:", "m3", "12,36")]),
        (["P"], [line("2", "KNR 2-01 0218-02", "Zasypanie wykopów", "m3", "45,00")]),
        ([], [line("", "", "Razem dział 1")]),
        # The page ends here: the next element starts under the repeated header.
        (["E"], [line("2", "", "Fundamenty")]),
        (["P"], [line("3", "KNR 2-02 0203-01", "Ławy fundamentowe", "m3"),
                 line("", "", "2*6,40", "m3", "12,80"),
                 line("", "", "Razem:", "m3", "12,80")]),
        (["P"], [line("4", "KNR 2-02 0290-02", "Zbrojenie ław", "t"),
                 line("", "", "1,150", "t", "1,150"),
                 line("", "", "Razem:", "t", "1,150")]),
    ]
    doc, kinds = ruled_printout("Przedmiar robót", edges, heads, rows, per_page=4, right={4}, drawing=drawing)
    return doc, kinds, 12


def forte_bill(drawing=PLAIN):
    """Forte przedmiar: Lp., Opis (the basis first), j.m., Ilość; the codes and the
    calculations are lines of the description, the unit and quantity stand only on the
    "Razem:" line ("Tylko ostatnia wartość" is off)."""
    edges = [30, 52, 400, 440, 500]
    heads = ["Lp.", "Opis", "j.m.", "Ilość"]
    line = _cells(4)
    rows = [
        (["E"], [line("1", "Roboty ziemne")]),
        (["P"], [line("1", "KNR 2-01 0101-01 Wykopy jamiste koparką"),
                 line("", "z odkładem urobku"),
                 line("", "Nr ST: B-01.02"),
                 line("", "Kody CPV: 45111200-0"),
                 line("", "10*1,20 = 12,00"),
                 line("", "Razem:", "m3", "12,36")]),
        (["P"], [line("2", "KNR 2-01 0218-02 Zasypanie wykopów"),
                 line("", "Razem:", "m3", "45,00")]),
        ([], [line("", "Razem element 1")]),
        (["E"], [line("2", "Fundamenty")]),
        (["P"], [line("3", "KNR 2-02 0203-01 Ławy fundamentowe"),
                 line("", "2*6,40 = 12,80"),
                 line("", "Razem:", "m3", "12,80")]),
    ]
    doc, kinds = ruled_printout("Przedmiar robót", edges, heads, rows, per_page=4, right={3}, drawing=drawing)
    return doc, kinds, 18


def winbud_book(drawing=PLAIN):
    """Winbud książka przedmiarowa: Lp., Opis (the basis first), Obmiar (the total with its
    unit, on the "Razem:" line), and the partials of the measurement lines beside it. The
    header is not left out ("Pomiń nagłówek" is off)."""
    edges = [30, 52, 380, 450, 520]
    heads = ["Lp.", "Opis", "Obmiar", "Wyliczenie"]
    line = _cells(4)
    rows = [
        (["-", "E"], [line("1", "Roboty ziemne")]),
        (["P"], [line("1", "KNR 2-01 0101-01 Wykopy jamiste koparką"),
                 line("", "z odkładem urobku"),
                 line("", "10*1,20", "", "12,00"),
                 line("", "0,36", "", "0,36"),
                 line("", "Razem:", "12,36 m3")]),
        (["P"], [line("2", "KNR 2-01 0218-02 Zasypanie wykopów"),
                 line("", "Razem:", "45,00 m3")]),
        # The page ends after the element: its header is a row of the view.
        (["-", "E"], [line("2", "Fundamenty")]),
        (["P"], [line("3", "KNR 2-02 0203-01 Ławy fundamentowe"),
                 line("", "2*6,40", "", "12,80"),
                 line("", "Razem:", "12,80 m3")]),
    ]
    # Each page starts with an element, after the header's row ("-").
    doc, kinds = ruled_printout("Książka przedmiarowa", edges, heads, rows, per_page=3, right={2, 3}, drawing=drawing)
    return doc, kinds, 15


def seko_bill(drawing=PLAIN):
    """Seko przedmiar: Lp., Podstawa, Opis, j.m., Poszcz., Razem; a position's measurement
    lines print their partials, its "RAZEM" line the total. The plain route gives one row a
    ruled row and no kinds."""
    edges = [30, 52, 130, 360, 400, 460, 530]
    heads = ["Lp.", "Podstawa", "Opis", "j.m.", "Poszcz.", "Razem"]
    line = _cells(6)
    rows = [
        (["-"], [line("1", "", "Roboty ziemne")]),
        (["-"], [line("1", "KNR 2-01 0101-01", "Wykopy jamiste koparką", "m3"),
                 line("", "", "10*1,20", "m3", "12,00"),
                 line("", "", "0,36", "m3", "0,36"),
                 line("", "", "RAZEM", "m3", "", "12,36")]),
        (["-"], [line("2", "KNR 2-01 0218-02", "Zasypanie wykopów", "m3", "", "45,00")]),
        (["-"], [line("", "", "Razem dział 1")]),
        (["-"], [line("2", "", "Fundamenty")]),
        (["-"], [line("3", "KNR 2-02 0203-01", "Ławy fundamentowe", "m3"),
                 line("", "", "2*6,40", "m3", "12,80"),
                 line("", "", "RAZEM", "m3", "", "12,80")]),
    ]
    doc, kinds = ruled_printout("Przedmiar robót", edges, heads, rows, per_page=4, right={4, 5}, drawing=drawing)
    return doc, kinds, 20


# --- Bills whose quantity stands on the position's first line ---------------------------------
def morvena_upzp_bill(drawing=PLAIN):
    """Przedmiar UPZP (Morvena 9, 10): Nr, Podstawa, Opis, j.m., Ilość, Krotność; the ST and
    CPV codes are lines of the description."""
    edges = [30, 55, 135, 380, 420, 480, 530]
    heads = ["Nr", "Podstawa", "Opis", "j.m.", "Ilość", "Krotność"]
    line = _cells(6)
    rows = [
        (["E"], [line("1", "", "Roboty ziemne")]),
        (["P"], [line("1", "KNR 2-01 0101-01", "Wykopy jamiste koparką", "m3", "12,36"),
                 line("", "", "z odkładem urobku"),
                 line("", "", "Nr ST: B-01.02"),
                 line("", "", "Kody CPV: 45111200-0")]),
        (["P"], [line("2", "KNR 2-01 0218-02", "Zasypanie wykopów", "m3", "45,00")]),
        (["E"], [line("2", "", "Fundamenty")]),
        (["P"], [line("3", "KNR 2-02 0203-01", "Ławy fundamentowe", "m3", "12,80"),
                 line("", "", "Nr ST: B-02.01")]),
    ]
    doc, kinds = ruled_printout("Przedmiar robót", edges, heads, rows, per_page=3, right={4, 5}, drawing=drawing)
    return doc, kinds, 2


def _norma_bill_rows(line, nr, basis, opis, jm, poszcz, razem):
    """Norma's bill rows in a layout whose columns are given by index: the quantity on the
    position's first line, the measurement lines' partials beside their texts."""
    def cells(**at):
        out = line()
        for column, text in at.items():
            out[{"nr": nr, "basis": basis, "opis": opis, "jm": jm, "poszcz": poszcz, "razem": razem}[column]] = text
        return out

    return [
        (["E"], [cells(nr="1", opis="Roboty ziemne")]),
        (["P"], [cells(nr="1 d.1", basis="KNR 2-01 0101-01", opis="Wykopy jamiste koparką", jm="m3", razem="12,36"),
                 cells(opis="z odkładem urobku"),
                 cells(opis="10*1,20", poszcz="12,00"),
                 cells(opis="0,36", poszcz="0,36")]),
        (["P"], [cells(nr="2 d.1", basis="KNR 2-01 0218-02", opis="Zasypanie wykopów", jm="m3", razem="45,00")]),
        # The page ends here.
        (["E"], [cells(nr="2", opis="Fundamenty")]),
        (["P"], [cells(nr="3 d.2", basis="KNR 2-02 0203-01", opis="Ławy fundamentowe", jm="m3", razem="12,80"),
                 cells(opis="2*6,40", poszcz="12,80")]),
    ]


def norma_bill_2(drawing=PLAIN):
    """Norma przedmiar 2: Lp., Podstawa, Opis, two columns of no role, j.m., Poszcz., Razem."""
    edges = [30, 60, 135, 340, 380, 410, 440, 490, 550]
    heads = ["Lp.", "Podstawa", "Opis", "Wymiar", "Szt.", "j.m.", "Poszcz.", "Razem"]
    rows = _norma_bill_rows(_cells(8), nr=0, basis=1, opis=2, jm=5, poszcz=6, razem=7)
    rows[1][1][0][4] = "1"
    doc, kinds = ruled_printout("Przedmiar robót", edges, heads, rows, per_page=3, right={6, 7}, drawing=drawing)
    return doc, kinds, 7


def norma_bill_3(drawing=PLAIN):
    """Norma przedmiar 3: Lp., Nr ST, Podstawa, Opis, j.m., Poszcz., Razem."""
    edges = [30, 60, 110, 185, 400, 440, 490, 550]
    heads = ["Lp.", "Nr ST", "Podstawa", "Opis", "j.m.", "Poszcz.", "Razem"]
    rows = _norma_bill_rows(_cells(7), nr=0, basis=2, opis=3, jm=4, poszcz=5, razem=6)
    rows[1][1][0][1] = "B-01.02"
    rows[4][1][0][1] = "B-02.01"
    doc, kinds = ruled_printout("Przedmiar robót", edges, heads, rows, per_page=3, right={5, 6}, drawing=drawing)
    return doc, kinds, 8


def winbud_official_bill(drawing=PLAIN):
    """Winbud przedmiar urzędowy: Lp., Podstawa, Opis, j.m., Ilość, the column numbers
    under the header; texts outside the table are not left out ("Usuń spoza tabel" is off)."""
    edges = [30, 55, 135, 400, 440, 500]
    heads = ["Lp.", "Podstawa", "Opis", "j.m.", "Ilość"]
    line = _cells(5)
    rows = [
        ([], [line("1", "2", "3", "4", "5")]),
        (["E"], [line("1", "", "Roboty ziemne")]),
        (["P"], [line("1", "KNR 2-01 0101-01", "Wykopy jamiste koparką", "m3", "12,36"),
                 line("", "", "z odkładem urobku")]),
        (["P"], [line("2", "KNR 2-01 0218-02", "Zasypanie wykopów", "m3", "45,00")]),
        ([], [line("1", "2", "3", "4", "5")]),
        (["E"], [line("2", "", "Fundamenty")]),
        (["P"], [line("3", "KNR 2-02 0203-01", "Ławy fundamentowe", "m3", "12,80")]),
    ]
    doc, kinds = ruled_printout("Przedmiar robót", edges, heads, rows, per_page=4, right={4}, drawing=drawing)
    return doc, kinds, 14


def edbud_bill(drawing=PLAIN):
    """Edbud przedmiar: Lp., Podstawa, Opis, Ilość, j.m.; a position's calculation is a ruled
    row of its own with no number, which joins it ("Dołącz do wiersza nr")."""
    edges = [30, 55, 135, 400, 460, 500]
    heads = ["Lp.", "Podstawa", "Opis", "Ilość", "j.m."]
    line = _cells(5)
    rows = [
        (["E"], [line("1", "", "Roboty ziemne")]),
        (["P"], [line("1", "KNR 2-01 0101-01", "Wykopy jamiste koparką", "12,36", "m3"),
                 line("", "", "z odkładem urobku")]),
        ([], [line("", "", "10*1,20+0,36 = 12,36")]),
        (["P"], [line("2", "KNR 2-01 0218-02", "Zasypanie wykopów", "45,00", "m3")]),
        # The page ends here.
        (["E"], [line("2", "", "Fundamenty")]),
        (["P"], [line("3", "KNR 2-02 0203-01", "Ławy fundamentowe", "12,80", "m3")]),
    ]
    doc, kinds = ruled_printout("Przedmiar robót", edges, heads, rows, per_page=4, right={3}, drawing=drawing)
    return doc, kinds, 17


# --- The sample `make run` opens: a bill in the layout of the template a fresh program ticks ---
def sample_bill():
    edges = [30, 330, 400, 450, 500]
    heads = ["Opis", "Ilość", "Krotność", "Jm"]

    def line(*cells):
        return list(cells) + [""] * (4 - len(cells))

    rows = []
    number = 0
    for entry in mp.SAMPLE_POSITIONS:
        if entry[0] == "chapter":
            rows.append(([], [line("%s %s" % (entry[1], entry[2]))]))
            continue
        _, _, basis, description, unit, quantity = entry[:6]
        number += 1
        lines = [line("%d %s %s" % (number, basis, description[0]), quantity, "", unit)]
        lines += [line(more) for more in description[1:]]
        rows.append(([], lines))
    doc, _ = ruled_printout("Przedmiar - budowa garażu", edges, heads, rows, per_page=6, right={1, 2})
    return doc


LAYOUTS = {
    "norma-bill": norma_bill,
    "norma-estimate": norma_estimate,
    "standard": standard,
    "seko": seko,
    "rodos-estimate": rodos_estimate,
    "winbud-estimate": winbud_estimate,
    "morvena11-estimate": morvena11_estimate,
    "morvena11-tagged": morvena11_tagged,
    "morvena-bill": morvena_bill,
    "morvena-estimate": morvena_estimate,
    "norma-estimate-full": norma_estimate_full,
    "morvena-estimate-full": morvena_estimate_full,
    "winbud-estimate-full": winbud_estimate_full,
    "morvena11-estimate-full": morvena11_estimate_full,
    "norma2-estimate-full": lambda drawing=PLAIN: norma_estimate_full(totals=True, drawing=drawing),
    "morvena-upzp-estimate-full": morvena_upzp_estimate_full,
    "norma3-estimate-full": norma3_estimate_full,
    "rodos-bill": rodos_bill,
    "forte-bill": forte_bill,
    "winbud-book": winbud_book,
    "seko-bill": seko_bill,
    "morvena-upzp-bill": morvena_upzp_bill,
    "norma-bill-2": norma_bill_2,
    "norma-bill-3": norma_bill_3,
    "winbud-official-bill": winbud_official_bill,
    "edbud-bill": edbud_bill,
}


# The template families: one printout (a layout above) of each, with how its template
# reads it: the template id, then "recognize-columns" when step 2's button is pressed, or
# "rows-only" for a route that types no rows (so no estimate is written). Every built-in
# template reads one of them. make-printout-drawings.py draws each family's printout in
# every drawing; the recognition fixtures and the estimate corpus hold the plain drawing.
FAMILIES = {
    "morvena-bill": ("morvena-bill", "0"),
    "morvena11-tagged": ("morvena11-tagged", "1"),
    "morvena-upzp-bill": ("morvena-upzp-bill", "2"),
    "morvena": ("morvena-estimate-full", "3"),
    "morvena11": ("morvena11-estimate-full", "4"),
    "morvena-upzp": ("morvena-upzp-estimate-full", "5"),
    "norma-bill": ("norma-bill", "6"),
    "norma-bill-2": ("norma-bill-2", "7"),
    "norma-bill-3": ("norma-bill-3", "8"),
    "norma": ("norma-estimate-full", "9 recognize-columns"),
    "norma2": ("norma2-estimate-full", "10"),
    "norma3": ("norma3-estimate-full", "11"),
    "rodos-bill": ("rodos-bill", "12"),
    "rodos": ("rodos-estimate", "13"),
    "winbud-official-bill": ("winbud-official-bill", "14"),
    "winbud-book": ("winbud-book", "15"),
    "winbud": ("winbud-estimate-full", "16"),
    "edbud-bill": ("edbud-bill", "17"),
    "forte-bill": ("forte-bill", "18"),
    "standard": ("standard", "19 recognize-columns"),
    "seko-bill": ("seko-bill", "20 rows-only"),
}


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    if argv[1] == "sample":
        if len(argv) < 3:
            sys.stderr.write(__doc__)
            return 2
        sample_bill().write(argv[2])
        return 0
    out = argv[1]
    batch = argv[2] if len(argv) > 2 else None
    os.makedirs(out, exist_ok=True)
    readings = {layout: reading for layout, reading in FAMILIES.values()}
    for name, make in LAYOUTS.items():
        doc, kinds, template = make()
        pdf = os.path.join(out, name + ".pdf")
        doc.write(pdf)
        with open(os.path.join(out, name + ".kinds"), "w", encoding="utf-8") as f:
            f.write("template %s\n" % readings.get(name, str(template)).replace(" rows-only", ""))
            for k in kinds:
                f.write((k or "-") + "\n")
        if batch:
            subprocess.run([batch, "--stop", "xml", "--data", os.path.join(out, ".data"), pdf,
                            os.path.join(out, name + ".xml")], check=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
