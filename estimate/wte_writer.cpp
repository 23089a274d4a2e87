/*
 * Writes an estimate as one XML document. write_with opens the output, a Writer walks the tree
 * from the root, and closing the output gives the final status. Attributes gather in an Attrs
 * object, which passes them on only at open() or empty(). The order of the sections matters:
 * variants are numbered before nodes refer to them, and each resource table precedes the positions
 * that index it. Numbers are turned into text without the process locale, by a short exact path
 * where possible.
 */
#include "estimate/wte_writer.h"

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <span>
#include <vector>

#include "estimate/catalogue_record.h"
#include "estimate/currency_set.h"
#include "estimate/estimate_nodes.h"
#include "estimate/wte_writer_impl.h"
#include "kv/kvtxlib/kv_uid.h"
#include "kv/kvtxlib/kv_version.h"
#include "kv/kvtxlib/xml_encoding.h"
#include "kv/kvtxlib/xml_writer.h"

namespace wte {

namespace {

const char* const method_names[] = {"Szczegolowa", "UPZP", "Uproszczona"};
const char* const detailed_variant_names[] = {"Formula_1", "Formula_2"};
const char* const tender_variant_names[] = {"Zysk_z_Sumy", "Suma_Zyskow"};
// The empty third entry serves overhead settings of 2 and above.
const char* const overhead_base_names[] = {"Elem", "Poz", ""};
// The order must follow the list kinds 0 to 4 by which write_xml_cenniki indexes it.
const int price_list_elements[] = {WX_Rob, WX_Mat, WX_Sprz, WX_Uprosz, WX_Scal};

// The attribute lets the compiler check the arguments against the format string.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
  // vsnprintf never writes past the buffer; a longer text is cut to 399 characters and a
  // terminating zero.
  char buf[400];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  // Numbers in the file never follow the process locale: a decimal comma that a switched
  // locale would give is put back to a point (these texts hold numbers only).
  for (char* p = buf; *p; ++p)
    if (*p == ',') *p = '.';
  return buf;
}

// Leaves the element out altogether, where a plain xml_text_element call would be made for an
// empty text as well.
void text_element_if_not_empty(int id, const KvStr& text) {
  if (!text.is_empty()) xml_text_element(id, text.c_str());
}

// The header comment after the declaration: format line, then who defines the format.
// Bytes of the exchange file as it must read, kept as escapes: they go out unmapped.
constexpr const char* header_lines[] = {
    "  Plik wymiany danych kosztorysowych.",
    "  Wytw\xF3rca formatu: Tarkvel.",
    "  Adres: zob. strona internetowa wytw\xF3rcy.",
    "  Strona: http://www.tarkvel.pl",
    "  Format mo\xBFna odczytywa\xE6 i zapisywa\xE6 bez op\xB3" "at.",
    "  Opis formatu jest dost\xEApny u wytw\xF3rcy.",
    // Raw lines are not mapped to ISO-8859-2: only letters with the same code in both.
    "  Zmiany formatu og\xB3" "asza wytw\xF3rca.",
};

}  // namespace

namespace {

// The number texts the file holds by the thousand are made by to_chars, which gives what
// printf gives in the "C" locale for the same conversion and precision; a text longer
// than printf's buffer above (a huge value written with many decimals) stays printf's, cut
// where it cuts it.
constexpr std::size_t number_room = number_chars - 1;

// A decimal m / 10^k, m below 10^15, k from 0 up to max_k, that reads back as the
// positive number a: the one of fewest decimals. Division of two doubles rounds as
// reading the decimal rounds, and m and 10^k are exact doubles.
struct Short_Decimal {
  // The value is m / 10^k, so 1.25 is held as m 125 and k 2.
  std::uint64_t m = 0;
  int k = 0;
};

// Powers of ten up to 1e22 are exact in a double. The read-back test in short_decimal relies on
// that, so the table must not be extended beyond it.
constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                             1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};
constexpr int most_decimals = static_cast<int>(std::size(powers)) - 1;

// Tries 0, 1, 2 and more decimals until one reads back exactly. For 0.07 the candidates are 0,
// then 1/10, then 7/100, which equals 0.07, so m is 7 and k is 2. A number that needs more than
// max_k decimals gives false.
bool short_decimal(double a, int max_k, Short_Decimal& out) {
  for (int k = 0; k <= max_k && k <= most_decimals; ++k) {
    const double scaled = a * powers[k];
    // From 1e15 on, the value would need more than 15 digits. The negated comparison also stops
    // NaN, before the cast to an integer that would be undefined for it.
    if (!(scaled < 1e15)) return false;
    const auto m = static_cast<std::uint64_t>(scaled + 0.5);
    // The multiplication above may have rounded, so its result is only a candidate; this division
    // decides.
    if (static_cast<double>(m) / powers[k] == a) {
      out = {m, k};
      // A last digit 0 is no decimal of it.
      while (out.k > 0 && out.m % 10 == 0) {
        out.m /= 10;
        --out.k;
      }
      return true;
    }
  }
  return false;
}

