/*
 * Checks a whole file held in memory and gathers what is wrong with it as text lines. The raw
 * bytes are tested first for the header and the line ends, then the body is read line by line,
 * with one element or closing tag expected on a line. A stack of open element names drives the
 * indentation and nesting tests, and a second stack carries the size of each resource table from
 * its closing tag to the entries that refer to it later. The name list and the attribute orders
 * are lookup tables built on first use.
 */
#pragma once
// An independent check of WTE exchange files, written from the format alone (not from
// the writer): the byte frame, the layout of the lines, the names, the order of the
// attributes, number formats and the references into the resource tables. Every
// problem found is one line of the result; an empty result is a good file.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace wte_check {

// One set serves both element and attribute names, so an attribute name used as an element passes
// this test. A new name of the format has to be added here before files that hold it can pass.
inline const std::set<std::string>& vocabulary() {
  static const std::set<std::string> names = [] {
    // The pieces join into one string that is split at blanks. The blank at the end of each piece
    // matters: without it the last word of one piece and the first of the next would fuse into a
    // single unknown name.
    std::istringstream in(
    "Aktywny Amort_kwota Amort_proc Autor Autorzy Blok Budowa Cena Cena_Bez_Kz Cena_r_g "
    "Cena_Waluta Cennik Cenniki Ceny_do_cennika Charakterystyka Cplx_Zestaw Cpv Czas "
    "Dane_Ogolne Data Data_Waluta Demontaz Deskowanie Dodatek Dodatki Dokl Dokladnosci "
    "Dokl_Jedn Dokl_Nakl Dokl_Obm Dokl_Poz Dzien Element El_scal_wart_jedn encoding Extra "
    "Format Funkcja Gen_Wyk Glowny Grupa Id Idx Ilosc Ilosci Ilosc_Inw Ilosc_Jedn Ilosc_Kst "
    "Ilosc_r_g Ilosc_w_Zest Ilosc_Zest Jedn Jednostki Katalog Klauzula Kod Kod_Ind Kod_Prod "
    "Kol Kolejne_km Komentarz Kosztorys Koszty_Posrednie Koszty_Zakupu Ko_gr_el Kp Kp_M Kp_R "
    "Kp_RS_cz Kp_RS_ws Kp_S Krotnosc Krotnosc_dokl Krotnosc_w_Ilosci Kurs Kwota Kz "
    "Kz_Jako_Narzut Kz_R Kz_S Lokalizacja Lp M Made_In_Tarkvel Mat Mat_Inw Mat_Inw_Full Metoda "
    "Miesiac Mnoznik Mnoznik_dokl Montaz Mp Naklad Naklady Naklad_RMS Narzuty Narzut_Kwotowy "
    "Nazwa Nazwa_Bez_Nakl Nazwa_do_Poz Nazwa_Prod Nazwisko Norma Norma_Stala Notatka Np Nr "
    "Obiekt Obmiar Obmiary Odleglosc Opcje Opcje_Wydruku Opis Opracowujacy Orientacja Osoba "
    "Pierwsze_km Podstawa Pom Pozycja Poz_agreg Poz_Normowa Program Prosty Przelicznik R "
    "Rabat_kwota Rabaty_Licz Rabat_proc Rabat_Typ Rabat_Wart Razem Rob Rob_Razem Rok Rozdzial "
    "Rozdz_Rms Rozsz Rusztowanie Ruszt_idx S Scal Scalona Sposob_Licz Sprz Ss Sst Ss_Ex Stala "
    "Stale Stan Standard Sub_Sub_Wer Sub_Wer Suma Szczeg_Ex Tab Tablica_RMS Transport Typ "
    "Typ_Dokl_Nakl Typ_Dokl_Poz Typ_Wsp Uprosz UPZP_Ex Ustawienia VAT Vat_Rms version Waluta "
    "Waluty Wariant Warianty Wariant_id Wariant_subtyp Wariant_typ Wariant_typy Wariant_wart "
    "Wartosc Warunki_Kontraktu War_Szkodliwe Wer Wersja Wskaznik Wskazniki Wsp Wsp_Kor Wsp_P "
    "Wsp_RMS Wsp_S Wsp_W Wydanie Wykonawca Wyrazenie xml Zaklad_Czynny Zalozenia Zamawiajacy "
    "Zlozony Zrodlo Zwiekszenia Zysk Z_RS_cz Z_RS_ws ");
    std::set<std::string> s;
    for (std::string w; in >> w;) s.insert(w);
    return s;
  }();
  return names;
}

