#pragma once
// The window layer's printer as the printer helpers of kv_winhelp.h see it, and the
// readiness of a TPrinter.
//
// Only a queue of the system goes through the spooler. A printer into a PDF file is no
// queue: it is always ready (a file that cannot be written fails in EndDoc, which says
// so). The measure-only device stands for a system without printers: it is "no printer"
// (kv_printer_missing), so a printout is not sent into nothing as if it went out.
#include <cstdint>
#include <string>

#include "kv/kvtxlib/kv_winhelp.h"

namespace vcl {
class TPrinter;
}

class Kv_TPrinter_Object : public Kv_Printer_Object {
public:
  explicit Kv_TPrinter_Object(vcl::TPrinter& printer) : printer_(printer) {}
  int printer_count() const override;
  void set_printer_index(int index) override;
  std::string device_name() const override;
  std::string port() const override;

private:
  vcl::TPrinter& printer_;  // not owned
};

// 0 ready (true); 1 no printer (null or the measure-only device), 2 paused, 3 offline,
// 4 error (false); a PDF printer is ready. A system queue the spooler does not know:
// false with status untouched.
bool printer_status(vcl::TPrinter* printer, uint8_t* status);
