/*
 * Answers printer queries through one replaceable provider function, which is asked again at each
 * call, so no list is kept here.
 */
#include "platform/win/printers.h"

namespace win {

namespace {
Printer_Provider g_provider = nullptr;  // installed once by the window layer
}

Printer_Provider set_printer_provider(Printer_Provider provider) {
  const Printer_Provider previous = g_provider;
  g_provider = provider;
  return previous;
}

std::vector<Printer_Info> list_printers() { return g_provider ? g_provider() : std::vector<Printer_Info>{}; }

std::optional<Printer_Info> get_printer(std::string_view name) {
  if (name.empty()) return std::nullopt;
  // The list belongs to this loop, so the match can be moved out; names must agree byte for byte.
  for (Printer_Info& p : list_printers())
    if (p.name == name) return std::move(p);
  return std::nullopt;
}

}  // namespace win
