#!/usr/bin/env python3
"""Writes the large printout the benchmarks share: a cost estimate with resources in the
Norma layout (Lp., Podstawa, Opis, j.m., Norma, Cena, Wartość), as heavy as a real large
printout: dense ruled pages of 39 rows, positions with long wrapped descriptions and their
measurement line, many resource lines (labour, materials, equipment) right under them, so
that nearly every ruled row is a row of the step-2 table (199 pages: about 7,760 rows).

  make-bill.py FILE [PAGES] [STYLE]   (199 pages unless PAGES says otherwise)

STYLE "dense" (the default) is the bench bill. STYLE "heavy" is a second producer's
printout of the same layout, heavier in both ways the road pays for: long descriptions
wrapped over three to six lines in a narrower column, positions of eight to sixteen
resources, pages filled to their foot and closed by a footer and the page's number
"- n -", other column headings and edges.

The drawing helpers are those of tools/make-printout.py; the output is deterministic.
"""
import importlib.util
import os
import sys

_here = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("make_printout",
                                               os.path.join(_here, "..", "tools", "make-printout.py"))
mp = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(mp)

EDGES = [30, 52, 130, 330, 370, 430, 490, 560]
HEADS = ["Lp.", "Podstawa", "Opis", "j.m.", "Norma", "Cena", "Wartość"]
RIGHT = {4, 5, 6}
ROWS_PER_PAGE = 39

WORKS = [
    "Wykopy jamiste koparką podsiębierną z transportem urobku na odkład",
    "Ławy fundamentowe żelbetowe prostokątne z betonu C20/25 wraz z deskowaniem",
    "Przygotowanie i montaż zbrojenia elementów budynków ze stali A-IIIN",
    "Izolacja pozioma ław fundamentowych papą asfaltową na lepiku na gorąco",
    "Ściany budynków z bloczków betonowych gr. 24 cm na zaprawie cementowo-wapiennej",
    "Tynki wewnętrzne zwykłe kat. III na ścianach i stropach wykonywane ręcznie",
    "Podkłady betonowe na podłożu gruntowym z zagęszczeniem mechanicznym",
]
LABOUR = ["Robotnicy gr. I", "Robotnicy gr. II", "Robotnicy gr. III", "Betoniarze gr. II", "Cieśle gr. II"]
MATERIALS = ["Cement portlandzki 32,5", "Piasek do zapraw", "Beton zwykły C20/25", "Stal zbrojeniowa A-IIIN",
             "Deski iglaste obrzynane", "Gwoździe budowlane", "Papa asfaltowa podkładowa", "Woda"]
EQUIPMENT = ["Koparka gąsienicowa 0,25 m3", "Samochód samowyładowczy 5 t", "Betoniarka 150 dm3",
             "Żuraw samochodowy 5-6 t"]


def money(cents):
    """A Polish amount with a space between thousands: 12345678 -> "123 456,78"."""
    whole, part = divmod(cents, 100)
    digits = str(whole)
    groups = []
    while len(digits) > 3:
        groups.insert(0, digits[-3:])
        digits = digits[:-3]
    groups.insert(0, digits)
    return "%s,%02d" % (" ".join(groups), part)


def wrap(text, width=46):
    lines, line = [], ""
    for word in text.split():
        if line and len(line) + 1 + len(word) > width:
            lines.append(line)
            line = word
        else:
            line = (line + " " + word) if line else word
    return lines + [line] if line else lines


