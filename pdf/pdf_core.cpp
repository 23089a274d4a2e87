#include "pdf/pdf_core.h"

#include <cstdio>
#include <memory>

#include <dlfcn.h>
#include <jpeglib.h>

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

// libjpeg's warnings ("Corrupt JPEG data: ...").
void log_jpeg_message(j_common_ptr cinfo) {
  char text[JMSG_LENGTH_MAX];
  (*cinfo->err->format_message)(cinfo, text);
  if (current_log) current_log->heard("JPEG", -1, text);
  else log_printf("JPEG: %s\n", text);
}

}  // namespace

// libjpeg writes its warnings to standard error through the error manager each of its
// users makes with jpeg_std_error, and Poppler's JPEG stream sets no writer of its own:
// the program's jpeg_std_error (which the dynamic linker finds before libjpeg's) makes
// libjpeg's manager and sends them to the load's log, beside Poppler's own messages.
extern "C" struct jpeg_error_mgr* jpeg_std_error(struct jpeg_error_mgr* err) {
  using Std_Error = struct jpeg_error_mgr* (*)(struct jpeg_error_mgr*);
  static const auto library_std_error = reinterpret_cast<Std_Error>(dlsym(RTLD_NEXT, "jpeg_std_error"));
  library_std_error(err);
  err->output_message = log_jpeg_message;
  return err;
}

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
