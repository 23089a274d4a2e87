/*
 * Answers the printer helpers' questions from a window-layer printer. The status check settles the
 * absent, measure-only and PDF cases itself and passes a system queue, wrapped in the adapter, to
 * the overload for printer objects.
 */
#include "kv/kvtxlib/ui/kv_printer_object.h"

#include "platform/vcl/vcl_printers.h"
#include "platform/win/printers.h"

int Kv_TPrinter_Object::printer_count() const { return int(printer_.Printers().size()); }

void Kv_TPrinter_Object::set_printer_index(int index) { (void)printer_.SetPrinterIndex(index); }

std::string Kv_TPrinter_Object::device_name() const { return printer_.PrinterName(); }

std::string Kv_TPrinter_Object::port() const {
  const auto info = win::get_printer(printer_.PrinterName());
  return info ? info->port : std::string();
}

bool printer_status(vcl::TPrinter* printer, uint8_t* status) {
  uint8_t ignored = 0;
  // Lets the code below write through status even when the caller passes null.
  if (!status) status = &ignored;
  if (!printer || printer->Kind() == vcl::Printer_Kind::measure_only) {
    *status = kv_printer_missing;
    return false;
  }
  if (printer->Kind() == vcl::Printer_Kind::pdf) {
    *status = kv_printer_ready;
    return true;
  }
  const Kv_TPrinter_Object object(*printer);
  return printer_status(&object, status);
}
