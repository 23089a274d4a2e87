#include "estimate/import_rows.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "estimate/catalogue_record.h"
#include "estimate/estimate_nodes.h"
#include "estimate/position_nodes.h"
#include "kv/kvtxlib/kv_cstr.h"
#include "kv/kvtxlib/kv_interp.h"
#include "kv/kvtxlib/kv_numtext.h"
#include "recognition/row_type.h"
#include "platform/win/codepage.h"

namespace {

constexpr double price_tolerance = 0.005;

bool is_estimate_chapter_or_group(const Base_Node* n) {
  return n->typ == NT_KOSZT || n->typ == NT_ROZDZ || n->typ == NT_GRUPA;
}

Base_Node* nearest_element(Base_Node* n) {
  for (Base_Node* a = n ? n->parent_node() : nullptr; a; a = a->parent_node())
    if (a->typ == NT_ELEMENT) return a;
  return nullptr;
}

// The additions group of an estimate-level node: an existing one wherever it stands is
// moved to the front, so additions are never split over two groups.
Base_Node* additions_group_of(Base_Node* owner) {
  for (Base_Node* c = owner->first_child_node(); c; c = c->next_node()) {
    if (c->typ != NT_DODATKI) continue;
    if (c != owner->first_child_node()) {
      std::unique_ptr<Base_Node> moved = owner->take_node(c, 3);
      if (moved) owner->insert_first_child(moved.release());
    }
    return c;
  }
  return owner->insert_first_child(create_estimate_node(owner, NT_DODATKI, false).release());
}

// A comment becomes the first child of parent, but never in front of its additions group.
void insert_comment_first(Base_Node* parent, Base_Node* comment) {
  Base_Node* first = parent->first_child_node();
  if (first && first->typ == NT_DODATKI)
    first->insert_after(comment);
  else
    parent->insert_first_child(comment);
}

Elpz_Node* new_position(Base_Node* context, int podtyp) {
  auto n = create_estimate_node(context, NT_POZYCJA, true);
  auto* p = static_cast<Elpz_Node*>(n.release());
  p->podtyp = static_cast<std::int8_t>(podtyp);
  return p;
}

// The catalogue tables first; a basis they do not know goes through the general scan.
void parse_position_basis(Import_State& state, Elpz_Node* pos, const NodeData& row) {
  POZ_KATALOG& rec = pos->katalog;
  str_upper_pl(rec.podstawa_txt);
  char work[sizeof rec.podstawa_txt];
  std::memcpy(work, rec.podstawa_txt, sizeof work);
  (void)parse_catalogue_basis(rec, work);
  if (rec.nazwa[0] != '\0' && rec.nr != 0 && rec.tab != 0) {
    state.basis_parsed = true;
    return;
  }
  str_copy_n(rec.podstawa_txt, row.podstawa.c_str(), sizeof rec.podstawa_txt);
  if (scan_free_basis(rec, row.podstawa.c_str())) {
    state.basis_parsed = true;
    return;
  }
  rec.wolna_podstawa = 1;
}

// Which part of a transport position a resource line prices; -1 for none.
int transport_part_of(const char* text) {
  char buf[256];
  str_copy_n(buf, text, sizeof buf);
  str_upper_pl(buf);
  if (std::strstr(buf, "DEMONT") || std::strstr(buf, "ROZŁADUN"_cp)) return TR_DEMONTAZ;
  if (std::strstr(buf, "MONT") || std::strstr(buf, "ZAŁADUN"_cp)) return TR_MONTAZ;
  if (std::strstr(buf, "PIERWSZ")) return TR_PIERWSZE_KM;
  if (std::strstr(buf, "KOLEJN") || std::strstr(buf, "NASTĘPN"_cp) || std::strstr(buf, "DALSZ"))
    return TR_KOLEJNE_KM;
  return -1;
}

// The part a resource row prices when the rows so far and this one are exactly the
// transport's parts: its wording names one, else its place among the rows does; -1 when
// that part is priced already or all four are.
int open_transport_part(const Transport_Lines& t, const NodeData& row) {
  if (t.lines.size() >= TR_PARTS) return -1;
  int part = transport_part_of(row.opis.c_str());
  if (part < 0) part = static_cast<int>(t.lines.size());
  for (const Import_Line& l : t.lines)
    if (l.part == part) return -1;
  return part;
}

void fill_line(Import_Line& l, const NodeData& row, int part) {
  l.typ_wiersza = row.typ_wiersza;
  l.opis = row.opis;
  l.jedn = row.jedn;
  for (int i = 0; i < 3; ++i) copy_indicator(l.wsk_rms[i], row.wsk_rms[i]);
  l.ilosc = row.ilosc;
  l.norma = row.norma;
  l.cena = row.cena;
  l.mat_inw = row.mat_inw;
  l.stala_ilosc = row.stala_ilosc;
  l.part = part;
}

Import_Line line_of(const NodeData& row, int part) {
  Import_Line l;
  fill_line(l, row, part);
  return l;
}

// The position a comment inside an element follows, over any comments between them;
// none when the comment opens its element.
Elpz_Node* position_before_comment(const Base_Node* comment) {
  const Base_Node* parent = comment->parent_node();
  if (!parent || parent->typ != NT_ELEMENT) return nullptr;
  for (Base_Node* b = comment->prev_node(); b; b = b->prev_node()) {
    if (b->typ == NT_KOMENTARZ) continue;
    return b->typ == NT_POZYCJA ? static_cast<Elpz_Node*>(b) : nullptr;
  }
  return nullptr;
}

// A resource node of a detailed position from the row (a transport's Import_Line, or the
// record of the row read just now); the row's description may gain apostrophes to tell
// its price from another one's.
template <class Row>
void add_resource_node(Ktrd_Zest& entry, Base_Node* context, Elpz_Node* pos, Row& row) {
  int k = resource_kind_of_row_type(row.typ_wiersza);
  Naklad_Node* resource = nullptr;
  if (k == NK_INNE) {
    std::uint16_t sub = 1;
    switch (row.typ_wiersza) {
      case ROW_NMR: sub = 1; break;
      case ROW_NMM: sub = 0; break;
      case ROW_NSR: sub = 2; break;
      case ROW_NSS: sub = 3; break;
      default: break;
    }
    Naklad_Node* group = pos->group_of_kind(NK_INNE);
    if (!group) return;
    auto r = std::make_unique<Naklad_Node>(group);
    set_other_resource(RMS_KEY{OTHER_RESOURCE_SS, sub}, r.get());
    resource = group->insert_child(std::move(r));
  } else {
    Ktrd_Node* owner = (context->typ == NT_KOSZT || context->typ == NT_ROZDZ) ? static_cast<Ktrd_Node*>(context)
                                                                                : context->ktrd();
    if (!owner) owner = context->estimate();
    if (!owner) return;
    // The key is made from the name the entry keeps, so every apostrophe changes it:
    // what follows a zero byte is kept neither by the summary nor by the exchange file.
    if (std::strlen(row.opis.c_str()) != static_cast<std::size_t>(row.opis.length()))
      row.opis = std::string(row.opis.c_str());
    // The entry is the state's, one for every row: reset, it is what a new one is.
    entry.reset();
    entry.owner = pos;
    entry.typ = static_cast<std::uint8_t>(k);
    entry.set_key(make_resource_key(row.opis.c_str(), row.jedn.c_str()));
    Ktrd_Zest* found = owner->zest_find(entry.key(), entry.typ);
    if (found && found->typ != k) {
      k = found->typ;
      entry.typ = static_cast<std::uint8_t>(k);
    }
    // Each round meets another entry of the summary or ends, so it takes at most as
    // many rounds as the summary has entries; should a key ever come round again, the
    // row shares the entry it met last.
    for (std::size_t rounds = owner->zestawienie->count();
         found && std::fabs(found->ceny.cena - row.cena) > price_tolerance && rounds > 0; --rounds) {
      row.opis += "'";
      entry.set_key(make_resource_key(row.opis.c_str(), row.jedn.c_str()));
      found = owner->zest_find(entry.key(), entry.typ);
    }
    entry.set_unit(row.jedn.c_str());
    entry.set_name(row.opis.c_str());
    // The entry's chain is cleared: priced at 0 (the printout gives no price) it stays so.
    if (entry.ceny.cena == 0 && row.cena != 0) entry.ceny.set_final_price(0, row.cena);
    entry.uzyty = 1;
    Ktrd_Node* summary = pos->ktrd() ? pos->ktrd() : owner;
    // What was found is the owner's entry of the key the entry has now.
    Ktrd_Zest* shared = summary->zest_merge(entry, summary == owner ? found : nullptr);
    Naklad_Node* group = pos->group_of_kind(k);
    if (!group) return;
    resource = group->insert_child(std::make_unique<Naklad_Node>(group, shared));
  }

  if (row.stala_ilosc) {
    resource->norma_stala = 1;
    resource->norma = row.ilosc;
    resource->ilosc = row.ilosc;
  } else {
    resource->norma = row.norma;
    resource->ilosc = row.norma * pos->ilosc;
  }
  if (k < NK_INNE) (void)evaluate_expression(row.wsk_rms[k].c_str(), &resource->wsp_rms);
  resource->mat_inw_full = row.mat_inw ? 1 : 0;
}

// A transport position whose rows are not its parts becomes the detailed position its
// row describes, with every row read so far as a resource.
void make_transport_detailed(Import_State& state, Base_Node* context, Elpz_Node* pos) {
  Transport_Lines t = std::move(state.transport);
  state.transport = Transport_Lines{};
  pos->katalog = t.detailed_record;
  pos->podtyp = ST_POZ_SZCZEGOLOWA;
  for (Import_Line& l : t.lines) add_resource_node(state.entry, context, pos, l);
}

// A row of the transport position pos: a part it prices and sizes (a norm the printout
// leaves at 0 keeps the part's default), or the end of its being a transport.
void add_transport_line(Import_State& state, Base_Node* context, Elpz_Node* pos, NodeData& row) {
  const int part = open_transport_part(state.transport, row);
  Import_Line line = line_of(row, part);
  if (part < 0) {
    make_transport_detailed(state, context, pos);
    add_resource_node(state.entry, context, pos, line);
    return;
  }
  state.transport.lines.push_back(std::move(line));
  pos->update_transport(row.cena, part, 0);
  const double norm = row.stala_ilosc ? row.ilosc : row.norma;
  if (norm != 0) pos->update_transport(norm, part, 1);
}

}  // namespace

