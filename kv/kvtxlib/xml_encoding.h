#pragma once
// Code pages of the XML files. Inside the program text is Windows-1250; the XML files
// declare "none" (bytes as the program holds them), "iso-8859-2" or "utf-8". One
// process-wide mode, shared by reader and writer: the reader sets it from the document
// it parses, every writer sets it before opening its file.
#include <string>
#include <string_view>

enum class Xml_Encoding : unsigned char {
  none = 0,        // Windows-1250 bytes as they are
  iso_8859_2 = 1,  // ISO-8859-2, with references for what it lacks (xml_iso2_form)
  utf_8 = 2,
};

void xml_set_encoding(Xml_Encoding mode);
Xml_Encoding xml_encoding();

// The name written in a declaration: "none", "iso-8859-2" or "utf-8".
const char* xml_encoding_name(Xml_Encoding mode);
// The mode a declaration names, ignoring ASCII case ("windows-1250" counts as "none");
// false for any other name.
bool xml_encoding_from_name(std::string_view name, Xml_Encoding* mode);

// Text read from a document into Windows-1250, by the current mode: none leaves it,
// iso-8859-2 goes through iso2_to_cp1250, utf-8 through xml_utf8_to_cp1250.
std::string xml_convert_input(std::string_view text);

// In place: ISO-8859-2 text into Windows-1250, every character to its own byte (Ą A1 to
// A5, Š A9 to 8A, ľ B5 to BE ...). The C1 bytes 0x80-0x9F stay. The exact inverse of
// what the writers do under "iso-8859-2".
void iso2_to_cp1250(char* text);
void iso2_to_cp1250(std::string& text);

// UTF-8 into Windows-1250. Characters the code page lacks get the best fit ("m³" gives
// "m3"), "?" where there is none; the no-break space becomes a blank, the en dash "-" and
// the right double quotation mark '"'. A byte that starts no valid UTF-8 sequence is kept
// as it is, so Windows-1250 text in a file that declares nothing survives.
std::string xml_utf8_to_cp1250(std::string_view text);

// One Windows-1250 byte as an iso-8859-2 document holds it: the ISO-8859-2 byte of the
// same character (Ą 0xA5 as 0xA1, Š 0x8A as 0xA9, ...), or, for a character that
// ISO-8859-2 lacks („ ” – — … € ± © µ · ...), its decimal character reference "&#8222;".
// The bytes 0x81, 0x83, 0x88, 0x90 and 0x98, which Windows-1250 leaves undefined, stay.
std::string_view xml_iso2_form(unsigned char byte);

// One Windows-1250 byte as the writer puts it into a document of the given mode:
// appended to out. Under iso-8859-2 its xml_iso2_form; under utf-8 the byte's UTF-8
// form; under none the byte itself.
void xml_append_output_byte(std::string& out, unsigned char byte, Xml_Encoding mode);
