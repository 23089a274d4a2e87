/*
 * Connects controls and printer code to Kv_Ui and the spooler. Screen sizes, boxes and insert-mode
 * requests go through kv_ui() at the moment of the call, so they follow whichever ui is then
 * installed. The printer helpers work on the object's selected printer, which
 * printer_name_driver_port changes and does not restore.
 */
#include "kv/kvtxlib/kv_winhelp.h"

#include <cstdio>

#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/printers.h"

int centre_left(int width, int extent) {
  if (extent == -1) extent = kv_ui().screen_metrics().width;
  // A window larger than the extent gets a negative position: (800 - 1001) / 2 = -100.
  return (extent - width) / 2;
}

int centre_top(int height, int extent) {
  if (extent == -1) extent = kv_ui().screen_metrics().height;
  return (extent - height) / 2;
}

int message_box(int kind, const void* /*owner*/, const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  va_list copy;
  // The measuring pass uses up its argument list, so it runs on a copy and args stays fresh for
  // the second pass.
  va_copy(copy, args);
  const int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(text.data(), text.size() + 1, fmt, args);
  va_end(args);
  const Kv_Box_Kind box = kind == 0 ? Kv_Box_Kind::error : kind == 1 ? Kv_Box_Kind::question : Kv_Box_Kind::plain;
  return kv_ui().message_box(box, text);
}

bool printer_name_driver_port(Kv_Printer_Object* printer, int index, std::string* name, std::string* port) {
  if (!printer || index < 0 || index >= printer->printer_count()) return false;
  printer->set_printer_index(index);
  if (name) *name = printer->device_name();
  if (port) *port = printer->port();
  return true;
}

bool printer_status(const Kv_Printer_Object* printer, uint8_t* status) {
  uint8_t ignored = 0;
  if (!status) status = &ignored;
  if (!printer) {
    *status = kv_printer_missing;
    return false;
  }
  const auto info = win::get_printer(printer->device_name());
  if (!info) return false;
  // The order of the tests decides when several bits are set: offline wins over paused, and paused
  // over error.
  if ((info->attributes & win::printer_attribute_work_offline) || (info->status & win::printer_status_offline)) {
    *status = kv_printer_offline;
    return false;
  }
  if (info->status & win::printer_status_paused) {
    *status = kv_printer_paused;
    return false;
  }
  if (info->status & (win::printer_status_error | win::printer_status_not_available | win::printer_status_out_of_memory)) {
    *status = kv_printer_error;
    return false;
  }
  *status = kv_printer_ready;
  return true;
}

bool handle_insert_key(bool insert_mode, uint16_t* key, unsigned shift) {
  if (!key || *key != kv_vk_insert || (shift & (kv_shift | kv_alt | kv_ctrl))) return false;
  // A refused request leaves *key as it was, so the caller can still act on it.
  if (!kv_ui().request_insert_mode(!insert_mode)) return false;
  *key = 0;
  return true;
}