double parse_import_quantity(const char* text) {
  std::string s;
  for (const char* p = text ? text : ""; *p; ++p) {
    if (*p == '~') continue;
    s += *p == 'x' ? '*' : *p;
  }
  if (s.empty()) return 0;
  double v = 0;
  if (evaluate_expression(s.c_str(), &v)) return v;
  // A calculation with its result ("2*6,40 = 12,80 m3"): the result.
  if (const std::size_t eq = s.rfind('='); eq != std::string::npos) return parse_import_quantity(s.c_str() + eq + 1);
  // Several values shown in one cell (lines joined by a no-break space): the last one
  // that reads, as the printout's last line of a quantity is its result.
  if (s.find('\xA0') != std::string::npos) {
    std::vector<std::string> pieces(1);
    for (char c : s) {
      if (c == '\xA0')
        pieces.emplace_back();
      else
        pieces.back() += c;
    }
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
      if (it->find_first_not_of(" \t") == std::string::npos) continue;
      if (const double q = parse_import_quantity(it->c_str()); q != 0) return q;
    }
  }
  // "1.234,5": the last separator is the decimal point, earlier ones that stand before
  // a group of three digits group digits ("2*6,40" keeps its comma).
  auto digit = [&](std::size_t i) { return i < s.size() && s[i] >= '0' && s[i] <= '9'; };
  bool kept = false;
  for (std::size_t i = s.size(); i-- > 0;) {
    if (s[i] != ',' && s[i] != '.') continue;
    if (kept && digit(i + 1) && digit(i + 2) && digit(i + 3) && !digit(i + 4)) s[i] = ' ';
    kept = true;
  }
  v = std::nan("");
  if (evaluate_expression(s.c_str(), &v)) return v;
  // A number followed by words ("12,5 m3"): the number.
  return std::isnan(v) ? 0 : v;
}

