#include "recognition/col_type.h"

#include <string>
#include <vector>

#include "platform/win/codepage.h"
#include "recognition/printout_words.h"

namespace {
const char* const captions[COL_TYPE_COUNT] = {
    "Nr",
    "Kod CPV",
    "Kod indyw.",
    "STWiOR",
    "Podstawa",
    "Opis",
    "Jm",
    "Norma",
    "Ilość"_cp,
    "Ilość jedn"_cp,
    "Mnoż./Krot."_cp,
    "Wskaźnik R"_cp,
    "Wskaźnik M"_cp,
    "Wskaźnik S"_cp,
    "Notatka",
    "Cena / Wart. jedn.",
    "Ilość mat. inw."_cp,
    "Typ",
};
}  // namespace

// Order matters: "Ilość" comes before "Ilość jedn", so a header "Ilość jedn" types its
// column as a quantity. Type 16 has no keyword.
const Col_Keyword_Def col_keyword_table[] = {
    {COL_NR, {"Nr", "Lp.", nullptr}},
    {COL_KOD_CPV, {"CPV", nullptr, nullptr}},
    {COL_KOD_INDYW, {"Kod indyw.", nullptr, nullptr}},
    {COL_STWIOR, {"STWiOR", nullptr, nullptr}},
    {COL_PODSTAWA, {"Podstawa", "Podst", nullptr}},
    {COL_OPIS, {"Opis", nullptr, nullptr}},
    {COL_JM, {"Jm", "j.m.", nullptr}},
    {COL_ILOSC, {"Ilość"_cp, nullptr, nullptr}},
    {COL_MNOZ, {"Mnoż./Krot."_cp, nullptr, nullptr}},
    {COL_WSK_R, {"Wskaźnik R"_cp, nullptr, nullptr}},
    {COL_WSK_M, {"Wskaźnik M"_cp, nullptr, nullptr}},
    {COL_WSK_S, {"Wskaźnik S"_cp, nullptr, nullptr}},
    {COL_NOTATKA, {"Notatka", nullptr, nullptr}},
    {COL_TYP, {"Typ", nullptr, nullptr}},
    {COL_NORMA, {"Norma", nullptr, nullptr}},
    {COL_ILOSC_JEDN, {"Ilość jedn"_cp, nullptr, nullptr}},
    {COL_CENA, {"Cena / Wart. jedn.", nullptr, nullptr}},
    {COL_NONE, {nullptr, nullptr, nullptr}},
};

const char* col_type_caption(int type) {
  if (type < 0 || type >= COL_TYPE_COUNT) return "";
  return captions[type];
}

namespace {
// Every keyword of the table in table order, with its entry's type: columns that never
// get a type see every text of the table, so the keywords are looked for in one pass.
struct Keyword_Index {
  std::vector<std::string> keywords;
  std::vector<int> types;
};

const Keyword_Index& keyword_index() {
  static const Keyword_Index index = [] {
    Keyword_Index ki;
    for (const Col_Keyword_Def* def = col_keyword_table; def->type != COL_NONE; ++def)
      for (const char* keyword : def->keywords) {
        if (keyword == nullptr) break;
        ki.keywords.emplace_back(keyword);
        ki.types.push_back(def->type);
      }
    return ki;
  }();
  return index;
}
}  // namespace

int col_type_of_header(std::string_view text) {
  static const Phrase_Set keywords(keyword_index().keywords);
  // The first entry in table order wins, wherever in the text its keyword stands.
  const int k = keywords.first_in(text);
  return k < 0 ? COL_NONE : keyword_index().types[static_cast<size_t>(k)];
}
