#pragma once
// Small window helpers of the component library: centring, the plain message box,
// printer queries, the insert-mode request of the edit controls. They reach the
// windows only through Kv_Ui and the small interfaces below, which the window layer
// implements for its controls and printer.
#include <cstdarg>
#include <cstdint>
#include <string>

// (extent - width) / 2 rounded toward zero; extent -1 means the screen width (height).
int centre_left(int width, int extent = -1);
int centre_top(int height, int extent = -1);

// Formats the text and shows the plain message box: kind 0 titled "Błąd" with the
// error icon (OK), kind 1 titled "Uwaga" with the question icon (OK, Cancel), other
// kinds untitled without icon. owner is the control whose window owns the box (the
// window layer finds it; may be NULL). Returns the answer (kv_id_ok / kv_id_cancel).
int message_box(int kind, const void* owner, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// The printer object as the helpers need it (the window layer's printer).
class Kv_Printer_Object {
public:
  virtual ~Kv_Printer_Object() = default;
  virtual int printer_count() const = 0;
  virtual void set_printer_index(int index) = 0;  // selects one of the system's printers
  virtual std::string device_name() const = 0;    // of the selected printer, Windows-1250
  virtual std::string port() const = 0;
};

// Selects printer index and gives its device name and port (either pointer may be
// NULL). False when there is no printer object or index is out of range.
bool printer_name_driver_port(Kv_Printer_Object* printer, int index, std::string* name, std::string* port);

// Readiness of the selected printer through the spooler: 0 ready (true); 1 no printer
// object, 2 paused, 3 offline, 4 error, not available or out of memory (false). False
// with status untouched when the spooler does not know the printer.
enum : uint8_t { kv_printer_ready = 0, kv_printer_missing = 1, kv_printer_paused = 2, kv_printer_offline = 3,
                 kv_printer_error = 4 };
bool printer_status(const Kv_Printer_Object* printer, uint8_t* status);

// Shift-state bits as the key handlers receive them.
enum : unsigned { kv_shift = 1, kv_alt = 2, kv_ctrl = 4 };
enum : uint16_t { kv_vk_insert = 0x2D };
// The message by which an editor asks the application for the other typing mode.
enum : unsigned { kv_msg_insert_mode_request = 5032 };

// For the Insert key without Shift, Ctrl or Alt: asks the application for the mode
// !insert_mode (Kv_Ui::request_insert_mode); when it takes it, *key := 0. Returns
// whether it was handled.
bool handle_insert_key(bool insert_mode, uint16_t* key, unsigned shift);

// The walk that hands the mode to every editor of a form is set_insert_mode_recursive
// (kv/kvtxlib/ui/kv_forms.h).
