#pragma once
// Column types of the recognised table and the header keywords that give them.
// A data column is typed once, by the first text added to it that contains a keyword of
// the ordered keyword table.
#include <cstdint>
#include <string_view>

// An int 0 to 17, -1 for none.
enum COL_TYPE : int {
  COL_NONE = -1,
  COL_NR = 0,           // "Nr": ordinal number
  COL_KOD_CPV = 1,      // "Kod CPV"
  COL_KOD_INDYW = 2,    // "Kod indyw.": individual code
  COL_STWIOR = 3,       // "STWiOR": the works-and-acceptance (ST) code
  COL_PODSTAWA = 4,     // "Podstawa": catalogue basis
  COL_OPIS = 5,         // "Opis": description
  COL_JM = 6,           // "Jm": unit
  COL_NORMA = 7,        // "Norma": consumption per unit
  COL_ILOSC = 8,        // "Ilość": quantity
  COL_ILOSC_JEDN = 9,   // "Ilość jedn": quantity per unit
  COL_MNOZ = 10,        // "Mnoż./Krot.": multiplier
  COL_WSK_R = 11,       // "Wskaźnik R": labour index
  COL_WSK_M = 12,       // "Wskaźnik M": materials index
  COL_WSK_S = 13,       // "Wskaźnik S": equipment index
  COL_NOTATKA = 14,     // "Notatka": note
  COL_CENA = 15,        // "Cena / Wart. jedn.": unit price
  COL_ILOSC_INW = 16,   // "Ilość mat. inw.": investor's quantity
  COL_TYP = 17,         // "Typ": the row kind
};

inline constexpr int COL_TYPE_COUNT = 18;

// The caption under which the type is shown (Windows-1250); "" outside 0..17.
const char* col_type_caption(int type);

// One entry of the header keyword table: up to three keywords, NULL where fewer.
struct Col_Keyword_Def {
  std::int32_t type;
  const char* keywords[3];
};

// The ordered keyword table, ended by an entry of type -1 without keywords.
extern const Col_Keyword_Def col_keyword_table[];

// The type of the first entry (in table order) one of whose keywords occurs in the text
// as a case-sensitive substring of its Windows-1250 bytes; -1 when none does.
int col_type_of_header(std::string_view text);