bool scan_free_basis(POZ_KATALOG& rec, const char* basis) {
  const char* text = basis ? basis : "";
  char prefix[128];
  int n = 0;
  while (text[n] && !(text[n] >= '0' && text[n] <= '9') && n < 127) {
    prefix[n] = text[n];
    ++n;
  }
  prefix[n] = '\0';
  str_remove_chars(prefix, '-', '-');
  // The number part starts at the length of the prefix after the removal.
  const char* number_start = text + std::strlen(prefix);

  char numbers[128];
  bool variant_form = false;
  int m = 0;
  for (; number_start[m] && m < 127; ++m) {
    unsigned char c = static_cast<unsigned char>(number_start[m]);
    if (c == '(') variant_form = true;
    numbers[m] = (c == 'W' || c == 'I' || c == '/' || c == ' ' || c == '-' || c == 0xA0) ? ' ' : char(c);
  }
  numbers[m] = '\0';

  int a = 0, b = 0, c = 0, d = 0, v = 1;
  char rest[128];
  bool four = false;
  if (variant_form) {
    if (std::sscanf(numbers, "%d %d %d %d (%d) %127s", &a, &b, &c, &d, &v, rest) == 5) {
      four = true;
    } else if (a = 0, std::sscanf(numbers, "%d %d %d (%d) %127s", &b, &c, &d, &v, rest) == 4) {
    } else {
      variant_form = false;
    }
  }
  if (!variant_form) {
    a = 0;
    v = 1;
    if (std::sscanf(numbers, "%d %d %d %d %127s", &a, &b, &c, &d, rest) == 4) {
      four = true;
    } else if (a = 0, std::sscanf(numbers, "%d %d %d %127s", &b, &c, &d, rest) == 3) {
    } else {
      return false;
    }
  }
  // Four numbers whose first two cannot be volume and part: the second belongs to the
  // table, and the first alone is the catalogue number. Otherwise they stay volume and
  // part (2 02 is 202).
  if (four && a * 100 + b > 999) {
    c += (c < 10 && b >= 10) ? b * 10 : b * 100;
    b = a;
    a = 0;
  }
  if (a != 0 && b > 99) return false;

  str_copy_n(rec.nazwa, prefix, sizeof rec.nazwa);
  rec.nr = static_cast<std::int16_t>(a * 100 + b);
  rec.rozdz = static_cast<std::int16_t>(c / 100);
  rec.tab = static_cast<std::int16_t>(c);
  if (d >= 100) {
    v = d % 100 + 1;
    d /= 100;
  }
  rec.kol = static_cast<std::int8_t>(d);
  rec.wer = static_cast<std::int16_t>(v - 1);
  rec.wer_typ = variant_form ? 2 : 1;
  rec.wolna_podstawa = 0;
  return true;
}

