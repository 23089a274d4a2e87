#include "kv/kvtxlib/ui/kv_logfonts.h"

#include "kv/kvtxlib/ui/kv_font_objects.h"

Kv_Logfonts make_logfonts(const Kv_Text_Element* elements, int count, std::span<const Kv_Font_Entry> fonts,
                          int pixels_per_inch) {
  Kv_Logfonts out;
  if (count <= 0) return out;
  out.resize(size_t(count));
  if (fonts.empty()) return out;
  for (int i = 0; i < count; ++i) {
    // The tables come from settings files: a font index is checked, not trusted.
    const int wanted = elements ? elements[i].font_index : i;
    const size_t index = wanted >= 0 && size_t(wanted) < fonts.size() ? size_t(wanted) : 0;
    vcl::TFont font;
    kv_font_object(fonts[index].font, font);
    out[size_t(i)] = vcl::logfont_of(font, pixels_per_inch);
  }
  return out;
}

void free_logfonts(Kv_Logfonts& logfonts) { Kv_Logfonts().swap(logfonts); }

Kv_Logfonts join_logfonts(const Kv_Logfonts& a, const Kv_Logfonts& b) {
  Kv_Logfonts out;
  out.reserve(a.size() + b.size());
  out.insert(out.end(), a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}