// The digits of d with its point k places from the right, at least `decimals` of them
// after the point (none and no point when both are 0), written at out; the end.
char* put_decimal(char* out, const Short_Decimal& d, int decimals) {
  // 24 characters are enough for the 20 digits of the largest 64-bit number.
  char digits[24];
  const std::size_t n = static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, d.m).ptr - digits);
  const std::size_t k = static_cast<std::size_t>(d.k);
  // With 3 decimals, m 125 and k 2 give "1", the point, "25" and one filling zero: 1.250. With m 5
  // and k 3 there is no digit before the point, so "0" is written, then two zeros and the 5:
  // 0.005.
  if (n > k) {
    std::memcpy(out, digits, n - k);
    out += n - k;
  } else {
    *out++ = '0';
  }
  const std::size_t after = std::max(k, static_cast<std::size_t>(decimals));
  if (after == 0) return out;
  *out++ = '.';
  // Zeros between the point and the first digit, needed when m has fewer digits than k.
  if (n < k) out = std::fill_n(out, k - n, '0');
  const std::size_t shown = std::min(n, k);
  std::memcpy(out, digits + (n > k ? n - k : 0), shown);
  return std::fill_n(out + shown, after - k, '0');
}

// What printf's buffer above holds of a text: it cuts the longer ones.
std::size_t put_formatted(char* out, const std::string& text) {
  // The room is one less than number_chars, which leaves space for the terminating zero that
  // add_made puts after the text.
  const std::size_t n = std::min(text.size(), number_room);
  std::memcpy(out, text.data(), n);
  return n;
}

}  // namespace

// Writes v with a fixed number of decimals at out and returns the length, without a terminating
// zero. The buffer must hold number_chars bytes and decimals must not be negative; fmt_fn and
// add_fn see to that. The short decimal is tried first, then to_chars, and printf only when the
// text does not fit.
std::size_t fixed_chars(double v, int decimals, char* out) {
  // A decimal of at most `decimals` decimals that reads back as v stands within half a
  // unit of v's last decimal while v is below 2^52 / 10^decimals (here well below): its
  // digits are what rounding v gives.
  const double a = std::fabs(v);
  Short_Decimal d;
  // The bound on decimals is tested first, because it keeps powers[decimals] inside the table.
  // With 2 decimals the short path takes values below 4.5e10. Zero is let in separately, since
  // isnormal(0) is false; d then stays at 0/1 and gives 0.00.
  if (decimals <= most_decimals &&
      (a == 0 || (std::isnormal(a) && a < 4.5e12 / powers[decimals] && short_decimal(a, decimals, d)))) {
    char* end = out;
    // signbit also sees the sign of negative zero, which printf writes as well.
    if (std::signbit(v)) *end++ = '-';
    return static_cast<std::size_t>(put_decimal(end, d, decimals) - out);
  }
  // Infinities and NaN also come this way, as they fail the isnormal test.
  const auto [end, ec] = std::to_chars(out, out + number_room, v, std::chars_format::fixed, decimals);
  if (ec != std::errc()) return put_formatted(out, formatted("%.*lf", decimals, v));
  return static_cast<std::size_t>(end - out);
}

std::size_t g15_chars(double v, char* out) {
  // A decimal of at most 15 significant digits that reads back as a normal v is what
  // "%.15g" gives: v lies closer to it than half a unit of the 15th digit. From 10^-4 on
  // "%g" writes it without an exponent, as its digits stand.
  const double a = std::fabs(v);
  Short_Decimal d;
  // 18 decimals are enough: for a value of at least 1e-4, the 15th significant digit stands no
  // further than the 18th decimal place.
  if (a == 0 || (a >= 1e-4 && std::isnormal(a) && short_decimal(a, 18, d))) {
    char* end = out;
    if (std::signbit(v)) *end++ = '-';
    return static_cast<std::size_t>(put_decimal(end, d, 0) - out);
  }
  const auto [end, ec] = std::to_chars(out, out + number_room, v, std::chars_format::general, 15);
  if (ec != std::errc()) return put_formatted(out, formatted("%.15lg", v));
  return static_cast<std::size_t>(end - out);
}

// The longest value, the smallest long long, takes 20 characters including its sign, so the
// conversion always fits in 24.
std::size_t d_chars(long long v, char* out) {
  return static_cast<std::size_t>(std::to_chars(out, out + 24, v).ptr - out);
}