Base_Node* add_import_row(Import_State& state, Base_Node*& context, Base_Node* previous, NodeData& row) {
  if (!context || !previous) return previous;
  Base_Node* root = context->estimate();
  if (!root) return previous;
  int p_type = previous->typ;

  if (row.typ == NT_NAKLAD) {
    if (state.basis_parsed && previous->typ == NT_POZYCJA) static_cast<Elpz_Node*>(previous)->clear_groups();
    state.basis_parsed = false;
    return add_import_resource(state, context, previous, row);
  }

  Base_Node* node = nullptr;
  std::unique_ptr<Base_Node> made;
  if (row.typ == NT_KOSZT) {
    node = root;
  } else {
    made = create_estimate_node(context, row.typ, true);
    node = made.get();
    if (!node) return previous;  // a kind the tree has no node for
  }

  if (!row.cpv.is_empty() && node->is_comm_type()) {
    auto* c = static_cast<Comm_Node*>(node);
    std::string codes = row.cpv.c_str();
    std::size_t at = 0;
    while (at < codes.size()) {
      std::size_t end = codes.find(' ', at);
      if (end == std::string::npos) end = codes.size();
      if (end > at) {
        c->cpv.add(codes.substr(at, end - at).c_str(), nullptr);
        if (node->typ == NT_POZYCJA) break;  // a position takes only the first code
      }
      at = end + 1;
    }
  }

  state.current_position = row.typ == NT_POZYCJA ? static_cast<Elpz_Node*>(node) : nullptr;
  if (row.typ == NT_POZYCJA) state.transport = Transport_Lines{};
  copy_import_values(node, row);

  if (row.typ == NT_POZYCJA) {
    auto* pos = static_cast<Elpz_Node*>(node);
    pos->ilosc = row.ilosc;
    pos->katalog.krotnosc = row.krotnosc;
    if (pos->podtyp == ST_POZ_UPROSZCZONA) pos->katalog.ceny[CENA_RAZEM] = row.cena;
    str_copy_n(pos->katalog.podstawa_txt, row.podstawa.c_str(), sizeof pos->katalog.podstawa_txt);
    if (!pos->is_catalogue_position() || row.zachowaj_podstawe)
      pos->katalog.wolna_podstawa = 1;
    else
      parse_position_basis(state, pos, row);
  }
  if (row.typ == NT_DODATEK) static_cast<Dodatek_Node*>(node)->wartosc = row.ilosc;

  node->nazwa = row.opis;
  node->kod_ind = row.kod_ind;
  node->sst = row.sst;
  if (row.typ >= NT_KOSZT && row.typ <= NT_ELEMENT) {
    auto* c = static_cast<Comm_Node*>(node);
    c->mnoznik = row.krotnosc;
    c->ilosc_jedn = row.ilosc_jedn;
  }
  if (node->typ != NT_KOMENTARZ) node->set_unit(row.jedn.c_str());
  if (previous->typ == NT_KOMENTARZ && previous->parent_node() && previous->parent_node()->typ == NT_ELEMENT)
    p_type = NT_POZYCJA;
  node->nr = row.nr;

  switch (row.typ) {
    case NT_KOSZT: break;
    case NT_ROZDZ:
      root->insert_child(made.release());
      context = node;
      break;
    case NT_GRUPA:
    case NT_ELEMENT:
      if (p_type == NT_KOSZT || p_type == NT_ROZDZ || p_type == NT_GRUPA) {
        previous->insert_child(made.release());
      } else if (p_type == NT_POZYCJA) {
        Base_Node* parent = previous->parent_node();
        Base_Node* grand = parent ? parent->parent_node() : nullptr;
        if (row.typ == NT_GRUPA && grand && grand->typ == NT_GRUPA)
          grand->insert_after(made.release());
        else if (parent)
          parent->insert_after(made.release());
        else
          previous->insert_after(made.release());
      } else {
        previous->insert_after(made.release());
      }
      break;
    case NT_KOMENTARZ:
      if (previous->typ >= NT_KOSZT && previous->typ <= NT_ELEMENT)
        insert_comment_first(previous, made.release());
      else
        previous->insert_after(made.release());
      break;
    case NT_POZYCJA:
      if (p_type == NT_KOSZT || p_type == NT_ROZDZ || p_type == NT_GRUPA) {
        Base_Node* element = previous->insert_child(create_estimate_node(context, NT_ELEMENT, true).release());
        element->insert_child(made.release());
      } else if (p_type == NT_ELEMENT) {
        previous->insert_child(made.release());
      } else if (p_type == NT_KOMENTARZ) {
        Base_Node* element = previous->insert_after(create_estimate_node(context, NT_ELEMENT, true).release());
        element->insert_child(made.release());
      } else {
        previous->insert_after(made.release());
      }
      break;
    case NT_DODATEK: break;
    default: return previous;
  }

  if (row.typ == NT_POZYCJA) {
    auto* pos = static_cast<Elpz_Node*>(node);
    if (row.typ_wiersza == ROW_U) {
      pos->podtyp = ST_POZ_UPROSZCZONA;
    } else if (row.typ_wiersza == ROW_KJS) {
      pos->podtyp = ST_POZ_TRANSPORT;
      // Kept in case its rows turn out not to be transport parts.
      state.transport.position = pos;
      state.transport.detailed_record = pos->katalog;
      init_transport_record(pos->katalog);
      static constexpr auto& phrase = "dowóz na odległość"_cp;  // 18 characters
      const char* found = std::strstr(row.opis.c_str(), phrase);
      double distance = 0;
      if (found) {
        std::string tail = found + (sizeof phrase - 1);
        // The last three characters are the unit ("km."); fewer leave no number.
        tail = tail.size() > 3 ? tail.substr(0, tail.size() - 3) : std::string();
        if (!str_to_double(tail.c_str(), &distance)) distance = 0;
      }
      pos->update_transport(distance, 0, 3);
    } else {
      pos->podtyp = ST_POZ_SZCZEGOLOWA;
    }
  }

  if (row.typ == NT_DODATEK) {
    auto* add = static_cast<Dodatek_Node*>(node);
    add->procentowy = row.jedn.equals("%") ? 1 : 0;
    Base_Node* owner = previous->ktrd() ? static_cast<Base_Node*>(previous->ktrd()) : root;
    additions_group_of(owner)->insert_child(made.release());
    return previous;
  }
  return node;
}

