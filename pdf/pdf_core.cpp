#include "pdf/pdf_core.h"

#include <memory>

#include <Error.h>
#include <GlobalParams.h>

#include "kv/kvtxlib/kv_log.h"
#include "pdf/page_work.h"

namespace {

// Poppler's callback takes no data of its own: the log of the load in progress.
Pdf_Core_Error_Log* current_log = nullptr;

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
  if (current_log) current_log->heard(category_name(category), static_cast<long long>(pos), msg);
}

}  // namespace

Pdf_Core_Error_Log::Pdf_Core_Error_Log(Page_Work_Meter* meter) : meter_(meter), previous_(current_log) {
  current_log = this;
  setErrorCallback(log_core_error);
}

Pdf_Core_Error_Log::~Pdf_Core_Error_Log() {
  if (messages_ > max_logged_lines)
    log_printf("PDF: %lld more messages left out\n", messages_ - max_logged_lines);
  if (current_log == this) current_log = previous_;
}

void Pdf_Core_Error_Log::heard(const char* category, long long pos, const char* msg) {
  if (meter_) meter_->charge_core_message();
  if (++messages_ > max_logged_lines) return;
  if (msg == nullptr) msg = "";
  if (pos >= 0) {
    log_printf("PDF: %s (%lld): %s\n", category, pos, msg);
  } else {
    log_printf("PDF: %s: %s\n", category, msg);
  }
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
