#pragma once
// State the PDF extraction library keeps for the whole program: one document is loaded
// at a time, and the viewer, the writer and the glyph dialog share these settings.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pdf/pdf_nodes.h"

class Pdf_Tree;

// One distinct word font: face, style, character height and colour.
struct Pdf_Font {
  std::string name;          // face name, e.g. "Times New Roman"
  bool bold = false;
  bool italic = false;
  int height = 0;            // negative character height in page units, as fonts take it
  std::uint32_t colour = 0;  // COLORREF

  bool operator==(const Pdf_Font&) const = default;
};

struct Pdf_Library {
  Pdf_Tree* current_document = nullptr;  // not owned; set while a document exists
  double drawing_zoom = 1.0;
  bool user_lines = false;               // the user's marker lines are shown and written
  bool skip_columns = false;             // with user lines: the PDF's own vertical rules are left out
  std::vector<Pdf_Font> fonts;           // distinct word fonts; a word holds an index into it
};

Pdf_Library& pdf_library();

// While both flags are set, the user's column markers alone separate the columns.
inline bool pdf_skips_vertical_rules() {
  return pdf_library().user_lines && pdf_library().skip_columns;
}

// Nearest integer, halves away from zero.
int round_to_int(double v);
// Page units to viewer pixels at the drawing zoom.
int zoom_to_pixels(double v);
// Page units of node's page to viewer pixels (page scale x drawing zoom); 0 without a page.
int to_pixels(const Smp_Node* node, double v);
