#pragma once
// The elements of the text-layout XML told as the writer puts them into the file, with
// the values a reader of the file gets back, so that a reader in the same process can
// build its tree from them without scanning the bytes again. Header only: the reader
// hears the writer without linking it.
#include <string_view>

class Layout_Element_Sink {
public:
  // A page element (its children follow): its size as written, in whole points.
  virtual void page_element(double width, double height) = 0;
  // A text element: its id, x, y, width and height as the reader parses the written
  // numbers (bit for bit), and str as written (escaped, ISO-8859-2). With reads_back a
  // reader gets str back as it stands, and its bytes stay until the page's bytes are
  // handed over; else they go at the next element.
  virtual void text_element(int id, double x, double y, double width, double height, std::string_view escaped_str,
                            bool reads_back) = 0;
  // A line element: x1, y1, x2, y2 as the reader parses them.
  virtual void line_element(double x1, double y1, double x2, double y2) = 0;

protected:
  ~Layout_Element_Sink() = default;  // not deleted through the interface
};
