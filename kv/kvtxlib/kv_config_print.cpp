/*
 * Declares the stored keys of the print and report-section settings, and handles the copying and
 * the fonts of the former. The tables tie each key to its member, and reading and writing work
 * from them. Where a default appears both in a table and as a member initializer, the two must
 * agree: a value equal to the table's default is left out of the file, so the next load keeps
 * whatever construction set.
 */
#include "kv/kvtxlib/kv_config_print.h"

namespace {

constexpr Kv_Ident device_idents[] = {{"DEV_PRINTER", DEV_PRINTER}, {"DEV_PDF", DEV_PDF}};
constexpr Kv_Ident orientation_idents[] = {{"poPortrait", 0}, {"poLandscape", 1}};

}  // namespace

// The order fixes the meaning of the indexes: published() ties 0 to FontTitle, 1 to FontNormal and
// 2 to FontHeader.
KV_print_config::KV_print_config()
    : fonts_{Kv_Config_Font(u"Arial", 12, kv_fs_bold), Kv_Config_Font(u"Arial", 8, 0),
             Kv_Config_Font(u"Arial", 8, kv_fs_bold)} {}

const Kv_Prop_Table& KV_print_config::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      kv_enum_prop("Device", &KV_print_config::Device, device_idents, DEV_PRINTER),
      kv_int_prop("MarginLeft", &KV_print_config::MarginLeft, 6),
      kv_int_prop("MarginTop", &KV_print_config::MarginTop, 6),
      kv_int_prop("MarginRight", &KV_print_config::MarginRight, 6),
      kv_int_prop("MarginBottom", &KV_print_config::MarginBottom, 6),
      kv_int_prop("CopyCount", &KV_print_config::CopyCount, 1),
      kv_int_prop("FirstPageNumber", &KV_print_config::FirstPageNumber, 1),
      kv_int_prop("PageFrom", &KV_print_config::PageFrom, 1),
      kv_int_prop("PageTo", &KV_print_config::PageTo, 9999),
      kv_enum_prop("Orientation", &KV_print_config::Orientation, orientation_idents,
                   Kv_Printer_Orientation::portrait),
      kv_object_prop<KV_print_config>("FontTitle", [](KV_print_config& c) { return &c.fonts_[0]; }),
      kv_object_prop<KV_print_config>("FontNormal", [](KV_print_config& c) { return &c.fonts_[1]; }),
      kv_object_prop<KV_print_config>("FontHeader", [](KV_print_config& c) { return &c.fonts_[2]; }),
  });
  return table;
}

int KV_print_config::read_xml(const Xml_Tree_Node& root) {
  const int skipped = KV_config::read_xml(root);
  // Must follow the inherited reading, which would otherwise put the stored colour back over the
  // black.
  for (Kv_Config_Font& f : fonts_)
    if (f.Color == kv_cl_window_text) f.Color = kv_cl_black;
  return skipped;
}

// An index outside 0 to 2 is ignored.
void KV_print_config::set_font(int index, const Kv_Config_Font& font) {
  if (index < 0 || index > 2) return;
  fonts_[static_cast<size_t>(index)] = font;
}

// The file name, component name and load and save state of dest stay its own. The members are
// listed by hand, so a new setting must be added here as well as to the table.
void KV_print_config::AssignTo(KV_print_config& dest) const {
  dest.MarginLeft = MarginLeft;
  dest.MarginTop = MarginTop;
  dest.MarginRight = MarginRight;
  dest.MarginBottom = MarginBottom;
  dest.Device = Device;
  dest.CopyCount = CopyCount;
  dest.FirstPageNumber = FirstPageNumber;
  dest.PageFrom = PageFrom;
  dest.PageTo = PageTo;
  dest.Orientation = Orientation;
  dest.fonts_ = fonts_;
}

// tytul has no stored test, so an empty title is left out of the file.
const Kv_Prop_Table& KV_raport_config::published() const {
  static const Kv_Prop_Table table = Kv_Prop_Table::of({
      kv_bool_prop("drukuj", &KV_raport_config::drukuj, true),
      kv_bool_prop("nowa_strona", &KV_raport_config::nowa_strona, true),
      kv_ansi_prop("tytul", &KV_raport_config::tytul),
      kv_bool_prop("tytul_standard", &KV_raport_config::tytul_standard, true),
  });
  return table;
}