def rows_of_position(n):
    """The ruled rows of position n: the position, then its resources."""
    work = WORKS[n % len(WORKS)]
    unit = ("m3", "m2", "t", "m")[n % 4]
    quantity = 1000 + (n * 7919) % 90000
    lines = wrap("%s, element %d, etap %d" % (work, n, n // 40 + 1))
    lines.append("obmiar = %s %s" % (money(quantity), unit))
    rows = [[[str(n), "KNR 2-%02d %04d-%02d" % (n % 30, n % 997, n % 9 + 1), lines[0], unit, "", "", ""]]
            + [["", "", line, "", "", "", ""] for line in lines[1:]]]

    def resource(name, unit, k):
        norm = 1000 + (n * 31 + k * 977) % 60000
        price = 50 + (n * 13 + k * 71) % 40000
        value = norm * price * quantity // 100000000
        rows.append([["", "", name, unit, "%d,%04d" % divmod(norm, 10000), money(price), money(value)]])

    for k in range(1 + n % 3):
        resource(LABOUR[(n + k) % len(LABOUR)], "r-g", k)
    for k in range(3 + n % 4):
        resource(MATERIALS[(n + k) % len(MATERIALS)], ("kg", "m3", "t", "szt.")[k % 4], 10 + k)
    for k in range(1 + n % 2):
        resource(EQUIPMENT[(n + k) % len(EQUIPMENT)], "m-g", 20 + k)
    return rows


def bill_rows(pages):
    """Ruled rows for the pages: chapters every ten positions, positions in between."""
    rows, n = [], 0
    while len(rows) < pages * ROWS_PER_PAGE:
        if n % 10 == 0:
            rows.append([["", "", "Roboty budowlane - etap %d" % (n // 10 + 1), "", "", "", ""]])
        n += 1
        rows.extend(rows_of_position(n))
    return rows[:pages * ROWS_PER_PAGE]


def write(path, pages):
    doc = mp.Doc(title=mp.cp("Kosztorys ofertowy - duży"))
    rows = bill_rows(pages)
    for first in range(0, len(rows), ROWS_PER_PAGE):
        p = doc.page()
        p.text(40, 30, "KOSZTORYS OFERTOWY", font="F2", size=11)
        p.text(480, 30, "Strona %d" % (first // ROWS_PER_PAGE + 1), size=8)
        top = 40
        for i, h in enumerate(HEADS):
            p.text(EDGES[i] + 2, top + 12, h, font="F2", size=7)
        t = top + 18
        p.rect_fill(EDGES[0], top, EDGES[-1] - EDGES[0], 0.5)
        p.rect_fill(EDGES[0], t, EDGES[-1] - EDGES[0], 0.5)
        for lines in rows[first:first + ROWS_PER_PAGE]:
            for k, line in enumerate(lines):
                for c, text in enumerate(line):
                    if not text:
                        continue
                    x = EDGES[c + 1] - 2 - len(mp.cp(text)) * 4.2 if c in RIGHT else EDGES[c] + 2
                    p.text(x, t + 9 + 8 * k, text, size=7)
            t += 4 + 8 * len(lines)
            p.rect_fill(EDGES[0], t, EDGES[-1] - EDGES[0], 0.5)
        for x in EDGES:
            p.line(x, top, x, t, width=0.5)
    doc.write(path)


# --- The second producer's printout ("heavy") ---------------------------------------------

HEAVY_EDGES = [25, 50, 135, 305, 340, 402, 466, 570]
HEAVY_HEADS = ["Nr", "Podstawa wyceny", "Opis robót", "J.m.", "Norma", "Cena jedn.", "Wartość"]
HEAVY_FOOT = 60  # the table stops this far above the page's foot
# Bold texts (F2) hold no "ł": its ToUnicode gives 0xB3 as "³".

CLAUSES = [
    "z przygotowaniem podłoża i oczyszczeniem powierzchni",
    "wraz z transportem materiałów na odległość do 1 km",
    "w tym ustawienie i rozebranie rusztowań przestawnych",
    "z pielęgnacją betonu i zabezpieczeniem przed opadami",
    "wykonywane w warunkach utrudnionych, przy czynnym obiekcie",
    "z uwzględnieniem odpadów i ubytków materiałowych",
]


def heavy_rows_of_position(n):
    """The ruled rows of position n: its long description, then eight to sixteen resources."""
    work = WORKS[n % len(WORKS)]
    unit = ("m3", "m2", "t", "m", "szt.")[n % 5]
    quantity = 1000 + (n * 6133) % 120000
    text = "%s, %s" % (work, ", ".join(CLAUSES[(n + k) % len(CLAUSES)] for k in range(1 + n % 4)))
    lines = wrap("%s; element %d, etap %d" % (text, n, n // 30 + 1), width=36)
    lines.append("obmiar = %s %s" % (money(quantity), unit))
    rows = [[[str(n), "KNR-W 2-%02d %04d-%02d" % (n % 30, n % 997, n % 9 + 1), lines[0], unit, "", "", ""]]
            + [["", "", line, "", "", "", ""] for line in lines[1:]]]

    def resource(name, unit, k):
        norm = 1000 + (n * 37 + k * 613) % 80000
        price = 75 + (n * 17 + k * 89) % 60000
        value = norm * price * quantity // 100000000
        rows.append([["", "", name, unit, "%d,%04d" % divmod(norm, 10000), money(price), money(value)]])

    for k in range(2 + n % 2):
        resource(LABOUR[(n + k) % len(LABOUR)], "r-g", k)
    for k in range(5 + n % 8):
        resource("%s (%d)" % (MATERIALS[(n + k) % len(MATERIALS)], k + 1), ("kg", "m3", "t", "szt.")[k % 4], 10 + k)
    for k in range(1 + n % 3):
        resource(EQUIPMENT[(n + k) % len(EQUIPMENT)], "m-g", 30 + k)
    return rows


def write_heavy(path, pages):
    doc = mp.Doc(title=mp.cp("Kosztorys szczegółowy - duży"))
    n = 0
    pending = []  # ruled rows not yet placed
    for page in range(1, pages + 1):
        p = doc.page()
        p.text(30, 28, "KOSZTORYS INWESTORSKI", font="F2", size=10)
        p.text(30, 40, "Rozbudowa budynku szkoły - etap II", size=7)
        top = 48
        for i, h in enumerate(HEAVY_HEADS):
            p.text(HEAVY_EDGES[i] + 2, top + 11, h, font="F2", size=6.5)
        t = top + 16
        p.rect_fill(HEAVY_EDGES[0], top, HEAVY_EDGES[-1] - HEAVY_EDGES[0], 0.5)
        p.rect_fill(HEAVY_EDGES[0], t, HEAVY_EDGES[-1] - HEAVY_EDGES[0], 0.5)
        while True:
            if not pending:
                if n % 8 == 0:
                    pending.append([["", "", "Roboty budowlane - element %d" % (n // 8 + 1), "", "", "", ""]])
                n += 1
                pending.extend(heavy_rows_of_position(n))
            lines = pending[0]
            height = 4 + 8 * len(lines)
            if t + height > mp.PAGE_H - HEAVY_FOOT:
                break
            pending.pop(0)
            for k, line in enumerate(lines):
                for c, text in enumerate(line):
                    if not text:
                        continue
                    x = HEAVY_EDGES[c + 1] - 2 - len(mp.cp(text)) * 4.2 if c in RIGHT else HEAVY_EDGES[c] + 2
                    p.text(x, t + 9 + 8 * k, text, size=7)
            t += height
            p.rect_fill(HEAVY_EDGES[0], t, HEAVY_EDGES[-1] - HEAVY_EDGES[0], 0.5)
        for x in HEAVY_EDGES:
            p.line(x, top, x, t, width=0.5)
        p.text(30, mp.PAGE_H - 40, "Kosztorys sporządzono programem do kosztorysowania - wydruk próbny", size=6)
        p.text(285, mp.PAGE_H - 30, "- %d -" % page, size=7)
    doc.write(path)


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    style = argv[3] if len(argv) > 3 else "dense"
    if style not in ("dense", "heavy"):
        sys.stderr.write(__doc__)
        return 2
    (write if style == "dense" else write_heavy)(argv[1], int(argv[2]) if len(argv) > 2 else 199)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