std::string fmt_d(long long v) {
  char buf[24];
  return std::string(buf, d_chars(v, buf));
}
std::string fmt_f2(double v) { return fmt_fn(v, 2); }
std::string fmt_g15(double v) {
  char buf[number_chars];
  return std::string(buf, g15_chars(v, buf));
}
// A negative number of decimals is taken as 0.
std::string fmt_fn(double v, int decimals) {
  char buf[number_chars];
  return std::string(buf, fixed_chars(v, decimals < 0 ? 0 : decimals, buf));
}
// A 64-bit value has at most 16 hexadecimal digits. to_chars gives lower case, so the letters are
// raised afterwards; there are no leading zeros, and 175 becomes AF.
std::string fmt_x(std::uint64_t v) {
  char buf[20];
  char* end = std::to_chars(buf, buf + sizeof buf, v, 16).ptr;
  for (char* p = buf; p != end; ++p)
    if (*p >= 'a') *p = static_cast<char>(*p - 'a' + 'A');
  return std::string(buf, end);
}

// Years are counted from 1 March, so a leap day is the last day of its year. Day 25569 gives z
// 719468, era 4, doe 135080, yoe 369, doy 306 and mp 10, which is January 1 of year 1969 + 1, that
// is 1970.
std::string fmt_day_number(std::int32_t days) {
  // Civil date from the day number (days from 1899-12-30; 1970-01-01 is 25569).
  long long z = static_cast<long long>(days) - 25569 + 719468;
  // Division of integers cuts towards zero; the shift for negative z makes it round down, so doe
  // stays within 0 to 146096.
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const long long doe = z - era * 146097;
  // The corrections take out the leap days of the 400-year era before dividing by 365, so yoe
  // stays within 0 to 399.
  const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = yoe + era * 400;
  const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months run from 0 for March to 11 for February. Five months from March on have 153 days, which
  // lets one formula cover the uneven lengths.
  const long long mp = (5 * doy + 2) / 153;
  const long long d = doy - (153 * mp + 2) / 5 + 1;
  const long long m = mp < 10 ? mp + 3 : mp - 9;
  // January and February belong to the March-based year before, so the calendar year is one
  // higher.
  if (m <= 2) ++y;
  return formatted("%04lld-%02lld-%02lld", y, m, d);
}

// Keeps a zero-terminated copy, so the caller may pass a temporary. Short texts share the inline
// buffer and longer ones get a heap block of their own, whose address stays the same when spilled_
// grows. The stored pointers may lead into this object, so they are valid only while it stays in
// place.
Attrs& Attrs::add(int id, std::string_view value) {
  const char* kept = nullptr;
  // The strict comparison leaves one byte for the terminating zero.
  if (value.size() < inline_bytes - used_) {
    char* at = text_ + used_;
    // An empty view may have a null pointer, which memcpy must not be given even for zero bytes.
    if (!value.empty()) std::memcpy(at, value.data(), value.size());
    at[value.size()] = '\0';
    used_ += value.size() + 1;
    kept = at;
  } else {
    auto room = std::make_unique<char[]>(value.size() + 1);
    if (!value.empty()) std::memcpy(room.get(), value.data(), value.size());
    room[value.size()] = '\0';
    kept = room.get();
    spilled_.push_back(std::move(room));
  }
  return keep(id, kept);
}

// A number's text is plain ASCII with no escape in it (digits, sign, point, exponent,
// "inf", "nan"): the writer takes it with its length, as it stands.
template <class Put>
Attrs& Attrs::add_made(int id, Put put) {
  // The length is not known in advance, so the number is written straight into the buffer only
  // when the longest one would fit. Otherwise it is made in a local buffer and goes through add(),
  // which may still find room for its real length.
  if (inline_bytes - used_ < number_chars) {
    char buf[number_chars];
    const std::size_t n = put(buf);
    add(id, std::string_view(buf, n));
    last_plain(n);
    return *this;
  }
  char* at = text_ + used_;
  const std::size_t n = put(at);
  at[n] = '\0';
  used_ += n + 1;
  keep(id, at);
  last_plain(n);
  return *this;
}

// Must follow directly after the attribute was kept, since it marks the last one. That one is in
// items_ while the count is within inline_items, and otherwise at the end of all_items_.
void Attrs::last_plain(std::size_t length) {
  Xml_Attr_Value& a = count_ <= inline_items ? items_[count_ - 1] : all_items_.back();
  a.plain_length = static_cast<int>(length);
}

Attrs& Attrs::add_d(int id, long long v) {
  return add_made(id, [v](char* out) { return d_chars(v, out); });
}

Attrs& Attrs::add_g15(int id, double v) {
  return add_made(id, [v](char* out) { return g15_chars(v, out); });
}

Attrs& Attrs::add_fn(int id, double v, int decimals) {
  return add_made(id, [v, decimals](char* out) { return fixed_chars(v, decimals < 0 ? 0 : decimals, out); });
}

// The list has to be contiguous for the span in start(). The first attribute beyond inline_items
// therefore moves the earlier ones to all_items_ as well, and from then on only that vector is
// used.
Attrs& Attrs::keep(int id, const char* kept) {
  if (count_ < inline_items) {
    items_[count_] = {id, kept, 0};
  } else {
    if (all_items_.empty()) all_items_.assign(items_, items_ + inline_items);
    all_items_.push_back({id, kept, 0});
  }
  ++count_;
  return *this;
}