Base_Node* add_import_resource(Import_State& state, Base_Node*& context, Base_Node* previous, NodeData& row) {
  switch (resource_kind_of_row_type(row.typ_wiersza)) {
    case NK_ROBOCIZNA: row.jedn = "r-g"; break;
    case NK_SPRZET: row.jedn = "m-g"; break;
    case NK_INNE: row.jedn = "%"; break;
    default: break;
  }

  // A comment between a position and its resources: the row goes to that position and
  // the comment stays previous, so the rows after it keep their printed order.
  Base_Node* comment = nullptr;
  if (is_estimate_chapter_or_group(previous)) {
    previous = previous->insert_child(create_estimate_node(context, NT_ELEMENT, true).release());
  } else if (previous->typ == NT_KOMENTARZ) {
    if (Elpz_Node* before = position_before_comment(previous)) {
      comment = previous;
      previous = before;
      state.current_position = before;
    } else {
      Base_Node* element = nearest_element(previous);
      if (!element) return previous;  // a comment with no element above it: no position to take the row
      previous = element->insert_after(create_estimate_node(context, NT_ELEMENT, true).release());
    }
  }
  if (previous->typ == NT_ELEMENT) {
    Elpz_Node* pos = new_position(context, ST_POZ_SZCZEGOLOWA);
    previous->insert_child(pos);
    previous = pos;
    state.current_position = pos;
  }
  // After an addition the position is still previous, but no longer current.
  if (!state.current_position && previous->typ == NT_POZYCJA) state.current_position = static_cast<Elpz_Node*>(previous);
  Elpz_Node* pos = state.current_position;
  if (!pos) return previous;
  Base_Node* next_previous = comment ? comment : static_cast<Base_Node*>(pos);

  if (pos->podtyp == ST_POZ_TRANSPORT && state.transport.position == pos) {
    add_transport_line(state, context, pos, row);
    return next_previous;
  }

  if (pos->podtyp == ST_POZ_UPROSZCZONA) {
    // A line that prints no unit price (a total in the value column) leaves the prices.
    if (row.cena == 0) return next_previous;
    pos->katalog.ceny[CENA_RAZEM] = 0;
    if (row.typ_wiersza == ROW_NRN) {
      pos->katalog.ceny[CENA_RAZEM] = row.cena;
    } else {
      const int k = resource_kind_of_row_type(row.typ_wiersza);
      pos->katalog.ceny[k] = row.cena;
      if (k == NK_MATERIAL) pos->katalog.cena_m2 = row.cena;
    }
    return next_previous;
  }
  // The position's total with overheads is no resource: a detailed position prices
  // itself from its resources, so the printed total is left out.
  if (row.typ_wiersza == ROW_NRN) return next_previous;
  if (pos->podtyp != ST_POZ_SZCZEGOLOWA) pos->podtyp = ST_POZ_SZCZEGOLOWA;
  add_resource_node(state.entry, context, pos, row);
  return next_previous;
}

