#include "recognition/recognize_context.h"

Col_Roles& column_role_table() {
  static Col_Roles table = [] {
    Col_Roles t;
    t.fill(-1);
    return t;
  }();
  return table;
}

const std::string& Role_Cells::text(Role_Index r) const {
  static const std::string none;
  View_Cell* c = get(r);
  return c ? c->get_text() : none;
}

void Role_Cells::replace(Role_Index r, std::string_view s) const {
  View_Cell* c = make(r);
  if (c == nullptr) return;
  if (c->fragment_count() == 0) {
    Data_Cell* owner = nullptr;
    if (!row_.rows.empty()) owner = row_.rows.front()->cell_create(col(r));
    // A new fragment takes the text at once, where replace_text would find nothing to
    // change, unless the text holds a no-break space (replace_text makes it a blank).
    if (owner != nullptr && s.find(HARD_SPACE) == std::string_view::npos) {
      c->show_new_text(*owner, s);
      return;
    }
    c->ensure_fragment(owner);
  }
  c->replace_text(s);
}

Data_Cell* first_owner(const View_Cell* c) {
  if (c == nullptr || c->fragment_count() == 0) return nullptr;
  return c->fragment(0)->owner;
}

void show_only_empty(View_Cell* c, Data_Cell* fallback) {
  if (c == nullptr) return;
  const Pdf_Text* first = c->fragment(0);
  Data_Cell* owner = first ? first->owner : fallback;
  const std::int32_t origin = first ? first->origin_col : -1;
  c->set_count(0);
  if (owner) c->add_fragment(owner->add_text({}, origin));
}
