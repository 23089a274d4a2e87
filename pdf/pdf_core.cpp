#include "pdf/pdf_core.h"

#include <memory>

#include <Error.h>
#include <GlobalParams.h>

#include "kv/kvtxlib/kv_log.h"

namespace {

int messages_seen = 0;  // Poppler's messages since the current load began

const char* category_name(ErrorCategory category) {
  switch (category) {
    case errSyntaxWarning: return "Syntax Warning";
    case errSyntaxError: return "Syntax Error";
    case errConfig: return "Config Error";
    case errCommandLine: return "Command Line Error";
    case errIO: return "I/O Error";
    case errNotAllowed: return "Permission Error";
    case errUnimplemented: return "Unimplemented Feature";
    case errInternal: return "Internal Error";
  }
  return "Error";
}

// Called by Poppler on the thread that loads; never throws into it.
void log_core_error(ErrorCategory category, Goffset pos, const char* msg) {
  if (++messages_seen > Pdf_Core_Error_Log::max_logged_lines) return;
  if (msg == nullptr) msg = "";
  if (pos >= 0) {
    log_printf("PDF: %s (%lld): %s\n", category_name(category), static_cast<long long>(pos), msg);
  } else {
    log_printf("PDF: %s: %s\n", category_name(category), msg);
  }
}

}  // namespace

Pdf_Core_Error_Log::Pdf_Core_Error_Log() {
  messages_seen = 0;
  setErrorCallback(log_core_error);
}

Pdf_Core_Error_Log::~Pdf_Core_Error_Log() {
  if (messages_seen > max_logged_lines)
    log_printf("PDF: %d more messages left out\n", messages_seen - max_logged_lines);
  messages_seen = 0;
}

Pdf_Core_Params::Pdf_Core_Params() {
  if (!globalParams) {
    globalParams = std::make_unique<GlobalParams>();
    made_ = true;
  }
}

Pdf_Core_Params::~Pdf_Core_Params() {
  if (made_) globalParams.reset();
}
