/*
 * Covers the window helpers: centring, formatted message boxes, printer lookup and status, the
 * Insert key and the empty list of exchange rates. Helpers that need a screen, a box or an insert
 * mode reach them through the current Kv_Ui, so those tests install a Kv_Scripted_Ui first and
 * read what it recorded. The printer test pairs a fake printer object with a fake spooler, joined
 * by the printer's name.
 */
#include "kv/kvtxlib/kv_winhelp.h"

#include <gtest/gtest.h>

#include <vector>

#include "kv/kvtxlib/kv_kursy_walut.h"
#include "kv/kvtxlib/kv_ui.h"
#include "platform/win/printers.h"
#include "platform/win/codepage.h"

namespace {

TEST(Centre, HalfTheDifferenceRoundedTowardZero) {
  struct Row { const char* name; int size; int extent; int expected; };
  // The result is (extent - size) / 2 with the fraction dropped: (1000 - 801) / 2 = 99. For size
  // 1001, -1 / 2 gives 0, where rounding down would give -1.
  const Row rows[] = {
      {"smaller than the extent", 801, 1000, 99},
      {"larger than the extent", 1100, 1000, -50},
      {"odd negative difference", 1001, 1000, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(centre_left(r.size, r.extent), r.expected);
    EXPECT_EQ(centre_top(r.size, r.extent), r.expected);
  }
  Kv_Scripted_Ui ui;
  ui.screen.width = 1280;
  ui.screen.height = 1024;
  Kv_Ui_Scope scope(ui);
  // With the extent left out or -1, the size of the current screen is used: (1280 - 280) / 2 and
  // (1024 - 24) / 2 are both 500.
  EXPECT_EQ(centre_left(280), 500);
  EXPECT_EQ(centre_top(24, -1), 500);
}

TEST(MessageBox, KindSelectsTheBoxAndTheTextIsFormatted) {
  Kv_Scripted_Ui ui;
  ui.box_answers = {kv_id_ok, kv_id_cancel};
  Kv_Ui_Scope scope(ui);
  const std::string long_path(5000, 'p');
  EXPECT_EQ(message_box(0, nullptr, "Nie można odczytać zbioru \"%s\"."_cp, long_path.c_str()), kv_id_ok);
  EXPECT_EQ(message_box(1, nullptr, "%d", 7), kv_id_cancel);
  (void)message_box(5, nullptr, "x");
  ASSERT_EQ(ui.boxes.size(), 3u);
  EXPECT_EQ(ui.boxes[0].kind, Kv_Box_Kind::error);
  EXPECT_EQ(ui.boxes[0].text, "Nie można odczytać zbioru \""_cp + long_path + "\".") << "a long path is not cut";
  EXPECT_EQ(ui.boxes[1].kind, Kv_Box_Kind::question);
  EXPECT_EQ(ui.boxes[1].text, "7");
  EXPECT_EQ(ui.boxes[2].kind, Kv_Box_Kind::plain);
}

// A printer object with six fixed names. The index is stored unchecked, so device_name() needs one
// from 0 to 5. Index 4, "Nieznana", has no entry in spooler() and serves as the unknown printer.
class Fake_Printer : public Kv_Printer_Object {
public:
  std::vector<std::string> names{"Biuro", "Pauza", "Offline", "Blad", "Nieznana", "Praca offline"};
  int index = 0;
  int printer_count() const override { return static_cast<int>(names.size()); }
  void set_printer_index(int i) override { index = i; }
  std::string device_name() const override { return names[static_cast<size_t>(index)]; }
  std::string port() const override { return "port" + std::to_string(index); }
};

// "Offline" carries both status bits to show which one wins. "Praca offline" has status 0 and only
// the attribute set, so a status function that read the status bits alone would call it ready.
std::vector<win::Printer_Info> spooler() {
  return {{"Biuro", "", "", 0, 0},
          {"Pauza", "", "", win::printer_status_paused, 0},
          {"Offline", "", "", win::printer_status_offline | win::printer_status_paused, 0},
          {"Blad", "", "", win::printer_status_out_of_memory, 0},
          {"Praca offline", "", "", 0, win::printer_attribute_work_offline}};
}

TEST(Printers, StatusFromTheSpooler) {
  // The former provider is kept so that the end of the test can put it back.
  const auto previous = win::set_printer_provider(spooler);
  Fake_Printer printer;
  struct Row { const char* name; int index; bool ready; uint8_t status; };
  const Row rows[] = {
      {"ready", 0, true, kv_printer_ready},
      {"paused", 1, false, kv_printer_paused},
      {"offline wins over paused", 2, false, kv_printer_offline},
      {"out of memory is an error", 3, false, kv_printer_error},
      {"set to work offline", 5, false, kv_printer_offline},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    std::string name, port;
    // Besides filling in the name and port, this call leaves the printer at r.index, which is what
    // printer_status() reports on next.
    ASSERT_TRUE(printer_name_driver_port(&printer, r.index, &name, &port));
    EXPECT_EQ(name, printer.names[static_cast<size_t>(r.index)]);
    EXPECT_EQ(port, "port" + std::to_string(r.index));
    uint8_t status = 99;
    EXPECT_EQ(printer_status(&printer, &status), r.ready);
    EXPECT_EQ(status, r.status);
  }
  uint8_t status = 99;
  printer.set_printer_index(4);
  EXPECT_FALSE(printer_status(&printer, &status)) << "unknown to the spooler";
  // For a printer the spooler does not know, the output keeps its start value; a null printer,
  // below, does write a status.
  EXPECT_EQ(status, 99);
  EXPECT_FALSE(printer_status(nullptr, &status));
  EXPECT_EQ(status, kv_printer_missing);
  // Index 6 is one past the last of the six names. Both failing calls also pass null for the
  // outputs.
  EXPECT_FALSE(printer_name_driver_port(&printer, 6, nullptr, nullptr));
  EXPECT_FALSE(printer_name_driver_port(nullptr, 0, nullptr, nullptr));
  win::set_printer_provider(previous);
}

TEST(InsertKey, OfferedToTheApplicationOnlyWithoutModifiers) {
  struct Row { const char* name; uint16_t key; unsigned shift; bool accept; bool handled; bool asked; };
  const Row rows[] = {
      {"Insert, taken", kv_vk_insert, 0, true, true, true},
      {"Insert, nobody answers", kv_vk_insert, 0, false, false, true},
      {"Shift+Insert is paste", kv_vk_insert, kv_shift, true, false, false},
      {"Ctrl+Insert is copy", kv_vk_insert, kv_ctrl, true, false, false},
      {"another key", 0x41, 0, true, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Kv_Scripted_Ui ui;
    ui.accept_insert_requests = r.accept;
    Kv_Ui_Scope scope(ui);
    uint16_t key = r.key;
    EXPECT_EQ(handle_insert_key(true, &key, r.shift), r.handled);
    // A handled key is set to 0 so that nobody acts on it again; otherwise it stays for the normal
    // handling. Insert that was offered but refused counts as not handled.
    EXPECT_EQ(key, r.handled ? 0 : r.key);
    ASSERT_EQ(ui.insert_requests.size(), r.asked ? 1u : 0u);
    if (r.asked) {
      EXPECT_FALSE(ui.insert_requests[0]) << "asks for the other mode";
    }
  }
}

TEST(ExchangeRates, ListStartsEmpty) {
  NBP::Kursy_Walut& list = NBP::kursy_walut();
  EXPECT_EQ(list.waluty.count(), 0u);
  EXPECT_EQ(list.data, 0.0);
  EXPECT_EQ(list.flaga, 0);
  NBP::Kursy_Walut local;
  auto* euro = new NBP::Waluta;
  euro->kod = "EUR";
  local.waluty.add(euro);  // the list deletes it
}

}  // namespace
