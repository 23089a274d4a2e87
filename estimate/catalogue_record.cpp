/*
 * Turns a printed catalogue basis such as KNR 2-02 0101-01 into record fields and back into text,
 * and replaces the position references in measurement formulas by quantities. Parsing tries the
 * tables of known prefixes in a fixed order, then leaves the numbers after the name to one
 * scanner. Formatting works from the same fields, with the variant number taken from the position,
 * and uses stored text where the basis is free. Formula expansion is separate: a Live_Handles
 * index is filled from a tree first, and references are then looked up in it by number.
 */
#include "estimate/catalogue_record.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string_view>

#include "estimate/base_node.h"
#include "estimate/estimate_settings.h"
#include "estimate/measurements.h"
#include "estimate/position_nodes.h"
#include "kv/kvtxlib/kv_cstr.h"
#include "kv/kvtxlib/kv_numtext.h"

void clear_catalogue_record(POZ_KATALOG& rec) { rec = POZ_KATALOG{}; }

void reset_catalogue_record(POZ_KATALOG& rec) {
  clear_catalogue_record(rec);
  set_variant_kind(rec, false);
  rec.wer = 0;
  rec.krotnosc = 1.0;
  rec.krotnosc_dokl = 2;
}

void init_transport_record(POZ_KATALOG& rec) {
  clear_catalogue_record(rec);
  rec.transport.norma[TR_MONTAZ] = 1.0;
  rec.transport.norma[TR_DEMONTAZ] = 1.0;
  rec.transport.norma[TR_PIERWSZE_KM] = 5.0;
  rec.transport.norma[TR_KOLEJNE_KM] = 5.0;
}

void set_variant_kind(POZ_KATALOG& rec, bool in_parentheses) { rec.wer_typ = in_parentheses ? 2 : 1; }

