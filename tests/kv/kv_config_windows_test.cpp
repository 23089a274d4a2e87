/*
 * Checks how window placements are recorded and put back, how the recent-items list orders and
 * limits itself, and how print settings load and copy. Fake_Window plays the form: the config code
 * reads its rectangle through get_geometry and writes through the setters, so the window tests
 * only compare the plain fields in g. Kv_Scripted_Ui, held in force by Kv_Ui_Scope, gives the
 * screen size that limits a position. In the collection of windows the order of calls matters,
 * because restore_main creates the main item that store_main needs.
 */
#include "kv/kvtxlib/kv_config_windows.h"

#include <gtest/gtest.h>

#include "kv/kvtxlib/kv_config_list.h"
#include "kv/kvtxlib/kv_config_print.h"
#include "kv/kvtxlib/kv_config_xml.h"
#include "kv/kvtxlib/xml_reader.h"
#include "platform/win/codepage.h"
#include "platform/win/path.h"
#include "support/temp_dir.h"

namespace {

// A window as the platform would report it.
struct Fake_Window : Kv_Placeable_Window {
  // The last four zeros are the normal rectangle, so a test that wants a maximized or minimized
  // window has to fill them in itself.
  Kv_Window_Geometry g{100, 50, 640, 480, Kv_Window_State::normal, 0, 0, 0, 0};
  bool known = true;
  // Fills out even when known is false, so a caller that ignores the result would record this
  // rectangle as if it were real.
  bool get_geometry(Kv_Window_Geometry& out) const override {
    out = g;
    return known;
  }
  int get_width() const override { return g.width; }
  int get_height() const override { return g.height; }
  void set_size(int w, int h) override { g.width = w, g.height = h; }
  void set_left(int l) override { g.left = l; }
  void set_top(int t) override { g.top = t; }
  void set_window_state(Kv_Window_State s) override { g.state = s; }
};

}  // namespace

// The limit depends on the size of the form. On the left, an 800 wide form may go to 100 - 800 =
// -700, and on the right to 1920 - 100 = 1820. Vertically, a 200 high form stops at 100 - 200 =
// -100 and the lower limit is 1080 - 100 = 980.
TEST(KvWindowConfig, ApplyingKeepsAHundredPixelsOnTheVirtualScreen) {
  Kv_Scripted_Ui ui;
  ui.screen.virtual_width = 1920;
  ui.screen.virtual_height = 1080;
  Kv_Ui_Scope scope(ui);
  struct Row { const char* name; int32_t left, top, width, height; int want_left, want_top, want_width, want_height; };
  const Row rows[] = {
      {"never stored: the form stays", kv_placement_unset, kv_placement_unset, kv_placement_unset, kv_placement_unset,
       100, 50, 640, 480},
      {"far left on an 800 wide form", -5000, 20, 800, 600, -700, 20, 800, 600},
      {"far right and below", 5000, 5000, kv_placement_unset, kv_placement_unset, 1820, 980, 640, 480},
      {"above the top", 10, -1000, 300, 200, 10, -100, 300, 200},
      {"inside", 200, 300, 500, 400, 200, 300, 500, 400},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fake_Window w;
    KV_window_config c;
    c.Left = r.left, c.Top = r.top, c.Width = r.width, c.Height = r.height;
    // The state is set in every row, and the first row shows that it reaches the form even when no
    // rectangle was ever stored.
    c.WindowState = Kv_Window_State::maximized;
    c.Data = "dane";
    EXPECT_EQ(c.apply_to(w), "dane");
    EXPECT_EQ(w.g.left, r.want_left);
    EXPECT_EQ(w.g.top, r.want_top);
    EXPECT_EQ(w.g.width, r.want_width);
    EXPECT_EQ(w.g.height, r.want_height);
    EXPECT_EQ(w.g.state, Kv_Window_State::maximized);
  }
}

// The current rectangle counts only for a normal window; in the other two states the normal_
// fields are taken, so left becomes 7 instead of 100. A minimized window is recorded as normal, so
// it does not come back minimized.
TEST(KvWindowConfig, RecordingTakesTheNormalRectangleOfAMaximizedOrMinimizedWindow) {
  struct Row { const char* name; Kv_Window_State state; int left; int width; Kv_Window_State stored; };
  const Row rows[] = {
      {"normal", Kv_Window_State::normal, 100, 640, Kv_Window_State::normal},
      {"maximized", Kv_Window_State::maximized, 7, 900, Kv_Window_State::maximized},
      {"minimized is stored as normal", Kv_Window_State::minimized, 7, 900, Kv_Window_State::normal},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Fake_Window w;
    w.g.state = r.state;
    w.g.normal_left = 7, w.g.normal_top = 8, w.g.normal_width = 900, w.g.normal_height = 700;
    KV_window_config c;
    c.read_from(w, "x");
    EXPECT_EQ(c.Left, r.left);
    EXPECT_EQ(c.Width, r.width);
    EXPECT_EQ(c.WindowState, r.stored);
    EXPECT_EQ(c.Data, "x");
  }
  // When the geometry cannot be had, the record is left untouched as a whole: the placement stays
  // unset and even the data text is not taken over.
  Fake_Window unknown;
  unknown.known = false;
  KV_window_config c;
  c.read_from(unknown, "x");
  EXPECT_EQ(c.Left, kv_placement_unset);
  EXPECT_EQ(c.Data, "");
}

