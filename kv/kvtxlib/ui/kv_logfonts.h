#pragma once
// The report engine's font tables: LOGFONT records of a font table's entries, or of
// the entries that a colour scheme's text elements name, at a resolution.
#include <span>
#include <vector>

#include "kv/kvtxlib/kv_std_fonts.h"
#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/win/gdi.h"

using Kv_Logfonts = std::vector<win::LOGFONTA>;

// The font as a record at pixels_per_inch: the character height -MulDiv(size,
// pixels_per_inch, 72), weight 700 when bold (else 400), the styles, character set,
// pitch (1 fixed, 2 variable, 0 default) and the name, cut to 31 bytes.
win::LOGFONTA kv_logfont(const Kv_Font_Request& font, int pixels_per_inch);

// count records described at pixels_per_inch: record i is the font that text element i
// names (its font index into fonts) or, without elements, font i. An index outside
// fonts takes font 0; without any font the records keep their defaults. Empty for a
// count of 0 or less.
Kv_Logfonts make_logfonts(const Kv_Text_Element* elements, int count, std::span<const Kv_Font_Entry> fonts,
                          int pixels_per_inch);
// Frees the records; the table is empty afterwards.
void free_logfonts(Kv_Logfonts& logfonts);
// A new table: a's records, then b's.
Kv_Logfonts join_logfonts(const Kv_Logfonts& a, const Kv_Logfonts& b);
