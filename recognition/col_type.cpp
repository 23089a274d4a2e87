#include "recognition/col_type.h"

// Windows-1250 bytes: \x9C ś, \xE6 ć, \xBF ż, \x9F ź.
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
    "Ilo\x9C\xE6",
    "Ilo\x9C\xE6 jedn",
    "Mno\xBF./Krot.",
    "Wska\x9Fnik R",
    "Wska\x9Fnik M",
    "Wska\x9Fnik S",
    "Notatka",
    "Cena / Wart. jedn.",
    "Ilo\x9C\xE6 mat. inw.",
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
    {COL_ILOSC, {"Ilo\x9C\xE6", nullptr, nullptr}},
    {COL_MNOZ, {"Mno\xBF./Krot.", nullptr, nullptr}},
    {COL_WSK_R, {"Wska\x9Fnik R", nullptr, nullptr}},
    {COL_WSK_M, {"Wska\x9Fnik M", nullptr, nullptr}},
    {COL_WSK_S, {"Wska\x9Fnik S", nullptr, nullptr}},
    {COL_NOTATKA, {"Notatka", nullptr, nullptr}},
    {COL_TYP, {"Typ", nullptr, nullptr}},
    {COL_NORMA, {"Norma", nullptr, nullptr}},
    {COL_ILOSC_JEDN, {"Ilo\x9C\xE6 jedn", nullptr, nullptr}},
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
      if (text.find(keyword) != std::string_view::npos) return def->type;
    }
  }
  return COL_NONE;
}
