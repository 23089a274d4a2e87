#pragma once
// Code pages of the XML files. Inside the program text is Windows-1250; the XML files
// declare "none" (bytes as the program holds them), "iso-8859-2" or "utf-8". One
// process-wide mode, shared by reader and writer: the reader sets it from the document
// it parses, every writer sets it before opening its file.
#include <string>
#include <string_view>

enum class Xml_Encoding : unsigned char {
  none = 0,        // Windows-1250 bytes as they are
  iso_8859_2 = 1,  // Windows-1250 with the six letters A5 8C 8F B9 9C 9F in their ISO codes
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

// In place: the six ISO-8859-2 codes A1 A6 AC B1 B6 BC back to the Windows-1250 letters
// A5 8C 8F B9 9C 9F (A, S, Z with ogonek/acute); every other byte stays. This is the
// exact inverse of what the writers do under "iso-8859-2".
void iso2_to_cp1250(char* text);
void iso2_to_cp1250(std::string& text);

// UTF-8 into Windows-1250. Characters the code page lacks get the best fit ("m³" gives
// "m3"), "?" where there is none; the no-break space becomes a blank, the en dash "-" and
// the right double quotation mark '"'. A byte that starts no valid UTF-8 sequence is kept
// as it is, so Windows-1250 text in a file that declares nothing survives.
std::string xml_utf8_to_cp1250(std::string_view text);

// One Windows-1250 byte as the writer puts it into a document of the given mode:
// appended to out. Under iso-8859-2 the six letters take their ISO codes and the middle
// dot (absent from ISO-8859-2) becomes a blank; under utf-8 the byte's UTF-8 form; under
// none the byte itself.
void xml_append_output_byte(std::string& out, unsigned char byte, Xml_Encoding mode);
