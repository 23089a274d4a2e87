// The viewer's two rulers as accessibility clients meet them: each ruler is named, and
// its markers are its parts, each named by the line it stands for (its place on the
// page at zoom 1.0 and the pages it applies to). The ruler's press places a marker as
// a click on a free place of it does; a marker moves a pixel at a time, or to a place
// on the page (its value, at zoom 1.0), as a drag moves it, and is removed as the right
// button removes it.
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

#include "app/viewer/view_pdf.h"
#include "platform/access/control_access.h"
#include "platform/win/codepage.h"

namespace {

using namespace vcl;

constexpr int MARKER = 1;  // the kind of a marker's key; its object is its index + 1

class Ruler_Describer : public KV::Control_Describer {
public:
  Ruler_Describer(TControl& box, TFormViewPdf& viewer, bool columns)
      : Control_Describer(box), viewer_(viewer), columns_(columns) {}

  int count() const {
    return int(columns_ ? viewer_.col_positions().size() : viewer_.row_positions().size());
  }
  // The marker a part key names, -1 for none (the ruler itself, or one gone).
  int marker_of(int part) const {
    if (part == 0) return -1;
    const auto [kind, object] = object_of(part);
    const int index = int(reinterpret_cast<std::intptr_t>(object)) - 1;
    return kind == MARKER && index >= 0 && index < count() ? index : -1;
  }
  int key_of_marker(int index) const { return key_of(MARKER, reinterpret_cast<const void*>(std::intptr_t(index) + 1)); }

  bool is_part(int part) const override { return part == 0 || marker_of(part) >= 0; }
  int role(int part) const override { return part == 0 ? KV::ROLE_SYSTEM_GROUPING : KV::ROLE_SYSTEM_INDICATOR; }
  std::string name(int part) const override {
    const int i = marker_of(part);
    if (i < 0) return columns_ ? "Linijka kolumn" : "Linijka wierszy";
    const std::string n = std::to_string(i + 1);
    if (columns_) {
      const ViewPdf::ColPosition& c = viewer_.col_positions()[size_t(i)];
      const std::string pages = c.first_page == c.last_page
                                    ? "strona " + std::to_string(c.first_page)
                                    : "strony " + std::to_string(c.first_page) + "-" + std::to_string(c.last_page);
      return "Linia kolumny " + n + ": x " + std::to_string(std::lround(c.page_x)) + ", " + pages;
    }
    const ViewPdf::RowPosition& r = viewer_.row_positions()[size_t(i)];
    const std::string where = r.page > 0 ? "strona " + std::to_string(r.page) : std::string("poza stronami");
    return "Linia wiersza " + n + ": y " + std::to_string(std::lround(r.page_y)) + ", " + where;
  }
  std::string description(int part) const override {
    if (part != 0) return {};
    return columns_ ? "Kliknięcie stawia linię kolumny, prawy przycisk ją usuwa"_cp
                    : "Kliknięcie stawia linię wiersza, prawy przycisk ją usuwa"_cp;
  }
  unsigned state(int part) const override {
    const int i = marker_of(part);
    const int selected = columns_ ? viewer_.selected_col() : viewer_.selected_row();
    return i >= 0 && i == selected ? unsigned(KV::STATE_SYSTEM_SELECTED) : 0u;
  }
  bool children(int part, std::vector<KV::Access_Child>& list) const override {
    if (part != 0) return false;
    for (int i = 0; i < count(); ++i) list.push_back({nullptr, key_of_marker(i)});
    return true;
  }
  std::vector<KV::Access_Action> actions(int part) const override {
    if (part == 0) return {KV::Access_Action::press};
    return {KV::Access_Action::increase, KV::Access_Action::decrease, KV::Access_Action::remove};
  }
  void act(int part, KV::Access_Action action) override {
    if (!control().Showing()) return;  // the mouse cannot reach a hidden ruler either
    const int i = marker_of(part);
    if (part == 0 && action == KV::Access_Action::press) {
      if (columns_) viewer_.place_col_marker();
      else viewer_.place_row_marker();
      return;
    }
    if (i < 0) return;
    if (action == KV::Access_Action::remove) {
      if (columns_) viewer_.remove_col_marker(size_t(i));
      else viewer_.remove_row_marker(size_t(i));
      return;
    }
    const int step = action == KV::Access_Action::increase ? 1 : action == KV::Access_Action::decrease ? -1 : 0;
    if (step == 0) return;
    if (columns_) viewer_.move_col_marker(size_t(i), viewer_.col_ruler_x(size_t(i)) + step);
    else viewer_.move_row_marker(size_t(i), viewer_.row_ruler_y(size_t(i)) + step);
  }

  // A marker's value is its place on the page at zoom 1.0, as its name says it.
  bool value(int part, KV::Access_Value& v) const override {
    const int i = marker_of(part);
    if (i < 0) return false;
    v.current = columns_ ? viewer_.col_positions()[size_t(i)].page_x : viewer_.row_positions()[size_t(i)].page_y;
    v.minimum = 0;
    v.maximum = columns_ ? viewer_.col_place_limit() : viewer_.row_place_limit(size_t(i));
    return true;
  }
  void set_value(int part, double place) override {
    const int i = marker_of(part);
    if (i < 0 || !control().Showing()) return;
    if (columns_) viewer_.move_col_marker_to(size_t(i), place);
    else viewer_.move_row_marker_to(size_t(i), place);
  }

private:
  TFormViewPdf& viewer_;
  bool columns_;  // the column ruler above the strip, else the row ruler beside it
};

}  // namespace

void TFormViewPdf::register_ruler_access() {
  static const bool registered = [] {
    KV::add_describer_provider([](TControl& c) -> std::unique_ptr<KV::Control_Describer> {
      auto* viewer = dynamic_cast<TFormViewPdf*>(c.GetOwner());
      if (!viewer || (&c != viewer->BoxCols && &c != viewer->BoxRows)) return nullptr;
      return std::make_unique<Ruler_Describer>(c, *viewer, &c == viewer->BoxCols);
    });
    return true;
  }();
  (void)registered;
}
