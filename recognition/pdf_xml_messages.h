#pragma once
// The two messages the text-layout reader shows, from the message catalogue.
#include <string_view>

#include "platform/kv_status.h"

enum Pdf_Xml_Message : int {
  PDF_XML_FOREIGN_FILE = 16,  // message.MSG_KV_FILE_FOREIGN_FILE: the root is not pdf2xml
  PDF_XML_CANNOT_READ = 17,   // message.CANNOT_READ_FILE: cannot be opened or parsed
};

// Shows the catalogue message with the file name and returns a failure of the given
// kind carrying the same (Windows-1250) text.
Kv_Status report_pdf_xml_failure(Pdf_Xml_Message message, Kv_Status_Kind kind, std::string_view path);
