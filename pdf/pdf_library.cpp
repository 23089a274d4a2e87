/*
 * Holds the settings object, built at the first pdf_library() call, and scales page units through
 * it.
 */
#include "pdf/pdf_library.h"

#include <cmath>

Pdf_Library& pdf_library() {
  static Pdf_Library library;
  return library;
}

// The cast truncates, so -2.5 becomes -3.0 and stays -3.
int round_to_int(double v) {
  return v >= 0 ? static_cast<int>(v + 0.5) : static_cast<int>(v - 0.5);
}

int zoom_to_pixels(double v) { return round_to_int(v * pdf_library().drawing_zoom); }

int to_pixels(const Smp_Node* node, double v) {
  const Pdf_Page* page = page_of(node);
  if (!page) return 0;
  return zoom_to_pixels(v * page->scale());
}
