#pragma once
// The print settings of a printout and the base of the report-section settings. They
// live in the estimate's settings and have no file of their own.
#include <array>
#include <cstdint>
#include <string>

#include "kv/kvtxlib/kv_config.h"

enum DEVICE_type : int32_t { DEV_PRINTER = 0, DEV_PDF = 1 };
enum class Kv_Printer_Orientation : int32_t { portrait = 0, landscape = 1 };

class KV_print_config : public KV_config {
public:
  KV_print_config();
  const Kv_Prop_Table& published() const override;

  // The inherited reading, then a font stored in the window-text colour becomes black.
  int read_xml(const Xml_Tree_Node& root) override;

  // Copies the given font into font index (0 title, 1 normal, 2 header).
  void set_font(int index, const Kv_Config_Font& font);
  const Kv_Config_Font& font(int index) const { return fonts_[static_cast<size_t>(index)]; }

  // Copies margins, device, copy count, first page number, page range, orientation and
  // the three fonts.
  void AssignTo(KV_print_config& dest) const;

  DEVICE_type Device = DEV_PRINTER;
  int32_t MarginLeft = 6, MarginTop = 6, MarginRight = 6, MarginBottom = 6;
  int32_t CopyCount = 1;
  int32_t FirstPageNumber = 1;
  int32_t PageFrom = 1;
  int32_t PageTo = 9999;
  Kv_Printer_Orientation Orientation = Kv_Printer_Orientation::portrait;

private:
  std::array<Kv_Config_Font, 3> fonts_;  // title, normal, header
};

// The settings every report section has.
class KV_raport_config : public Kv_Persistent {
public:
  const Kv_Prop_Table& published() const override;

  bool drukuj = true;          // print this section
  bool nowa_strona = true;     // start it on a new page
  std::string tytul;           // its title (Windows-1250)
  bool tytul_standard = true;  // use the standard title
};
