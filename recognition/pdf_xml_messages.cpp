/*
 * Turns a failed read into both a shown warning and a returned status.
 */
#include "recognition/pdf_xml_messages.h"

#include <string>

#include "kv/kvtxlib/kv_messages.h"

// Copies path, so the view need only last for the call.
Kv_Status report_pdf_xml_failure(Pdf_Xml_Message message, Kv_Status_Kind kind, std::string_view path) {
  const Kv_Format_Arg args[] = {std::string(path)};
  std::string text = format_message_args(message, args);
  warning_args(message, args);
  return Kv_Status::failure(kind, std::move(text));
}