// The attribute order of the elements whose order the format fixes; the attributes a
// file holds must come in this order (any may be left out).
inline const std::map<std::string, std::vector<std::string>>& attribute_orders() {
  // An element missing from this map gets no order check. For a listed element the vector must
  // hold every attribute it may carry, since one that is in the vocabulary but not in the vector
  // is reported as out of order.
  static const std::map<std::string, std::vector<std::string>> orders = {
      {"Kosztorys", {"Nazwa", "Wartosc", "Waluta"}},
      {"Format", {"Wersja", "Sub_Wer", "Sub_Sub_Wer"}},
      {"Program", {"Nazwa", "Wersja", "Sub_Wer", "Made_In_Tarkvel"}},
      {"Data", {"Rok", "Miesiac", "Dzien"}},
      {"Standard", {"Cena_r_g", "Kz", "Rob_Razem"}},
      {"Sposob_Licz", {"Metoda", "UPZP_Ex", "Szczeg_Ex", "Narzuty", "Krotnosc_w_Ilosci", "Kz", "Vat_Rms",
                       "Narzut_Kwotowy"}},
      {"Dokladnosci", {"Typ_Dokl_Nakl", "Dokl_Nakl", "Typ_Dokl_Poz", "Dokl_Poz", "Dokl_Obm"}},
      {"Rozdzial", {"Id", "Nr", "Scal", "Wartosc", "Ilosc", "Dokl", "Ilosc_Jedn", "Dokl_Jedn", "Blok", "Mnoznik",
                    "Mnoznik_dokl", "Wariant_id", "R", "M", "S", "Rabat_Wart"}},
      {"Grupa", {"Id", "Nr", "Scal", "Jedn", "Wartosc", "Ilosc", "Dokl", "Ilosc_Jedn", "Dokl_Jedn", "Blok",
                 "Mnoznik", "Mnoznik_dokl", "Wariant_id", "R", "M", "S", "Rabat_Wart"}},
      {"Element", {"Id", "Nr", "Scal", "Jedn", "Wartosc", "Ilosc", "Dokl", "Ilosc_Jedn", "Dokl_Jedn", "Blok",
                   "Mnoznik", "Mnoznik_dokl", "Wariant_id", "R", "M", "S", "Rabat_Wart"}},
      {"Pozycja", {"Id", "Nr", "Jedn", "Ilosc", "Dokl", "Krotnosc", "Wartosc", "Krotnosc_dokl", "Blok", "Ruszt_idx",
                   "Rabat_Wart", "Wariant_id", "R", "M", "S", "Norma", "Poz_Normowa"}},
      {"Scalona", {"Id", "Nr", "Jedn", "Ilosc", "Dokl", "Krotnosc", "Wartosc", "Krotnosc_dokl", "Blok", "Ruszt_idx",
                   "Rabat_Wart", "Wariant_id", "R", "M", "S", "Norma", "Poz_Normowa"}},
      {"Transport", {"Id", "Nr", "Ilosc", "Odleglosc", "Wartosc", "Blok", "Rabat_Wart", "Wariant_id"}},
      {"Komentarz", {"Id", "Nr", "Wariant_id"}},
      {"Katalog", {"Podstawa", "Nazwa", "Nr", "Tab", "Kol", "Wer"}},
      {"Naklad_RMS", {"Idx", "Typ", "Ss", "Ss_Ex", "Jedn", "Rabat_proc", "Rabat_kwota", "Amort_proc", "Amort_kwota",
                      "Cena_Bez_Kz", "Wsp", "Typ_Wsp", "Cena", "Nazwa", "Waluta", "Kurs", "Cena_Waluta", "Zrodlo",
                      "Data_Waluta"}},
      {"Naklad", {"Idx", "Norma", "Wsp_RMS", "Blok", "Mat_Inw_Full", "Ilosc_Inw", "Mat_Inw", "Norma_Stala", "Np",
                  "Wariant_id", "Nazwa_do_Poz", "Grupa"}},
      {"Dodatek", {"Wartosc", "Opis", "Typ", "Blok", "Rabat_Wart", "Wariant_id"}},
      {"Waluta", {"Typ", "Kurs", "Przelicznik", "Data"}},
  };
  return orders;
}

