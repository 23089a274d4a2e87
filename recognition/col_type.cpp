#include "recognition/col_type.h"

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

int col_type_of_header(std::string_view text) {
  for (const Col_Keyword_Def* def = col_keyword_table; def->type != COL_NONE; ++def) {
    for (const char* keyword : def->keywords) {
      if (keyword == nullptr) break;
      if (contains_phrase(text, keyword)) return def->type;
    }
  }
  return COL_NONE;
}