void Attrs::start(int element) const {
  const Xml_Attr_Value* v = count_ <= inline_items ? items_ : all_items_.data();
  xml_start_tag_attr_list(element, std::span<const Xml_Attr_Value>(v, count_));
}

// Leaves the element open; the caller has to close it with xml_close_tag and the same id.
void Attrs::open(int element) const {
  start(element);
  xml_end_start_tag();
}

void Attrs::empty(int element) const {
  start(element);
  xml_end_empty_tag();
}

Writer::Writer(Koszt_Node* root, const Wte_Sources& sources) : root_(root), sources_(sources) {}
Writer::~Writer() = default;

// The caller's node_id function, when given, replaces the node's own id throughout the file.
std::string Writer::id_of(const Base_Node* node) const {
  return fmt_x(sources_.node_id ? sources_.node_id(*node) : node->id);
}

// Zero, negative values and NaN give no attribute. The test is made before rounding, so 0.004 is
// written as 0.00.
void Writer::write_xml_amount_attr(Attrs& a, int id, double value) {
  if (value > 0) a.add(id, fmt_f2(value));
}

// Numbers count from 1, as in the list of variants; 0 means the identity is not listed. Until
// write_xml_warianty has filled variant_ids_, every lookup gives 0.
int Writer::variant_index_of(std::uint32_t identity) const {
  for (std::size_t i = 0; i < variant_ids_.size(); ++i)
    if (variant_ids_[i] == identity) return static_cast<int>(i) + 1;
  return 0;
}

void Writer::write_document() {
  xml_write_raw("<!--\n");
  xml_write_raw(formatted("  Format \"Wentelor\" (WTE) w wersji %d.%d.%d\n", 1, 3, 0).c_str());
  for (const char* line : header_lines) {
    xml_write_raw(line);
    xml_write_raw("\n");
  }
  xml_write_raw("-->\n");

  const bool chapters = root_->is_chaptered_estimate();
  Attrs()
      .add(WX_Nazwa, chapters ? root_->display_name() : root_->nazwa.c_str())
      .add_fn(WX_Wartosc, root_->value(), 2)
      .add(WX_Waluta, currency_code_text(root_->waluty_set().waluta))
      .open(WX_Kosztorys);
  Attrs().add(WX_Wersja, "1").add(WX_Sub_Wer, "3").add(WX_Sub_Sub_Wer, "0").open(WX_Format);
  xml_close_tag(WX_Format);

  int major = sources_.version_major;
  int minor = sources_.version_minor;
  // If either part of the version is negative, both are taken from the program, so a mixed version
  // cannot arise.
  if (major < 0 || minor < 0) {
    major = kv_program_version().major;
    minor = kv_program_version().minor;
  }
  std::uint64_t mark = 0;
  if (sources_.provenance_mark)
    mark = sources_.provenance_mark();
  else
    (void)make_checked_uid64(&mark);
  Attrs()
      .add(WX_Nazwa, "Vessaro")
      .add_d(WX_Wersja, major)
      .add_d(WX_Sub_Wer, minor)
      .add(WX_Made_In_Tarkvel, fmt_x(mark))
      .empty(WX_Program);

  // Starts the numbering of the variants afresh for this document.
  variant_ids_.clear();
  if (root_->is_flat_estimate())
    write_xml_estimate_flat(root_);
  else
    write_xml_estimate_chapters(root_);
  xml_close_tag(WX_Kosztorys);
}

// The estimate's own sections, the same whether it has chapters or not.
void Writer::write_xml_estimate_sections(Ktrd_Node* node) {
  // write_xml_warianty must stay ahead of write_xml_dodatki and of all nodes after it, because
  // their variant numbers are looked up in the list it fills.
  write_xml_dane_ogolne(node);
  write_xml_cenniki(node);
  write_xml_waluty(node->waluty_set());
  write_xml_cpv(node);
  write_xml_sposob_licz(node);
  write_xml_narzuty(node);
  write_xml_stale(node);
  write_xml_warianty(node);
  write_xml_dodatki(node);
  write_xml_dokladnosci(node);
}

// Without chapters there is one resource table for the whole estimate. It is written before the
// groups and elements and released only after the last position that refers to it.
void Writer::write_xml_estimate_flat(Ktrd_Node* node) {
  write_xml_estimate_sections(node);
  write_xml_tablica_rms(node);
  write_xml_ko_gr_el(node);
  free_rms_entries();
}

// The estimate itself has no resource table here; each chapter writes its own, so an Idx has
// meaning only within its chapter.
void Writer::write_xml_estimate_chapters(Ktrd_Node* node) {
  write_xml_estimate_sections(node);
  for (Base_Node* c = node->first_child_node(); c; c = c->next_node()) {
    if (c->typ == NT_ROZDZ)
      write_xml_rozdzial(static_cast<Ktrd_Node*>(c));
    else if (c->typ != NT_DODATKI)
      write_xml_komentarz(c);
  }
}

