#include "recognition/templates_cfg.h"

const Kv_Prop_Table& SzablonSubGroups::published() const {
  using S = SzablonSubGroups;
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      kv_bool_prop("is_norma", &S::is_norma, false),
      kv_bool_prop("is_norma_naklad", &S::is_norma_naklad, false),
      kv_bool_prop("is_norma_naklad_wylicz", &S::is_norma_naklad_wylicz, false),
      kv_bool_prop("is_norma_naklad_bez_wylicz", &S::is_norma_naklad_bez_wylicz, false),
      kv_bool_prop("is_norma_pmiar", &S::is_norma_pmiar, false),
      kv_bool_prop("is_morvena_pmiar", &S::is_morvena_pmiar, false),
      kv_bool_prop("is_morvena_naklad", &S::is_morvena_naklad, false),
      kv_bool_prop("is_morvena_naklad_upzp", &S::is_morvena_naklad_upzp, false),
      kv_bool_prop("is_morvena_naklad_fI_fII", &S::is_morvena_naklad_fI_fII, false),
      kv_bool_prop("is_rodos_naklad", &S::is_rodos_naklad, false),
      kv_bool_prop("is_morvena_pmiar_upzp", &S::is_morvena_pmiar_upzp, false),
      kv_bool_prop("is_rodos_pmiar", &S::is_rodos_pmiar, false),
      kv_bool_prop("is_winbud_pmiar_1", &S::is_winbud_pmiar_1, false),
      kv_bool_prop("is_winbud_pmiar_2", &S::is_winbud_pmiar_2, false),
      kv_bool_prop("is_winbud_naklad", &S::is_winbud_naklad, false),
  });
  return table;
}

void SzablonSubGroups::set_kind(int id) {
  switch (id) {
    case 0: is_morvena_pmiar = true; break;
    case 2: is_morvena_pmiar_upzp = true; break;
    case 3: is_morvena_naklad = is_morvena_naklad_fI_fII = true; break;
    case 5: is_morvena_naklad = is_morvena_naklad_upzp = true; break;
    case 6:
    case 7:
    case 8: is_norma = is_norma_pmiar = true; break;
    case 9:
    case 11: is_norma = is_norma_naklad = is_norma_naklad_wylicz = true; break;
    case 10: is_norma = is_norma_naklad = is_norma_naklad_bez_wylicz = true; break;
    case 12: is_rodos_pmiar = true; break;
    case 13: is_rodos_naklad = true; break;
    case 14: is_winbud_pmiar_1 = true; break;
    case 15: is_winbud_pmiar_2 = true; break;
    case 16: is_winbud_naklad = true; break;
    default: break;
  }
}

bool SzablonSubGroups::operator==(const SzablonSubGroups& o) const {
  return is_norma == o.is_norma && is_norma_naklad == o.is_norma_naklad &&
         is_norma_naklad_wylicz == o.is_norma_naklad_wylicz && is_norma_naklad_bez_wylicz == o.is_norma_naklad_bez_wylicz &&
         is_norma_pmiar == o.is_norma_pmiar && is_morvena_pmiar == o.is_morvena_pmiar &&
         is_morvena_naklad == o.is_morvena_naklad && is_morvena_naklad_upzp == o.is_morvena_naklad_upzp &&
         is_morvena_naklad_fI_fII == o.is_morvena_naklad_fI_fII && is_rodos_naklad == o.is_rodos_naklad &&
         is_morvena_pmiar_upzp == o.is_morvena_pmiar_upzp && is_rodos_pmiar == o.is_rodos_pmiar &&
         is_winbud_pmiar_1 == o.is_winbud_pmiar_1 && is_winbud_pmiar_2 == o.is_winbud_pmiar_2 &&
         is_winbud_naklad == o.is_winbud_naklad;
}

void SzablonSubGroups::clear() { *this = SzablonSubGroups(); }

const Kv_Prop_Table& Cfg_Szablon_Item::published() const {
  using I = Cfg_Szablon_Item;
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      kv_ansi_prop("caption", &I::caption),
      kv_strings_prop<I>("cols", [](I& i) { return &i.cols; }),
      kv_strings_prop<I>("opcje", [](I& i) { return &i.opcje; }),
      kv_object_prop<I>("sub_groups", [](I& i) { return &i.sub_groups; }),
  });
  return table;
}