void finish_import(Koszt_Node* root) {
  if (!root) return;
  bool has_chapters = false;
  for (Base_Node* c = root->first_child_node(); c; c = c->next_node())
    if (c->typ == NT_ROZDZ) has_chapters = true;
  if (has_chapters) {
    // Runs of groups, elements, positions and comments between the chapters.
    Base_Node* c = root->first_child_node();
    while (c) {
      if (c->typ == NT_ROZDZ || c->typ == NT_DODATKI) {
        c = c->next_node();
        continue;
      }
      Base_Node* end = c;
      bool holds_items = false;
      while (end && end->typ != NT_ROZDZ && end->typ != NT_DODATKI) {
        if (end->typ != NT_KOMENTARZ) holds_items = true;
        end = end->next_node();
      }
      if (!holds_items) {
        c = end;
        continue;
      }
      Base_Node* chapter = c->insert_before(create_estimate_node(root, NT_ROZDZ, true).release());
      chapter->nazwa.clear();
      chapter->nr.clear();
      while (chapter->next_node() != end) {
        std::unique_ptr<Base_Node> moved = chapter->take_node(chapter->next_node(), 2);
        if (moved) break;  // not relinked: leave the rest where it stands
      }
      // The resources now count in the chapter's summary: their entries there take the
      // names, units and prices the estimate's summary holds for them.
      auto* k = static_cast<Ktrd_Node*>(chapter);
      for (Smp_Node* n = next_below(chapter, chapter); n; n = next_below(n, chapter)) {
        auto* b = static_cast<Base_Node*>(n);
        if (b->typ != NT_NAKLAD || b->podtyp != ST_NAKLAD) continue;
        auto* r = static_cast<Naklad_Node*>(b);
        Ktrd_Zest* source = root->zest_find(r->key(), r->rodzaj);
        if (!source) continue;
        r->link_zest(k->zest_merge(*source));
      }
      c = end;
    }
  }
  Base_Node* c = root->first_child_node();
  while (c) {
    Base_Node* next = c->next_node();
    if (c->is_chapter_group_element() && !c->first_child()) delete c;
    c = next;
  }
  root->set_modified();
}