// A chapter repeats the sections it can have of its own. Currencies, calculation method, variants
// and rounding are written for the estimate only.
void Writer::write_xml_rozdzial(Ktrd_Node* node) {
  Attrs a;
  a.add(WX_Id, id_of(node)).add(WX_Nr, node->nr.c_str()).add_d(WX_Scal, node->scal).add_fn(WX_Wartosc, node->value(), 2);
  write_xml_node_attrs(a, node);
  a.open(WX_Rozdzial);
  xml_text_element(WX_Nazwa, node->nazwa.c_str());
  xml_text_element(WX_Podstawa, node->podstawa.c_str());
  write_xml_notatka(node);
  write_xml_dane_ogolne(node);
  write_xml_cenniki(node);
  write_xml_cpv(node);
  write_xml_obmiary(node);
  write_xml_dodatki(node);
  write_xml_narzuty(node);
  write_xml_stale(node);
  write_xml_tablica_rms(node);
  write_xml_ko_gr_el(node);
  free_rms_entries();
  xml_close_tag(WX_Rozdzial);
}

void Writer::write_xml_dane_ogolne(Ktrd_Node* node) {
  xml_open_tag(WX_Dane_Ogolne);
  // The text holds two digits each for year, month and day, and the century is always 20: a year
  // of 07 becomes 2007.
  if (node->has_date()) {
    const char* d = node->date();
    Attrs()
        .add(WX_Rok, std::string("20") + std::string(d, 2))
        .add(WX_Miesiac, std::string(d + 2, 2))
        .add(WX_Dzien, std::string(d + 4, 2))
        .empty(WX_Data);
  }
  xml_text_element(WX_Nazwa, node->nazwa.c_str());
  text_element_if_not_empty(WX_Budowa, node->budowa);
  text_element_if_not_empty(WX_Obiekt, node->obiekt);
  text_element_if_not_empty(WX_Lokalizacja, node->lokalizacja);
  text_element_if_not_empty(WX_Zamawiajacy, node->zamawiajacy);
  text_element_if_not_empty(WX_Opracowujacy, node->opracowujacy);
  text_element_if_not_empty(WX_Wykonawca, node->wykonawca);
  if (!node->autorzy.empty()) {
    xml_open_tag(WX_Autorzy);
    for (const AUTOR_ITEM& a : node->autorzy)
      Attrs().add(WX_Nazwisko, a.nazwisko.c_str()).add(WX_Funkcja, a.funkcja.c_str()).empty(WX_Autor);
    xml_close_tag(WX_Autorzy);
  }
  text_element_if_not_empty(WX_Charakterystyka, node->charakterystyka);
  text_element_if_not_empty(WX_Zalozenia, node->zalozenia);
  text_element_if_not_empty(WX_Klauzula, node->klauzula);
  text_element_if_not_empty(WX_Warunki_Kontraktu, node->warunki_kontraktu);
  const CALC_BLOCK& calc = node->calc();
  // The rate is given only for the KZ_EKSTRA setting outside the CDC_UPZP method; in the other
  // cases 0.00 is written.
  const double kz = (calc.kz == KZ_EKSTRA && calc.calculate != CDC_UPZP) ? node->narzuty_table().poz[0].wart[NARZ_M] : 0;
  Attrs()
      .add_fn(WX_Cena_r_g, node->labour_rate(), 2)
      .add_fn(WX_Kz, kz, 2)
      .add_d(WX_Rob_Razem, calc.rob_razem)
      .empty(WX_Standard);
  xml_close_tag(WX_Dane_Ogolne);
}

void Writer::write_xml_cenniki(Ktrd_Node* node) {
  xml_open_tag(WX_Cenniki);
  for (int k = 0; k < CENNIK_KINDS; ++k) {
    const Cennik_Item_Vct& list = price_list(node->cenniki, k);
    // Empty lists are skipped, but the Cenniki wrapper is written in any case.
    if (list.count() == 0) continue;
    Attrs().add_d(WX_Ceny_do_cennika, list.flaga).open(price_list_elements[k]);
    for (std::size_t i = 0; i < list.count(); ++i) Attrs().add(WX_Nazwa, list.at(i).name_text()).empty(WX_Cennik);
    xml_close_tag(price_list_elements[k]);
  }
  xml_close_tag(WX_Cenniki);
}

void Writer::write_xml_waluty(Waluty& set) {
  xml_open_tag(WX_Waluty);
  for (const auto& r : set.records()) {
    Attrs()
        .add(WX_Typ, currency_code_text(r->kod))
        .add_g15(WX_Kurs, r->kurs)
        .add_d(WX_Przelicznik, r->przelicznik)
        .add(WX_Data, fmt_day_number(r->data))
        .empty(WX_Waluta);
  }
  xml_close_tag(WX_Waluty);
}