namespace {

// Views: every basis of a printout is tried against each prefix in turn, its length
// measured once instead of once per prefix.
constexpr std::string_view fixed_names[] = {
    "KNR 0-15 ",    "KNR BO-",       "ZKNR PKRE",    "KNPnRPDE",      "KNP 18 D13",    "TZKNC N-K",
    "TZKNBK II ",   "TZKNBK III ",   "TZKNBK IV ",   "TZKNBK V ",     "TZKNBK VI ",    "TZKNBK VII ",
    "TZKNBK VIII ", "TZKNBK XIII ",  "TZKNBK XV ",   "TZKNBK XVI ",   "TZKNBK XVIII ", "TZKNBK XIX ",
    "TZKNBK XXII ", "TZKNBK XXIV ",  "KNR 4-05II",   "KNR 5-03II",
};

// The catalogue number is part of the prefix here, so only table and column remain to be read:
// "KNR 4-05I 0101-02" gives KNR, 405, 101 and 2.
struct Numbered_Alias {
  std::string_view prefix;
  const char* name;
  int number;
};

// The blank after a Roman number keeps "TZKNBK I " from matching "TZKNBK II ". "KNR 4-05I" and
// "KNR 5-03I" have no such blank and rely on fixed_names, which holds their "II" forms, being
// tried first.
const Numbered_Alias numbered_aliases[] = {
    {"KNR 0-15II ", "KNR", 15},
    {"KNR 4-05I", "KNR", 405},
    {"KNR 5-03I", "KNR", 503},
    {"KNR 2-15/GEBERIT", "KNR GEBERIT", 215},
    {"KNR 2-15/ GEBERIT", "KNR GEBERIT", 215},
    {"KNR INSTAL", "KNR INSTAL", 215},
    {"ZN-97/TP S.A.-039", "TPSA", 39},
    {"TZKNBK I ", "TZKNBK", 1},
    {"TZKNBK IX ", "TZKNBK", 9},
    {"TZKNBK X ", "TZKNBK", 10},
    {"TZKNBK XI ", "TZKNBK", 11},
    {"TZKNBK XII ", "TZKNBK", 12},
    {"TZKNBK XIV ", "TZKNBK", 14},
    {"TZKNBK XVII ", "TZKNBK", 17},
    {"TZKNBK XX ", "TZKNBK", 20},
    {"TZKNBK XXI ", "TZKNBK", 21},
    {"TZKNBK XXIII ", "TZKNBK", 23},
    {"ZKNR C-1", "ZKNR C", 1},
    {"ZKNR C-2", "ZKNR C", 2},
};

struct Prefix_Alias {
  std::string_view prefix;
  const char* name;
};

// The first match wins, so a longer prefix must stand before the shorter one it begins with: "KNR
// AT-" before "KNR ", "KNNR-W" before "KNNR".
const Prefix_Alias prefix_aliases[] = {
    {"KNR-W", "KNRW"},   {"KNRW", "KNRW"},     {"KNR AT-", "KNR AT"}, {"KNR AL-", "KNR AL"}, {"KNR BC-", "KNR BC"},
    {"KNR K-", "KNR K"}, {"KNR ", "KNR"},      {"KNNR-W", "KNNRW"},   {"KNNRW", "KNNRW"},    {"KNNR", "KNNR"},
    {"NNRNKB", "NNRNKB"}, {"TPSA", "TPSA"},    {"KNZ-", "KNZ"},
};

// The first byte is compared before the rest: most prefixes end there.
inline bool starts_with(std::string_view text, std::string_view prefix) {
  // Neither view may be empty, as both first bytes are read unchecked. The parser turns away an
  // empty text before it gets here.
  return text[0] == prefix[0] && text.starts_with(prefix);
}

// The whole field is zeroed first, so no tail of an earlier, longer name stays in the record.
// max_chars leaves out the terminator and must not exceed 20, since nazwa has 21 bytes.
void set_name(POZ_KATALOG& rec, const char* name, int max_chars) {
  std::memset(rec.nazwa, 0, sizeof rec.nazwa);
  str_copy_n(rec.nazwa, name, max_chars + 1);
}

// Values out of range stop at the nearest end instead of wrapping: 40000 becomes 32767.
std::int16_t to_int16(long long v) {
  if (v > std::numeric_limits<std::int16_t>::max()) return std::numeric_limits<std::int16_t>::max();
  if (v < std::numeric_limits<std::int16_t>::min()) return std::numeric_limits<std::int16_t>::min();
  return static_cast<std::int16_t>(v);
}

// From 100 up, the last two digits are dropped: 102 (written 0102) gives column 1, and 1203 gives
// 12. What is still too large for the one-byte field is then held to its range.
std::int8_t column_of(int kol) {
  if (kol >= 100) kol /= 100;  // a column written with four digits, 0101-0102
  if (kol > 127) kol = 127;
  if (kol < -128) kol = -128;
  return static_cast<std::int8_t>(kol);
}

bool is_scan_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }

// "%d" at p: blanks, a sign, digits. Read as strtol reads them (saturated at the ends
// of long), then stored in an int as sscanf stores it.
bool scan_int(const char*& p, int& out) {
  // Works on a copy of the position, so p and out stay as they were when no number is found.
  const char* q = p;
  while (is_scan_blank(*q)) ++q;
  const bool negative = *q == '-';
  if (*q == '+' || *q == '-') ++q;
  if (!(*q >= '0' && *q <= '9')) return false;
  // This is the magnitude of the smallest long, one more than that of the largest. Once the value
  // has passed it, it stays past it for the rest of the digits, so a long run of digits cannot
  // wrap round.
  constexpr unsigned long long limit = static_cast<unsigned long long>(std::numeric_limits<long>::max()) + 1;
  unsigned long long v = 0;  // past limit: more than any long
  for (; *q >= '0' && *q <= '9'; ++q)
    v = v > limit / 10 ? limit + 1 : v * 10 + static_cast<unsigned long long>(*q - '0');
  long value;
  if (negative)
    value = v >= limit ? std::numeric_limits<long>::min() : -static_cast<long>(v);
  else
    value = v >= limit ? std::numeric_limits<long>::max() : static_cast<long>(v);
  // The narrowing keeps the low bits: where long has 64 bits and int 32, 4294967298 is stored as
  // 2.
  out = static_cast<int>(value);
  p = q;
  return true;
}

}  // namespace

