#include "recognition/row_type.h"

#include <algorithm>
#include <array>

#include "platform/win/codepage.h"

const ROW_TYPE_DEF row_type_table[ROW_TYPE_COUNT] = {
    {0, "", ROW_NONE, ""},
    {2, "R", ROW_R, "R - Rozdział"_cp},
    {3, "G", ROW_G, "G - Grupa"},
    {4, "E", ROW_E, "E - Element"},
    {6, "P", ROW_P, "P - Pozycja szczegółowa"_cp},
    {6, "U", ROW_U, "U - Pozycja uproszczona"},
    {9, "D", ROW_D, "D - Dodatek"},
    {5, "K", ROW_K, "K - Komentarz"},
    {7, "NR", ROW_NR, "NR - Robocizna"},
    {7, "NM", ROW_NM, "NM - Materiały"_cp},
    {7, "NS", ROW_NS, "NS - Sprzęt"_cp},
    {7, "NMR", ROW_NMR, "NMR - Materiały inne (Robocizna)"_cp},
    {7, "NMM", ROW_NMM, "NMM - Materiały inne (Materiały)"_cp},
    {7, "NSR", ROW_NSR, "NSR - Sprzęt inny (Robocizna)"_cp},
    {7, "NSS", ROW_NSS, "NSS - Sprzęt inny (Sprzęt)"_cp},
    {7, "NRN", ROW_NRN, "NRN - Razem z narzutami"},
    {1, "KST", ROW_KST, "KST - Kosztorys"},
    {6, "KJS", ROW_KJS, "KJS - Koszty jedn. sprzętu"_cp},
};

namespace {
bool is_kind(int kind) { return kind >= 0 && kind < ROW_TYPE_COUNT; }
}  // namespace

const char* row_type_code(int kind) { return is_kind(kind) ? row_type_table[kind].code : ""; }

const char* row_type_caption(int kind) { return is_kind(kind) ? row_type_table[kind].caption : ""; }

int row_type_node_type(int kind) { return is_kind(kind) ? row_type_table[kind].node_type : 0; }

namespace {
// The codes with their lengths: the kind of a row is asked for at every turn of the
// recognition.
struct Code_Index {
  std::array<std::string_view, ROW_TYPE_COUNT> codes;
  size_t longest = 0;
};

const Code_Index& code_index() {
  static const Code_Index index = [] {
    Code_Index ci;
    for (int i = 0; i < ROW_TYPE_COUNT; ++i) {
      ci.codes[static_cast<size_t>(i)] = row_type_table[i].code;
      ci.longest = std::max(ci.longest, ci.codes[static_cast<size_t>(i)].size());
    }
    return ci;
  }();
  return index;
}

// code == c, the length and the first byte told apart without a call.
bool same_code(std::string_view code, std::string_view c) {
  if (code.size() != c.size()) return false;
  return c.empty() || (code[0] == c[0] && code == c);
}
}  // namespace

int row_type_index_of(std::string_view code) {
  const Code_Index& ci = code_index();
  if (code.size() > ci.longest) return ROW_NONE;
  for (int i = 0; i < ROW_TYPE_COUNT; ++i)
    if (same_code(code, ci.codes[static_cast<size_t>(i)])) return row_type_table[i].kind;
  return ROW_NONE;
}

int row_type_node_type_of(std::string_view code) {
  const Code_Index& ci = code_index();
  if (code.size() > ci.longest) return 0;
  for (int i = 0; i < ROW_TYPE_COUNT; ++i)
    if (same_code(code, ci.codes[static_cast<size_t>(i)])) return row_type_table[i].node_type;
  return 0;
}