void Writer::write_xml_sposob_licz(Ktrd_Node* node) {
  const CALC_BLOCK& calc = node->calc();
  const int m = calc.calculate;
  // Settings 0 and 1 are two forms of the detailed method and both give k 0; 2 gives k 1 and 3
  // gives k 2. Below, m still tells the first two apart: 0 is Formula_2 and 1 is Formula_1.
  const int k = m > 0 ? m - 1 : 0;
  Attrs a;
  // Settings above 3 fall back to the first name, so the index stays within the table.
  a.add(WX_Metoda, method_names[k < 3 ? k : 0]);
  if (k == 1) a.add(WX_UPZP_Ex, tender_variant_names[calc.zysk == CDZ_INNY ? 1 : 0]);
  if (k == 0) a.add(WX_Szczeg_Ex, detailed_variant_names[m != 0 ? 0 : 1]);
  // The choice of overhead base exists only for setting 0; all others are written as Elem.
  a.add(WX_Narzuty, m == 0 ? overhead_base_names[calc.overheads < 2 ? calc.overheads : 2] : "Elem");
  if (calc.krotnosc_w_ilosci == 1) a.add(WX_Krotnosc_w_Ilosci, "1");
  if (calc.kz != 0) a.add_d(WX_Kz, calc.kz);
  if (calc.vat_rms != 0) a.add_d(WX_Vat_Rms, calc.vat_rms);
  if (calc.narzut_kwotowy != 0) a.add_d(WX_Narzut_Kwotowy, calc.narzut_kwotowy);
  a.empty(WX_Sposob_Licz);
}