int scan_as_sscanf(const char* text, std::string_view pattern, int* const* ints) {
  const char* p = text;
  // Both the count returned and the index into ints. An 's' raises it too, so it has to come after
  // the last 'd' of a pattern, or an entry of ints would be skipped.
  int read = 0;
  for (char directive : pattern) {
    switch (directive) {
      case ' ':
        while (is_scan_blank(*p)) ++p;
        break;
      case 'd':
        if (!scan_int(p, *ints[read])) return read;
        ++read;
        break;
      case 's':
        while (is_scan_blank(*p)) ++p;
        if (*p == '\0') return read;
        // Takes at most nine characters, as the width in "%9s" does; the rest of a longer word
        // stays unread.
        for (int n = 0; n < 9 && *p != '\0' && !is_scan_blank(*p); ++n) ++p;
        ++read;
        break;
      default:
        // Blanks are not skipped before a literal, so "2 -02" stops at the dash. The end of the
        // text also differs from the directive and ends the scan here.
        if (*p != directive) return read;
        ++p;
        break;
    }
  }
  return read;
}

// Leading blanks are skipped so that they don't count as separators. The numbers of dashes and
// separators then choose the pattern, and a text with other counts is refused without a scan.
int parse_basis_numbers(POZ_KATALOG& rec, char* s) {
  if (!s) return 1;
  while (*s == ' ') ++s;
  int separators = 0, dashes = 0;
  for (char* p = s; *p; ++p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == 'W' || c == 'I') {
      *p = ' ';  // catalogue letters between the numbers are not separators
    } else if (c == ' ' || c == 0xA0) {
      ++separators;
    } else if (c == '-') {
      ++dashes;
    }
  }
  long long nr = 0;  // wide: the parts of a hostile text may be any int
  int number = 0, table = 0, column = 0;
  bool ok = false;
  // Two dashes mean that volume and part are written apart: "2-02 0101-01" gives nr 202, tab 101,
  // kol 1. With one dash the catalogue number is whole, so "202 0101-01" gives the same fields.
  if (dashes == 2 && separators >= 1) {
    int volume = 0, part = 0;
    int* const into[] = {&volume, &part, &table, &column};
    // The trailing 's' detects leftovers: text after the column raises the count to 5, and the
    // basis is then refused instead of being read in part.
    if (scan_as_sscanf(s, "d-d d-ds", into) == 4) {  // "%d-%d %d-%d%9s"
      nr = static_cast<long long>(volume) * 100 + part;
      ok = true;
    }
  } else if (dashes == 1 && separators >= 1) {
    int* const into[] = {&number, &table, &column};
    ok = scan_as_sscanf(s, "d d-ds", into) == 3;  // "%d %d-%d%9s"
    nr = number;
  }
  rec.rozdz = -1;
  if (!ok) {
    set_name(rec, s, 19);
    rec.nr = rec.tab = 0;
    rec.kol = 0;
    return 1;
  }
  rec.nr = to_int16(nr);
  rec.tab = to_int16(table);
  rec.kol = column_of(column);
  return 0;
}

