#include "recognition/row_type.h"

#include <array>
#include <cstdint>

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
// The kind of a row is asked for at every turn of the recognition: every code is at most
// three bytes, so a code and its length make one number, compared without a call.
constexpr size_t MAX_CODE = 3;

constexpr std::uint32_t code_key(std::string_view code) {
  std::uint32_t key = static_cast<std::uint32_t>(code.size());
  for (size_t i = 0; i < code.size(); ++i) key |= std::uint32_t{static_cast<unsigned char>(code[i])} << (8 * (i + 1));
  return key;
}

// The records by their keys in a table of 128 slots, each slot the record + 1 (0 empty): a
// multiplicative hash of the key picks the slot, and the 18 keys fall into 18 slots (the
// table is built once and checked; a clash would fall back to a walk through the keys).
constexpr size_t SLOT_BITS = 7;
constexpr std::uint32_t slot_of(std::uint32_t key) { return (key * 0x165667B1u) >> (32 - SLOT_BITS); }

struct Code_Index {
  std::array<std::uint32_t, ROW_TYPE_COUNT> keys{};
  std::array<std::uint8_t, size_t{1} << SLOT_BITS> slots{};
  bool clash = false;
};

const Code_Index& code_index() {
  static const Code_Index index = [] {
    Code_Index ci;
    for (int i = 0; i < ROW_TYPE_COUNT; ++i) {
      const std::uint32_t key = code_key(row_type_table[i].code);
      ci.keys[static_cast<size_t>(i)] = key;
      std::uint8_t& slot = ci.slots[slot_of(key)];
      if (slot != 0) ci.clash = true;
      else slot = static_cast<std::uint8_t>(i + 1);
    }
    return ci;
  }();
  return index;
}

// The record of the code, -1 for none.
int record_of(std::string_view code) {
  if (code.size() > MAX_CODE) return -1;
  const std::uint32_t key = code_key(code);
  const Code_Index& index = code_index();
  if (!index.clash) {
    const int slot = index.slots[slot_of(key)];
    return slot != 0 && index.keys[static_cast<size_t>(slot - 1)] == key ? slot - 1 : -1;
  }
  for (int i = 0; i < ROW_TYPE_COUNT; ++i)
    if (index.keys[static_cast<size_t>(i)] == key) return i;
  return -1;
}
}  // namespace

int row_type_index_of(std::string_view code) {
  const int r = record_of(code);
  return r < 0 ? ROW_NONE : row_type_table[r].kind;
}

int row_type_node_type_of(std::string_view code) {
  const int r = record_of(code);
  return r < 0 ? 0 : row_type_table[r].node_type;
}
