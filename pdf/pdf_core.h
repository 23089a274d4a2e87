#pragma once
// What the PDF extraction library sets in Poppler's process-wide state. Poppler's own
// headers stay inside pdf/; callers that load many files hold these objects instead.

// Poppler reports what it meets in a file (a broken cross-reference table, a wrong
// password, a bad stream) through one process-wide callback, by default on standard
// error. Ours writes those lines to LOG.LOG instead, so the user sees only the program's
// own message (17 or 18) and the log keeps the detail.
//
// The messages of one load: the callback is installed when the object is made. A
// damaged file can give a message for every object it holds, so the log takes the first
// `max_logged_lines` of them and then one line with the count of the rest. Every
// message is also charged to the page meter given, if any: a page's content that yields
// thousands of them is garbage, and reading it stops.
class Page_Work_Meter;

class Pdf_Core_Error_Log {
public:
  static constexpr int max_logged_lines = 100;

  explicit Pdf_Core_Error_Log(Page_Work_Meter* meter = nullptr);
  ~Pdf_Core_Error_Log();
  Pdf_Core_Error_Log(const Pdf_Core_Error_Log&) = delete;
  Pdf_Core_Error_Log& operator=(const Pdf_Core_Error_Log&) = delete;

  void heard(const char* category, long long pos, const char* msg);

private:
  Page_Work_Meter* meter_;  // not owned
  Pdf_Core_Error_Log* previous_;  // the log this one stands in for while it lives
  long long messages_ = 0;  // since this log was made
};

// Poppler's global parameters (no configuration file), which must outlive every
// document. A load makes them when none exist and takes them down after its document;
// making them costs more than opening a small file, so a caller with many loads in a
// row (the fuzz target) holds one of these around them all.
class Pdf_Core_Params {
public:
  Pdf_Core_Params();
  ~Pdf_Core_Params();
  Pdf_Core_Params(const Pdf_Core_Params&) = delete;
  Pdf_Core_Params& operator=(const Pdf_Core_Params&) = delete;

private:
  bool made_ = false;  // these are the parameters, not a later holder's
};