// Returns 0 only when numbers were read. A result of 1 covers two cases: the name alone was stored
// with zero numbers, or rec was left untouched (empty text, a text too short, a numbered alias
// without its two numbers).
int parse_catalogue_basis(POZ_KATALOG& rec, char* text) {
  if (!text || !*text) return 1;
  const std::string_view whole(text);
  for (std::string_view fixed : fixed_names) {
    if (!starts_with(whole, fixed)) continue;
    // The view can be passed as a C string because it covers a whole literal, whose terminator
    // follows it. The rest of the text is not kept in the name.
    set_name(rec, fixed.data(), 19);
    rec.rozdz = -1;
    rec.nr = rec.tab = 0;
    rec.kol = 0;
    return 1;
  }
  static const char knkrb[] = "KNKRB 4-II ";
  if (starts_with(whole, knkrb)) {
    int first = 0, second = 0;
    std::sscanf(text + sizeof knkrb - 1, "%d-%d", &first, &second);
    set_name(rec, "KNKRB", 20);
    rec.nr = 4;
    // The table is offset by 2000: "KNKRB 4-II 0105-02" gives table 2105 and column 2. The sum is
    // done in long long so that a huge first number cannot overflow before it is limited.
    rec.tab = to_int16(2000LL + first);
    rec.kol = column_of(second);
    rec.rozdz = -1;
    return 0;
  }
  for (const Numbered_Alias& alias : numbered_aliases) {
    if (!starts_with(whole, alias.prefix)) continue;
    int first = 0, second = 0;
    // Checked before the first write, so a text without both numbers leaves the record as it was.
    if (std::sscanf(text + alias.prefix.size(), "%d-%d", &first, &second) != 2) return 1;
    set_name(rec, alias.name, 19);
    rec.nr = to_int16(alias.number);
    rec.rozdz = -1;
    rec.tab = to_int16(first);
    rec.kol = column_of(second);
    return 0;
  }
  for (const Prefix_Alias& alias : prefix_aliases) {
    if (!starts_with(whole, alias.prefix)) continue;
    set_name(rec, alias.name, 20);
    return parse_basis_numbers(rec, text + alias.prefix.size());
  }
  // Guarantees that text + 4 below is still inside the text, at worst on its terminator.
  if (whole.size() < 4) return 1;
  char word[100] = {};
  std::sscanf(text, "%99s", word);
  set_name(rec, word, 20);
  // The numbers start at the fifth character whatever the length of the name.
  return parse_basis_numbers(rec, text + 4);
}

// With a blank separator, nr 202, tab 101, kol 1 and variant 2 give "KNR 202/0101-0102" when
// compact, "KNR 202/101/1 (2)" in the short form and "KNR 2-02 101/1 (2)" in the long form.
// compact overrides long_form. A record without a catalogue number gives an empty text.
void format_catalogue_basis(char* out, const POZ_KATALOG& rec, int variant_no, bool compact, char separator,
                            bool long_form) {
  if (!out) return;
  out[0] = 0;
  if (rec.nr == 0) return;
  char name[sizeof rec.nazwa];
  str_copy_n(name, rec.nazwa, sizeof name);
  // A record without a name borrows the default one from the global settings, if there is one.
  if (!name[0] && cfg_ogolne && !cfg_ogolne->podstawa.empty()) str_copy_n(name, cfg_ogolne->podstawa.c_str(), sizeof name);

  char sep[2] = {separator, 0};  // a zero separator adds nothing instead of ending the text
  char head[128];
  if (long_form && !compact) {
    int n = rec.nr, suffix = 0;
    // In these four numbers the last digit is a Roman suffix, not part of the volume and part: KNR
    // 4052 splits into 405 and 2 and prints as "KNR 4-05II".
    if ((n == 4052 || n == 5032 || n == 7222 || n == 13192) && std::strcmp(name, "KNR") == 0) {
      suffix = n % 10;
      n /= 10;
    }
    if (n > 100)
      std::snprintf(head, sizeof head, "%s%s%d-%02d", name, sep, n / 100, n % 100);
    else
      std::snprintf(head, sizeof head, "%s%s%d", name, sep, n);
    static const char* const roman[] = {"", "I", "II", "III", "IV"};
    if (suffix >= 1 && suffix <= 4) std::strncat(head, roman[suffix], sizeof head - std::strlen(head) - 1);
  } else {
    std::snprintf(head, sizeof head, "%s%s%d", name, sep, rec.nr);
  }
  // Done before the table is added, so the table's letter stays in lower case.
  str_upper_pl(head);

  std::string text = head;
  char part[64];
  if (rec.tab != 0) {
    // Letters count from 1: litera 2 gives 'b'.
    const char letter = rec.litera > 0 ? static_cast<char>('a' + rec.litera - 1) : 0;
    if (compact) {
      std::snprintf(part, sizeof part, "/%04d", rec.tab);
      text += part;
      if (letter) text += letter;
      if (rec.kol != 0) {
        // Column and variant share one group of four digits here, so a missing variant is written
        // as 00.
        std::snprintf(part, sizeof part, "-%02d%02d", rec.kol, variant_no);
        text += part;
      }
    } else {
      std::snprintf(part, sizeof part, "%c%d", long_form ? ' ' : '/', rec.tab);
      text += part;
      if (letter) text += letter;
      if (rec.kol != 0) {
        std::snprintf(part, sizeof part, "/%d", rec.kol);
        text += part;
        if (variant_no != 0) {
          std::snprintf(part, sizeof part, " (%d)", variant_no);
          text += part;
        }
      }
    }
  } else if (rec.rozdz > 0) {
    // The chapter is written only when the table is missing; the -1 of an unknown chapter is left
    // out.
    std::snprintf(part, sizeof part, "/%d", rec.rozdz);
    text += part;
  }
  str_copy_n(out, text.c_str(), 251);
}