// One opening tag as read from its line, with the attributes in file order, which the order check
// needs; a map would lose it.
struct Tag {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attrs;
  // Returns null for an absent attribute, so callers can tell it from one written with an empty
  // value. The pointer leads into attrs and is good as long as the tag lives unchanged.
  const std::string* attr(const char* n) const {
    for (const auto& a : attrs)
      if (a.first == n) return &a.second;
    return nullptr;
  }
};

// Counts the characters after the first point: "120.500" has 7 characters with the point at index
// 3, so 7 - 3 - 1 = 3. A value without a point has 0 decimals.
inline int decimals_of(const std::string& v) {
  std::size_t dot = v.find('.');
  return dot == std::string::npos ? 0 : static_cast<int>(v.size() - dot - 1);
}

// Problems of a file, one per line; empty when the file is sound.
inline std::vector<std::string> check(const std::string& bytes) {
  // Problems pile up here and reading goes on after each, so one run can show several. An unclosed
  // header comment is the exception that ends the check, because the start of the body is then
  // unknown.
  std::vector<std::string> problems;
  auto bad = [&](int line, const std::string& what) {
    problems.push_back("line " + std::to_string(line) + ": " + what);
  };
  const std::string head =
      "<?xml version=\"1.0\"  encoding=\"iso-8859-2\"?>\r\n<!--\r\n  Format \"Wentelor\" (WTE) w wersji 1.3.0\r\n";
  // The comparison is byte for byte, including the two blanks before encoding and the line ends. A
  // file shorter than the header simply compares unequal.
  if (bytes.compare(0, head.size(), head) != 0) bad(1, "declaration or header comment");
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) {
      bad(0, "bare line feed at byte " + std::to_string(i));
      break;
    }
    if (bytes[i] == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n')) {
      bad(0, "carriage return without line feed at byte " + std::to_string(i));
      break;
    }
  }
  const std::size_t end_comment = bytes.find("-->\r\n");
  if (end_comment == std::string::npos) {
    bad(0, "header comment not closed");
    return problems;
  }

  static const std::regex f2("-?[0-9]+\\.[0-9]{2}");
  static const std::regex d("-?[0-9]+");
  static const std::regex x("[0-9A-F]+");
  // These amounts need exactly two decimals, and the rule hangs on the element as well as the
  // attribute: Wartosc is tested on Kosztorys but not on Pozycja. The integer names in d_attrs are
  // tested on whatever element carries them.
  static const std::map<std::string, std::set<std::string>> f2_attrs = {
      {"Kosztorys", {"Wartosc"}}, {"Rozdzial", {"Wartosc"}}, {"Grupa", {"Wartosc"}}, {"Element", {"Wartosc"}},
      {"Dodatek", {"Wartosc"}},   {"Transport", {"Odleglosc"}}, {"Standard", {"Cena_r_g", "Kz"}},
      {"Naklad_RMS", {"Cena", "Cena_Bez_Kz", "Wsp"}}};
  static const std::set<std::string> d_attrs = {"Idx", "Dokl", "Scal", "Ss", "Ss_Ex", "Dokl_Jedn", "Mnoznik_dokl",
                                                "Krotnosc_dokl", "Przelicznik", "Rob_Razem"};

  std::istringstream in(bytes.substr(end_comment + 5));
  std::vector<std::string> open;
  std::set<std::string> ids;
  // The value -1 means that no table has been closed yet at this level. The bottom entry belongs
  // to the estimate, and each opened Rozdzial puts its own on top, so a chapter does not fall back
  // on the table of its parent.
  std::vector<int> table_sizes = {-1};  // the resource table that governs each open estimate or chapter
  int rms_count = 0;
  std::string last_key;
  // Counts the line feeds before the end of the comment, so it starts as the number of the line
  // that holds the comment's end. The loop adds one before it looks at a line, which gives the
  // first body line its right number.
  int line_no = static_cast<int>(std::count(bytes.begin(), bytes.begin() + end_comment, '\n')) + 1;
  for (std::string line; std::getline(in, line);) {
    ++line_no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::size_t indent = line.find_first_not_of(' ');
    std::string rest = line.substr(indent);
    const bool closing = rest.rfind("</", 0) == 0;
    // A closing tag stands at the indentation of its opening tag, one level less than the current
    // stack depth. With two elements open, a child is wanted at 4 blanks and the closing tag of
    // the inner one at 2.
    const std::size_t depth = closing ? open.size() - (open.empty() ? 0 : 1) : open.size();
    if (indent != 2 * depth) bad(line_no, "indentation " + std::to_string(indent) + ", wanted " + std::to_string(2 * depth));
    if (closing) {
      std::string name = rest.substr(2, rest.find('>') - 2);
      // A closing tag that does not match leaves the stack as it is, so the element stays open and
      // later lines may be reported as well.
      if (open.empty() || open.back() != name) {
        bad(line_no, "closes " + name + " out of order");
        continue;
      }
      open.pop_back();
      // The count becomes the table size once the table is closed, so a table must stand before
      // the entries that use it. Leaving a chapter uncovers the size of the level around it.
      if (name == "Tablica_RMS") table_sizes.back() = rms_count;
      if (name == "Rozdzial") table_sizes.pop_back();
      continue;
    }
    if (rest.empty() || rest[0] != '<') {
      bad(line_no, "not an element");
      continue;
    }
    // <Name a="v" ...> or .../> or <Name>text</Name>
    Tag tag;
    std::size_t p = 1;
    while (p < rest.size() && rest[p] != ' ' && rest[p] != '>' && rest[p] != '/') ++p;
    tag.name = rest.substr(1, p - 1);
    // Each pass starts on the blank before an attribute and ends just behind its closing quote.
    // Values are cut at the quotes, so a blank, slash or angle bracket inside one does not end the
    // tag. A second blank would become part of the next name, which is then reported as unknown.
    while (p < rest.size() && rest[p] == ' ') {
      std::size_t eq = rest.find("=\"", p);
      std::size_t close = eq == std::string::npos ? eq : rest.find('"', eq + 2);
      if (close == std::string::npos) {
        bad(line_no, "broken attribute");
        break;
      }
      tag.attrs.emplace_back(rest.substr(p + 1, eq - p - 1), rest.substr(eq + 2, close - eq - 2));
      p = close + 1;
    }
    const bool empty = rest.compare(p, 2, "/>") == 0;
    // Recognises text written on one line by its ending: for <Opis>abc</Opis> the last 4 + 3
    // characters are </Opis>. Such an element is complete and must not go on the stack.
    const bool text_element = !empty && rest.size() > tag.name.size() + 3 &&
                              rest.compare(rest.size() - tag.name.size() - 3, std::string::npos, "</" + tag.name + ">") == 0;
    if (!vocabulary().count(tag.name)) bad(line_no, "unknown element " + tag.name);
    for (const auto& [n, v] : tag.attrs) {
      if (!vocabulary().count(n)) bad(line_no, "unknown attribute " + n);
      auto f = f2_attrs.find(tag.name);
      if (f != f2_attrs.end() && f->second.count(n) && !std::regex_match(v, f2)) bad(line_no, n + " not in 0.00 form: " + v);
      if (d_attrs.count(n) && !std::regex_match(v, d)) bad(line_no, n + " not an integer: " + v);
      if (n == "Id" && !std::regex_match(v, x)) bad(line_no, "Id not upper-case hexadecimal: " + v);
    }
    auto order = attribute_orders().find(tag.name);
    if (order != attribute_orders().end()) {
      // The position moves forward through the fixed order and does not go back. For Format,
      // Sub_Wer is found at 1 and the search goes on from 2, so a Wersja after it runs off the end
      // and is reported, while a left out attribute is just stepped over. A repeated attribute
      // fails the same way.
      std::size_t at = 0;
      for (const auto& [n, v] : tag.attrs) {
        while (at < order->second.size() && order->second[at] != n) ++at;
        if (at == order->second.size()) {
          bad(line_no, tag.name + ": attribute " + n + " out of order");
          break;
        }
        ++at;
      }
    }
    // The set spans the whole file, so an Id must be unique across chapters and kinds of element.
    // Ids are compared as text.
    if (const std::string* id = tag.attr("Id"); id && !ids.insert(*id).second) bad(line_no, "Id " + *id + " twice");
    // The quantity must be written with as many decimals as Dokl says: 120.500 goes with 3, and
    // 120.50 with 3 is a problem.
    if (const std::string* dokl = tag.attr("Dokl"); dokl && tag.attr("Ilosc") && tag.name != "Transport" &&
                                                  decimals_of(*tag.attr("Ilosc")) != std::atoi(dokl->c_str()))
      bad(line_no, "Dokl " + *dokl + " but Ilosc " + *tag.attr("Ilosc"));
    if (tag.name == "Naklad_RMS") {
      const std::string* idx = tag.attr("Idx");
      // Indexes run from 0 without gaps within a table. The counter goes up even after a wrong
      // Idx, so one bad entry does not make the following ones fail.
      if (!idx || std::atoi(idx->c_str()) != rms_count) bad(line_no, "Naklad_RMS out of sequence");
      ++rms_count;
      // Entries follow the bytes of their symbol in memory, least significant first.
      const std::uint32_t ss = tag.attr("Ss") ? static_cast<std::uint32_t>(std::strtoul(tag.attr("Ss")->c_str(), nullptr, 10)) : 0;
      std::string key;
      // Builds a four-byte key from the low byte upwards, zero bytes included. Symbol 256 gives 00
      // 01 00 00 and symbol 1 gives 01 00 00 00, so 256 must come before 1, unlike in numeric
      // order. Equal keys may follow each other.
      for (int b = 0; b < 4; ++b) key += static_cast<char>((ss >> (8 * b)) & 0xFF);
      if (key < last_key) bad(line_no, "Tablica_RMS out of key order");
      last_key = key;
    }
    if (tag.name == "Tablica_RMS") {
      // Each table starts its own numbering and key order, so nothing may carry over from the
      // table before.
      rms_count = 0;
      last_key.clear();
    }
    if (tag.name == "Naklad" && !open.empty() && open.back() == "Naklady") {
      const std::string* idx = tag.attr("Idx");
      // A missing Idx becomes -1 and is rejected like an index past the end. With a table of 3
      // entries 0 to 2 are good; with no table the size is -1 and each index fails.
      const int i = idx ? std::atoi(idx->c_str()) : -1;
      if (i < 0 || i >= table_sizes.back()) bad(line_no, "Naklad Idx outside its resource table");
    }
    if (tag.name == "Rozdzial") table_sizes.push_back(-1);
    // Only elements that await a closing tag on a later line go on the stack; self-closed ones and
    // one-line texts are finished here.
    if (!empty && !text_element) open.push_back(tag.name);
  }
  if (!open.empty()) bad(line_no, "unclosed " + open.back());
  return problems;
}

}  // namespace wte_check
