#pragma once
// The text-layout XML "pdf2xml" as bytes: CR LF line ends, numbers with four decimals
// and "." whatever the locale, ids counted from 1, text in ISO-8859-2.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pdf/layout_element_sink.h"
#include "pdf/pdf_nodes.h"

class Tfrm_show_img;

// Most elements one page of the file may hold: the reader's layout passes compare
// elements pairwise, and a printed page holds far fewer. The writer refuses a page
// beyond it, so that no file the reader must refuse is ever written.
constexpr std::size_t pdf2xml_max_page_elements = 50000;

// Largest size or coordinate written: the reader takes a larger one for no PDF point and
// refuses the file, so a broken PDF's sizes (text 1e38 high) are written as this.
constexpr double pdf2xml_max_number = 1.0e7;

class Pdf_Xml_Out {
public:
  // pictures answers which pictures have a known text; not owned, may be nullptr
  // (then no picture is written).
  explicit Pdf_Xml_Out(Tfrm_show_img* pictures) : pictures_(pictures) {}
  Pdf_Xml_Out(const Pdf_Xml_Out&) = delete;
  Pdf_Xml_Out& operator=(const Pdf_Xml_Out&) = delete;

  std::string& bytes() { return bytes_; }
  // Room for a word's escaped text, kept from word to word.
  std::string& escape_room() { return escape_room_; }
  Tfrm_show_img* pictures() const { return pictures_; }

  void append(std::string_view text) { bytes_ += text; }
  void end_line() { bytes_ += "\r\n"; }
  void number(double v);  // "%.4lf", within plus or minus pdf2xml_max_number
  void integer(long long v);
  // A text element: indent blanks, the next id, the box, and str already escaped.
  // str_reads_back: a reader gets str back as it stands, and str stays as it is until the
  // page is let go, after its bytes are handed over (the element sink is told so).
  void text_element(int indent, const Pdf_Box& box, std::string_view escaped_str, bool str_reads_back = false);
  // Elements of the page being written (text and line elements).
  void start_page() { page_elements_ = 0; }
  void count_element() { ++page_elements_; }
  std::size_t page_elements() const { return page_elements_; }
  // Told of every page, text and line element written from now on; not owned, may be
  // nullptr.
  void set_element_sink(Layout_Element_Sink* sink) { sink_ = sink; }
  Layout_Element_Sink* element_sink() const { return sink_; }

private:
  std::string bytes_;
  std::string escape_room_;
  std::size_t page_elements_ = 0;
  std::int32_t next_id_ = 1;   // ids restart at 1 in every file
  Tfrm_show_img* pictures_;    // not owned
  Layout_Element_Sink* sink_ = nullptr;  // not owned
};

// v (within plus or minus pdf2xml_max_number) as printf's "%.4f" writes it in the C
// locale, into out (at least 24 bytes); returns the end. The file's numbers are most of
// its bytes, and the general formatter is many times slower for this one form.
char* format_fixed4(double v, char* out);
// The double a reader parses from format_fixed4's text of v, bit for bit, without the text.
double fixed4_value(double v);

// Escaping of words and the title: the five entities, vertical tab and form feed (which
// XML 1.0 forbids) as blanks, the other control bytes but tab, LF and CR as "?", every
// other character as the declared iso-8859-2 holds it: the ISO-8859-2 byte of the same
// character, or a character reference for one that ISO-8859-2 lacks („ ” – … € ± © ...),
// so that any reader gets every Windows-1250 character unchanged.
std::string xml_escape(std::string_view cp1250_text);
// The same without a copy: cp1250_text itself when every byte of it stands for itself
// (most words), otherwise its escaped form written into room.
std::string_view xml_escaped(std::string_view cp1250_text, std::string& room);
// The same, telling whether a reader of the file gets cp1250_text back as it stands (it
// is then what is returned): no byte escaped, none the reader turns (tab, LF, CR), none
// from 0x80 up that ISO-8859-2 holds at another byte.
std::string_view xml_escaped(std::string_view cp1250_text, std::string& room, bool& reads_back);
// Picture texts: the five entities and the same code page, the control bytes XML 1.0
// forbids as blanks; nothing else changes.
std::string xml_escape_picture_text(std::string_view cp1250_text);

// Offers the segment (xa, ya)-(xb, yb): shorter than 5.0 it is left out, otherwise it
// is written as its bounding box.
void write_line_element(Pdf_Xml_Out& out, double xa, double ya, double xb, double yb);

// A fill of this colour is a ruling: not near-white and not one of the six saturated colours.
bool is_rule_colour(std::uint32_t colorref);