// Gives the number to print, where 0 means none. The stored variant is one less than the printed
// one, so wer 1 gives 2. Sub-type 3 can also ask for it through pokaz_wer while the basis itself
// is plain.
int basis_variant_number(const Elpz_Node* position) {
  if (!position) return 0;
  const POZ_KATALOG& rec = position->katalog;
  if (position->podtyp == 1) return rec.wer_typ > 1 ? rec.wer + 1 : 0;
  if (position->podtyp == 3) return rec.wer_typ > 1 || rec.pokaz_wer ? rec.wer + 1 : 0;
  return 0;
}

// A free basis is copied as stored text unless force is set, which rebuilds it from the numeric
// fields. Sub-types other than 1, 3 and 4 give an empty text.
void format_position_basis(char* out, const Elpz_Node* position, bool force, bool long_form, char separator) {
  if (!out) return;
  out[0] = 0;
  if (!position) return;
  const POZ_KATALOG& rec = position->katalog;
  switch (position->podtyp) {
    case 1:
    case 3:
      if (rec.wolna_podstawa && !force) {
        str_copy_n(out, rec.podstawa_txt, 251);
        return;
      }
      format_catalogue_basis(out, rec, basis_variant_number(position), false, separator, long_form);
      return;
    case 4:
      if (scaffold_basis_is_free(rec) && !force) {
        str_copy_n(out, rec.ruszt.podstawa_txt, 251);
        return;
      }
      format_catalogue_basis(out, rec, 0, false, separator, long_form);
      return;
    default: return;
  }
}

std::string position_basis_text(const Elpz_Node* position, bool force) {
  char out[251];
  format_position_basis(out, position, force, false, static_cast<char>(0xA0));
  return out;
}

// --- Formula references ------------------------------------------------------------------

std::uint64_t node_handle(const Base_Node* node) { return node ? node->id : 0; }

