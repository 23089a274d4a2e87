#pragma once
// The standard fonts and the report's pens as objects of the windows: a table entry's
// font description becomes a TFont, measured as the screen shows it, and the three
// edge pens of the print elements become TPens for a printer's resolution.
#include <array>
#include <memory>

#include "kv/kvtxlib/kv_std_fonts.h"
#include "platform/vcl/vcl_graphics.h"

namespace vcl {
class TPrinter;
}

// Fills font from a description (colour black).
void kv_font_object(const Kv_Font_Request& request, vcl::TFont& font);
// The description of a font object.
Kv_Font_Request kv_font_request(const vcl::TFont& font);

// The pens of the inner, outer and dotted edges. The dotted edge is a dotted pen of
// twice the edge's width on a PDF printer, else a pen of the edge's width with the
// pattern 1 on, 2 off scaled from 96 pixels per inch to the printer's resolution
// (600 when there is no printer: resolution_x 0).
std::array<std::unique_ptr<vcl::TPen>, 3> make_print_pens(const Kv_Print_Elements& elements, bool is_pdf,
                                                          int resolution_x);
// The same for a report's printer (null: none), by what it answers: whether it prints
// into a PDF file, and its horizontal pixels per inch.
std::array<std::unique_ptr<vcl::TPen>, 3> make_print_pens(const Kv_Print_Elements& elements,
                                                          const vcl::TPrinter* printer);
