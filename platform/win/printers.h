#pragma once
// The spooler stand-in: what OpenPrinter and GetPrinter (level 2) tell the product
// about a print queue. The printer list comes from a provider that the window layer
// installs (it knows the system's printers); without one there are no printers.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// Status and attribute bits of a queue, with the Windows values.
enum : uint32_t {
  printer_status_paused = 0x00000001,
  printer_status_error = 0x00000002,
  printer_status_offline = 0x00000080,
  printer_status_not_available = 0x00001000,
  printer_status_out_of_memory = 0x00200000,
  printer_attribute_work_offline = 0x00000400,
};

struct Printer_Info {
  std::string name;    // the device name, Windows-1250
  std::string port;
  std::string driver;
  uint32_t status = 0;
  uint32_t attributes = 0;
};

using Printer_Provider = std::vector<Printer_Info> (*)();

// Installs the provider (nullptr: none) and returns the previous one.
Printer_Provider set_printer_provider(Printer_Provider provider);

std::vector<Printer_Info> list_printers();
// The queue of that name; nullopt when there is none (OpenPrinter fails).
std::optional<Printer_Info> get_printer(std::string_view name);

}  // namespace win