// Stores borrowed pointers, so the index must not be used after its nodes are gone. Adding a
// handle again replaces its entry. The lines of both measurement sets of a node go into a single
// map under their own identifiers.
void Live_Handles::add_node(const Base_Node* node) {
  if (!node) return;
  nodes_[node_handle(node)] = node;
  const auto* comm = dynamic_cast<const Comm_Node*>(node);
  if (!comm) return;
  for (const OBMIARY* set : {&comm->obmiary_data, &comm->obmiary_scal_data})
    for (const Smp_Node* n = set->root(); n; n = n->next_in_tree())
      if (const auto* line = dynamic_cast<const Obmiar_Node*>(n)) lines_[line->id] = line;
}

void Live_Handles::add_tree(const Smp_Tree& tree) {
  for (const Smp_Node* n = tree.root(); n; n = n->next_in_tree())
    if (const auto* node = dynamic_cast<const Base_Node*>(n)) add_node(node);
}

const Base_Node* Live_Handles::node(std::uint64_t handle) const {
  auto it = nodes_.find(handle);
  return it == nodes_.end() ? nullptr : it->second;
}

const Obmiar_Node* Live_Handles::line(std::uint64_t handle) const {
  auto it = lines_.find(handle);
  return it == lines_.end() ? nullptr : it->second;
}

namespace {

// Reads a run of decimal digits; a number past 64 bits designates nothing (0).
std::uint64_t read_handle(const char*& p) {
  std::uint64_t v = 0;
  bool overflow = false;
  while (*p >= '0' && *p <= '9') {
    const unsigned digit = static_cast<unsigned>(*p - '0');
    // Tested before the multiplication, which could wrap. After an overflow the remaining digits
    // are still consumed, so p ends up behind the whole number.
    if (v > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) overflow = true;
    if (!overflow) v = v * 10 + digit;
    ++p;
  }
  return overflow ? 0 : v;
}

// A line handle takes precedence, and an unknown line gives "0.0" without falling back to its
// node. For a node, typ 6 yields ilosc; other types yield ilosc_jedn with its own number of
// decimals.
std::string reference_value(std::uint64_t node_id, std::uint64_t line_id, bool local, const Live_Handles& live) {
  if (line_id != 0) {
    if (const Obmiar_Node* line = live.line(line_id)) return fmt_prec(line->wartosc, 6, local);
    return "0.0";
  }
  if (node_id == 0) return "0.0";
  const auto* comm = dynamic_cast<const Comm_Node*>(live.node(node_id));
  if (!comm) return "0.0";
  if (comm->typ == 6) return fmt_prec(comm->ilosc, comm->dokl, local);
  return fmt_prec(comm->ilosc_jedn, comm->ilosc_jedn_dokl, local);
}

}  // namespace

void expand_position_refs(KvStr& out, const KvStr& formula, bool local_separator, const Live_Handles& live) {
  const char* text = formula.c_str();
  if (!std::strstr(text, "poz[")) {
    out = formula;
    return;
  }
  std::string result;
  const char* copied = text;  // start of the text not yet copied
  const char* p = text;
  while (*p) {
    if (*p == '{') {
      const char* close = std::strchr(p, '}');
      // An unclosed brace ends the search; the rest of the text, from the last copied point on, is
      // appended unchanged.
      if (!close) break;
      p = close + 1;
      continue;
    }
    // The distance is tested first, so the comparison never reads before the start of the text.
    if (*p != '[' || p - text < 3 || std::strncmp(p - 3, "poz", 3) != 0) {
      ++p;
      continue;
    }
    result.append(copied, static_cast<std::size_t>(p - 3 - copied));
    const char* q = p + 1;
    const std::uint64_t node_id = read_handle(q);
    std::uint64_t line_id = 0;
    if (*q == ':') {
      ++q;
      line_id = read_handle(q);
    }
    // Anything else up to the "]" (a ";" name included) is skipped.
    while (*q && *q != ']') ++q;
    result += reference_value(node_id, line_id, local_separator, live);
    if (!*q) {  // not closed: the reference runs to the end of the text
      copied = q;
      p = q;
      break;
    }
    copied = p = q + 1;
  }
  result += copied;
  out = result;
}