TEST(KvWindowsConfig, StoreRestoreAndTheMainWindow) {
  Kv_Scripted_Ui ui;
  Kv_Ui_Scope scope(ui);
  KV_windows_config okna;
  Fake_Window w;
  okna.store_main(w, "ignored");  // no main item yet
  EXPECT_EQ(okna.Count(), 0);

  // Restoring for the first time has no data to give back, but it adds the main item, and from
  // then on store_main has a place to write to.
  EXPECT_EQ(okna.restore_main(w), "");
  ASSERT_EQ(okna.Count(), 1);
  EXPECT_EQ(okna.main_item(), &okna.item(0));
  EXPECT_EQ(okna.item(0).Id, kv_main_window_id());

  w.g.left = 321;
  okna.store_main(w, "main data");
  okna.store("Tdlg_settings", w, "d1");
  // The same name overwrites its item and the empty name is dropped, so the count is 2: the main
  // window and one dialog.
  okna.store("Tdlg_settings", w, "d2");
  okna.store("", w, "none");
  EXPECT_EQ(okna.Count(), 2);

  Fake_Window other;
  EXPECT_EQ(okna.restore("Tdlg_settings", other), "d2");
  // The position travelled from w to another window through the stored item, which shows that
  // store took the geometry along with the data.
  EXPECT_EQ(other.g.left, 321);
  EXPECT_EQ(okna.restore("missing", other), "");
  EXPECT_EQ(okna.restore_main(other), "main data");
}

TEST(KvConfigList, RecentItemsComeFirstAndTheListStaysBounded) {
  KV_config_list list(10);
  // Each new text goes to the front, so after the loop plik9 is first and plik0 is last, next to
  // be pushed out.
  for (int i = 0; i < 10; ++i) list.add_recent(u"plik" + std::u16string(1, char16_t(u'0' + i)));
  list.add_recent(u"nowy");
  EXPECT_EQ(list.Count(), 10);
  EXPECT_EQ(list[0], u"nowy");
  EXPECT_FALSE(list.IndexOf(u"plik0"));  // the oldest went

  list.add_recent(u"PLIK5");  // already there, in another case: moved, not added
  EXPECT_EQ(list.Count(), 10);
  // The moved entry takes the spelling of the latest call, while lookup goes on ignoring case.
  EXPECT_EQ(list[0], u"PLIK5");
  EXPECT_EQ(list.IndexOf(u"plik5"), 0);

  // An empty text is ignored and does not push the first entry down.
  list.add_recent(u"");
  EXPECT_EQ(list[0], u"PLIK5");
  // Removing an absent text does no harm. The second removal finds the entry in the other case, so
  // folding must cover Polish letters too.
  list.remove_item(u"ŁÓDŹ");
  list.add_recent(u"łódź");
  list.remove_item(u"ŁÓDŹ");
  EXPECT_FALSE(list.IndexOf(u"łódź"));

  KV_config_list unbounded;
  for (int i = 0; i < 50; ++i) unbounded.add_recent(win::utf8_to_utf16("f" + std::to_string(i)));
  EXPECT_EQ(unbounded.Count(), 50);
  unbounded.Clear();
  EXPECT_EQ(unbounded.Count(), 0);
}

TEST(KvPrintConfig, DefaultsAssignAndWindowTextFontsBecomeBlack) {
  KV_print_config p;
  EXPECT_EQ(p.PageTo, 9999);
  EXPECT_EQ(p.font(0).size_points(), 12);
  EXPECT_EQ(p.font(0).Style, kv_fs_bold);
  EXPECT_EQ(p.font(1).Height, -11);
  EXPECT_EQ(p.font(2).Charset, 238);

  test_support::Temp_Dir dir;
  const std::string path = dir.file("print.xml");
  // The declared encoding is "none" and loading must still succeed. A dotted name reaches into a
  // font: FontNormal is font(1) and FontHeader is font(2).
  test_support::write_file(path,
                           "<?xml version=\"1.0\"  encoding=\"none\"?>\r\n\r\n<Object>\r\n"
                           "   <Property Name=\"Device\" Type=\"7\">DEV_PDF</Property>\r\n"
                           "   <Property Name=\"MarginLeft\" Type=\"2\">10</Property>\r\n"
                           "   <Property Name=\"Orientation\" Type=\"7\">poLandscape</Property>\r\n"
                           "   <Property Name=\"FontNormal.Color\" Type=\"7\">clWindowText</Property>\r\n"
                           "   <Property Name=\"FontNormal.Name\" Type=\"18\">Tahoma</Property>\r\n"
                           "   <Property Name=\"FontHeader.Color\" Type=\"7\">clRed</Property>\r\n"
                           "</Object>");
  ASSERT_TRUE(p.load(win::wide_path(path)).ok());
  EXPECT_EQ(p.Device, DEV_PDF);
  EXPECT_EQ(p.MarginLeft, 10);
  EXPECT_EQ(p.Orientation, Kv_Printer_Orientation::landscape);
  // The system colour clWindowText is turned into plain black on loading, while clRed keeps its
  // own value with red in the lowest byte.
  EXPECT_EQ(p.font(1).Color, kv_cl_black);
  EXPECT_EQ(p.font(1).Name, u"Tahoma");
  EXPECT_EQ(p.font(2).Color, 0x0000FF);

  KV_print_config copy;
  // Changing a font after loading makes sure that AssignTo copies the current state and not just
  // what came from the file.
  p.set_font(0, Kv_Config_Font(u"Courier New", 9, 0));
  p.AssignTo(copy);
  EXPECT_EQ(copy.Device, DEV_PDF);
  EXPECT_EQ(copy.Orientation, Kv_Printer_Orientation::landscape);
  EXPECT_EQ(copy.font(0), p.font(0));
  EXPECT_EQ(copy.font(1).Name, u"Tahoma");

  KV_raport_config section;
  EXPECT_TRUE(section.drukuj && section.nowa_strona && section.tytul_standard);
  section.tytul = "Tytuł"_cp;
  KV_raport_config other;
  kv_assign_published(section, other);
  EXPECT_EQ(other.tytul, "Tytuł"_cp);
}