void Writer::write_xml_narzuty(Ktrd_Node* node) {
  const NARZUTY table = node->narzuty_table();  // a copy: the writer only reads it
  const bool tender = node->calc().calculate == CDC_UPZP;
  auto any_positive = [](const NARZUT& n) {
    for (double v : n.wart)
      if (v > 0) return true;
    return false;
  };
  // The profit-like attributes of Zysk and Extra.
  auto profit_attrs = [&](Attrs& a, const NARZUT& n) {
    // A fixed amount displaces the percentage rates: when it is positive, nothing else of the row
    // is written.
    if (n.wart[NARZ_KWOTA] > 0) {
      write_xml_amount_attr(a, WX_Kwota, n.wart[NARZ_KWOTA]);
      return;
    }
    write_xml_amount_attr(a, WX_R, n.wart[NARZ_R]);
    write_xml_amount_attr(a, WX_M, n.wart[NARZ_M]);
    write_xml_amount_attr(a, WX_S, n.wart[NARZ_S]);
    // The tender method has a single rate on indirect costs, read from the NARZ_KP_S place; the
    // other methods write three.
    if (tender) {
      write_xml_amount_attr(a, WX_Kp, n.wart[NARZ_KP_S]);
    } else {
      write_xml_amount_attr(a, WX_Kp_R, n.wart[NARZ_KP_R]);
      write_xml_amount_attr(a, WX_Kp_M, n.wart[NARZ_KP_M]);
      write_xml_amount_attr(a, WX_Kp_S, n.wart[NARZ_KP_S]);
    }
    write_xml_amount_attr(a, WX_Suma, n.wart[NARZ_SUMA]);
  };

  xml_open_tag(WX_Narzuty);
  const NARZUT& kz = table.poz[0];
  if (kz.wart[NARZ_M] != 0) {
    Attrs a;
    write_xml_amount_attr(a, WX_M, kz.wart[NARZ_M]);
    a.empty(WX_Koszty_Zakupu);
  }
  const NARZUT& kp = table.poz[1];
  if (kp.wart[NARZ_R] != 0 || kp.wart[NARZ_M] != 0 || kp.wart[NARZ_S] != 0 || kp.wart[NARZ_KWOTA] > 0) {
    Attrs a;
    // As in profit_attrs, a fixed amount takes the place of the three rates.
    if (kp.wart[NARZ_KWOTA] > 0) {
      write_xml_amount_attr(a, WX_Kwota, kp.wart[NARZ_KWOTA]);
    } else {
      write_xml_amount_attr(a, WX_R, kp.wart[NARZ_R]);
      write_xml_amount_attr(a, WX_M, kp.wart[NARZ_M]);
      write_xml_amount_attr(a, WX_S, kp.wart[NARZ_S]);
    }
    a.empty(WX_Koszty_Posrednie);
  }
  if (any_positive(table.poz[2])) {
    Attrs a;
    profit_attrs(a, table.poz[2]);
    a.empty(WX_Zysk);
  }
  const NARZUT& zc = table.poz[3];
  if (zc.wart[NARZ_R] > 0 || zc.wart[NARZ_S] > 0) {
    Attrs a;
    write_xml_amount_attr(a, WX_R, zc.wart[NARZ_R]);
    write_xml_amount_attr(a, WX_S, zc.wart[NARZ_S]);
    a.empty(WX_Zaklad_Czynny);
  }
  const NARZUT& ws = table.poz[4];
  if (ws.wart[NARZ_R] > 0) Attrs().add_fn(WX_R, ws.wart[NARZ_R], 2).empty(WX_War_Szkodliwe);
  // Rows 5 to 9 of the table are the extra overheads and are numbered 1 to 5 in the file.
  for (int i = 5; i <= 9; ++i) {
    const NARZUT& e = table.poz[i];
    // The name may fill its field with no terminating zero, so it is copied into a buffer one byte
    // longer.
    char name[sizeof e.nazwa + 1];
    std::memcpy(name, e.nazwa, sizeof e.nazwa);
    name[sizeof e.nazwa] = '\0';
    // A row with a name is kept even when all its values are zero; only an unnamed row without a
    // positive value is skipped.
    if (name[0] == '\0' && !any_positive(e)) continue;
    Attrs a;
    a.add_d(WX_Idx, i - 4);
    if (name[0] != '\0') a.add(WX_Nazwa, name);
    profit_attrs(a, e);
    a.empty(WX_Extra);
  }
  const NARZUT& gw = table.poz[10];
  // The sum decides whether the element appears at all; a positive fixed amount then replaces it
  // as the value written.
  if (gw.wart[NARZ_SUMA] > 0) {
    Attrs a;
    if (gw.wart[NARZ_KWOTA] > 0)
      write_xml_amount_attr(a, WX_Kwota, gw.wart[NARZ_KWOTA]);
    else
      write_xml_amount_attr(a, WX_Suma, gw.wart[NARZ_SUMA]);
    a.empty(WX_Gen_Wyk);
  }
  const NARZUT& vat = table.poz[11];
  if (vat.wart[NARZ_SUMA] != 0) {
    Attrs a;
    // Separate VAT rates are given only when the calculation uses them; the common rate follows in
    // both cases.
    if (node->calc().vat_rms != 0) {
      write_xml_amount_attr(a, WX_R, vat.wart[NARZ_R]);
      write_xml_amount_attr(a, WX_M, vat.wart[NARZ_M]);
      write_xml_amount_attr(a, WX_S, vat.wart[NARZ_S]);
    }
    write_xml_amount_attr(a, WX_Suma, vat.wart[NARZ_SUMA]);
    a.empty(WX_VAT);
  }
  const CALC_BLOCK& calc = node->calc();
  // One setting other than zero is enough to write all four, zeros included.
  if (calc.kp_rs_cz || calc.kp_rs_ws || calc.z_rs_cz || calc.z_rs_ws) {
    Attrs()
        .add_d(WX_Kp_RS_cz, calc.kp_rs_cz)
        .add_d(WX_Kp_RS_ws, calc.kp_rs_ws)
        .add_d(WX_Z_RS_cz, calc.z_rs_cz)
        .add_d(WX_Z_RS_ws, calc.z_rs_ws)
        .empty(WX_Zwiekszenia);
  }
  // kz_r and kz_s each travel in an extension element of their own, told apart by its Nazwa, and
  // only when they are not zero.
  if (node->kz_r != 0)
    Attrs().add(WX_Program, "Morvena").add(WX_Nazwa, "Kz_R").add_fn(WX_Wartosc, node->kz_r, 2).empty(WX_Rozsz);
  if (node->kz_s != 0)
    Attrs().add(WX_Program, "Morvena").add(WX_Nazwa, "Kz_S").add_fn(WX_Wartosc, node->kz_s, 2).empty(WX_Rozsz);
  // This is the one place where the estimate's own note is written.
  write_xml_notatka(node);
  xml_close_tag(WX_Narzuty);
}

void Writer::write_xml_stale(Ktrd_Node* node) {
  OBMIARY& tree = node->stale_tree();
  if (!tree.has_lines()) return;
  xml_open_tag(WX_Stale);
  // The constants are written as a flat list, with both the expression and the value computed from
  // it.
  for (Smp_Node* n = tree.root(); n; n = n->next_in_tree()) {
    auto* line = static_cast<Obmiar_Node*>(n);
    Attrs a;
    if (!line->opis.is_empty()) a.add(WX_Opis, line->opis.c_str());
    a.add(WX_Nazwa, line->nazwa.c_str())
        .add(WX_Wyrazenie, line->wyrazenie.c_str())
        .add_g15(WX_Ilosc, line->wartosc)
        .add_d(WX_Stan, line->stan);
    a.empty(WX_Stala);
  }
  xml_close_tag(WX_Stale);
}

void Writer::write_xml_warianty(Ktrd_Node* node) {
  Vrnt_Tree* tree = node->warianty_tree();
  if (!tree || !tree->root()) return;
  xml_open_tag(WX_Warianty);
  xml_open_tag(WX_Wariant_typy);
  for (Smp_Node* t = tree->root(); t; t = t->next()) {
    auto* type = static_cast<Vrnt_Node*>(t);
    Attrs().add(WX_Nazwa, type->nazwa.c_str()).open(WX_Wariant_typ);
    for (Smp_Node* s = type->first_child(); s; s = s->next()) {
      auto* sub = static_cast<Vrnt_Node*>(s);
      // The identity is added before the index is taken, so the first sub-type gets 1, the same
      // number variant_index_of later returns. Numbering runs on across the types.
      variant_ids_.push_back(sub->id);
      Attrs()
          .add(WX_Nazwa, sub->nazwa.c_str())
          .add_d(WX_Idx, static_cast<long long>(variant_ids_.size()))
          .empty(WX_Wariant_subtyp);
    }
    xml_close_tag(WX_Wariant_typ);
  }
  xml_close_tag(WX_Wariant_typy);
  Attrs().add(WX_Aktywny, "1").open(WX_Wariant_wart);
  Attrs().add(WX_Nazwa, "Wersja standard").add(WX_Nr, "1").open(WX_Wariant);
  // This second walk has to follow the loop above, since it looks up the numbers given there. It
  // lists the nodes whose flag is set for the tree's current variant.
  for (Smp_Node* n = tree->root(); n; n = n->next_in_tree()) {
    auto* v = static_cast<Vrnt_Node*>(n);
    if (tree->flag_of(v)) Attrs().add_d(WX_Idx, variant_index_of(v->id)).empty(WX_Wariant_id);
  }
  xml_close_tag(WX_Wariant);
  xml_close_tag(WX_Wariant_wart);
  xml_close_tag(WX_Warianty);
}

void Writer::write_xml_dodatki(Ktrd_Node* node) {
  // The additions are looked for only in the first child, so their group has to stand ahead of the
  // chapters, groups and elements.
  Base_Node* group = node->first_child_node();
  if (!group || group->typ != NT_DODATKI || !group->first_child()) return;
  Attrs a;
  double discount = 0;
  if (group->discount(discount) && discount != 0) a.add_g15(WX_Rabat_Wart, discount);
  a.open(WX_Dodatki);
  for (Base_Node* c = group->first_child_node(); c; c = c->next_node()) {
    if (c->typ != NT_DODATEK) continue;
    auto* add = static_cast<Dodatek_Node*>(c);
    Attrs d;
    d.add_fn(WX_Wartosc, add->wartosc, 2).add(WX_Opis, add->nazwa.c_str()).add(WX_Typ,
                                                                                add->procentowy ? "%" : "Kwota");
    if (add->blok) d.add(WX_Blok, "1");
    double r = 0;
    if (add->discount(r) && r != 0) d.add_g15(WX_Rabat_Wart, r);
    if (add->wariant_id) d.add_d(WX_Wariant_id, variant_index_of(add->wariant_id));
    d.empty(WX_Dodatek);
  }
  xml_close_tag(WX_Dodatki);
}

void Writer::write_xml_dokladnosci(Ktrd_Node* node) {
  const Config_Round* r = node->rounding();
  const Config_Round defaults;
  // An estimate without its own rounding settings is written with the defaults of Config_Round;
  // the pointer to the local object is used only within this method.
  if (!r) r = &defaults;
  Attrs()
      .add_d(WX_Typ_Dokl_Nakl, r->round_naklad_type)
      .add_d(WX_Dokl_Nakl, r->round_naklad)
      .add_d(WX_Typ_Dokl_Poz, r->round_ilosc_type)
      .add_d(WX_Dokl_Poz, r->round_ilosc)
      .add_d(WX_Dokl_Obm, r->round_ilosc_posr)
      .empty(WX_Dokladnosci);
}

}  // namespace wte

namespace {

// One body for both kinds of path, which differ only in the xml_open_output they select. A null
// root is refused before the output is touched.
template <typename Path>
Kv_Status write_with(Koszt_Node* root, Path path, const Wte_Sources& sources) {
  if (!root) return Kv_Status::failure(Kv_Status_Kind::internal_error, "brak kosztorysu");
  // The encoding is chosen before the output is opened, so it holds from the first byte written.
  xml_set_encoding(Xml_Encoding::iso_8859_2);
  // The failure names the file and the reason.
  if (auto st = xml_open_output(path, estimate_xml_names, estimate_xml_name_count); !st) return st;
  wte::Writer writer(root, sources);
  // write_document returns no status, so the result of the whole run is taken from closing the
  // output.
  writer.write_document();
  return xml_close_output();
}

}  // namespace

Kv_Status write_estimate_xml(Koszt_Node* root, std::u16string_view path, const Wte_Sources& sources) {
  return write_with(root, path, sources);
}

Kv_Status write_estimate_xml(Koszt_Node* root, std::string_view cp1250_path, const Wte_Sources& sources) {
  return write_with(root, cp1250_path, sources);
}
