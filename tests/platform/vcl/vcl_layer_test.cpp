/*
 * Drives the control layer from outside: a test builds forms and controls, acts on them through
 * setters, posted messages or the Qt widget underneath, then compares state or recorded events.
 * Apart from one form deleted by hand, the forms stand on the stack with no owner, and the
 * controls made with new belong to a form that deletes them. Message tests override WndProc in a
 * local subclass, note what arrives and hand it to the base class, where the control's own
 * reaction runs. INI tests use real files in a temporary folder and check both the returned status
 * and what is left on disk.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "platform/vcl/vcl_forms.h"
#include "platform/vcl/vcl_inifile.h"
#include "platform/vcl/vcl_menus.h"
#include "platform/vcl/vcl_stdctrls.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "support/unprivileged.h"
#include "platform/win/codepage.h"

using namespace vcl;
using test_support::Temp_Dir;

namespace {

// Counts its deletions, so a test sees who deleted what.
struct Counted_Panel : TPanel {
  Counted_Panel(TComponent* owner, int& deleted) : TPanel(owner), deleted_(deleted) {}
  ~Counted_Panel() override { ++deleted_; }
  // Refers to the test's own counter, so the count can still be read once the panel is gone. The
  // counter has to outlive the form that owns the panels.
  int& deleted_;
};

}  // namespace

TEST(Vcl_Ownership, OwnerDeletesComponentsAndParentDeletesChildControls) {
  int deleted = 0;
  // On the heap, because the test must choose the moment of deletion and look at the counter
  // afterwards.
  auto* form = new TForm(nullptr);
  auto* outer = new Counted_Panel(form, deleted);
  outer->SetParent(form);
  // Owned by the form, parented by the panel: whichever goes first, nothing twice.
  auto* inner = new Counted_Panel(form, deleted);
  inner->SetParent(outer);
  auto* timer = new TTimer(form);
  EXPECT_EQ(form->ComponentCount(), 3);
  delete inner;  // leaves both lists
  EXPECT_EQ(form->ComponentCount(), 2);
  EXPECT_EQ(outer->ControlCount(), 0);
  // A second inner panel takes the place of the deleted one, so the form's deletion meets a panel
  // it owns that also sits inside another panel it owns.
  inner = new Counted_Panel(form, deleted);
  inner->SetParent(outer);
  (void)timer;
  delete form;
  // One panel was deleted by hand, and the outer and the second inner went with the form: 1 + 2 =
  // 3. A higher count would mean that owner and parent both deleted the same panel. The timer is
  // not counted.
  EXPECT_EQ(deleted, 3);
}

TEST(Vcl_Align, EdgesTakeTheirStripsAndClientTheRest) {
  TForm form(nullptr);
  form.SetClientWidth(300);
  form.SetClientHeight(200);
  // Bounds are set before the alignment, so that the alignment has a size to start from. It keeps
  // the thickness across the edge and replaces the rest: the top panel is made 10 x 30 and ends
  // 300 x 30.
  auto make = [&](TAlign align, int w, int h) {
    auto* p = new TPanel(&form);
    p->SetBounds(0, 0, w, h);
    p->SetParent(&form);
    p->SetAlign(align);
    return p;
  };
  TPanel* top = make(TAlign::alTop, 10, 30);
  TPanel* bottom = make(TAlign::alBottom, 10, 20);
  TPanel* left = make(TAlign::alLeft, 40, 10);
  TPanel* right = make(TAlign::alRight, 50, 10);
  TPanel* client = make(TAlign::alClient, 1, 1);
  EXPECT_EQ(top->BoundsRect(), Rect(0, 0, 300, 30));
  // The thickness of 20 is measured up from the lower edge: 200 - 20 = 180.
  EXPECT_EQ(bottom->BoundsRect(), Rect(0, 180, 300, 200));
  // The side strips get only the height that top and bottom leave, from 30 to 180; the corners
  // belong to top and bottom.
  EXPECT_EQ(left->BoundsRect(), Rect(0, 30, 40, 180));
  EXPECT_EQ(right->BoundsRect(), Rect(250, 30, 300, 180));
  // What remains between the strips: from 40 to 300 - 50 = 250 across, and from 30 to 180 down.
  EXPECT_EQ(client->BoundsRect(), Rect(40, 30, 250, 180));

  // A border narrows the area; hiding a strip gives its room to the client.
  form.SetBorderWidth(5);
  top->SetVisible(false);
  // Left 5 + 40 = 45, top 5 since the hidden strip takes nothing, right 300 - 5 - 50 = 245, bottom
  // 200 - 5 - 20 = 175.
  EXPECT_EQ(client->BoundsRect(), Rect(45, 5, 245, 175));
  form.SetClientWidth(400);
  // The new width alone lays the controls out again. The right strip ends at 400 - 5 = 395 and
  // starts 50 before it, at 345.
  EXPECT_EQ(right->BoundsRect(), Rect(345, 5, 395, 175));
}

TEST(Vcl_Events, UnassignedEventsAreSkippedAndSenderComesFirst) {
  TForm form(nullptr);
  auto* box = new TCheckBox(&form);
  box->SetParent(&form);
  box->SetChecked(true);  // no handler: nothing happens
  TObject* seen = nullptr;
  box->OnClick = [&](TObject* sender) { seen = sender; };
  EXPECT_FALSE(static_cast<bool>(form.OnShow));
  // The box was checked above, so this is a real change and runs the handler just assigned.
  box->SetChecked(false);
  EXPECT_EQ(seen, box);
}

// A state put back from elsewhere (an undo) runs no click handler, which would record a
// new change; the program's own SetChecked and the user's click still run it.
TEST(Vcl_Events, ACheckBoxSetWithoutClickRunsNoOnClick) {
  TForm form(nullptr);
  auto* box = new TCheckBox(&form);
  box->SetParent(&form);
  form.Show();
  int clicks = 0;
  box->OnClick = [&](TObject*) { ++clicks; };
  box->SetCheckedWithoutClick(true);
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, 0);
  // Setting the same state again must not run the handler either; the next count covers this call
  // too.
  box->SetCheckedWithoutClick(true);  // unchanged
  box->SetChecked(false);
  // The single click comes from SetChecked(false); the two silent calls before it added none.
  EXPECT_EQ(clicks, 1);
  // Goes to the Qt widget and not through the layer's setter, so it also shows that a silent
  // change leaves the widget's signal connected for later clicks.
  static_cast<QCheckBox*>(box->widget())->click();  // as the user clicks it
  EXPECT_TRUE(box->Checked());
  EXPECT_EQ(clicks, 2);
}

TEST(Vcl_Messages, PostedMessagesArriveInOrderThroughWndProc) {
  // Keeps only messages from WM_USER up to, but not including, CM_BASE, so the form's other
  // traffic cannot disturb the comparison. Each message still goes on to TForm.
  struct Receiver : TForm {
    using TForm::TForm;
    std::vector<std::pair<unsigned, intptr_t>> got;
    void WndProc(TMessage& m) override {
      if (m.Msg >= WM_USER && m.Msg < CM_BASE) got.emplace_back(m.Msg, m.WParam);
      TForm::WndProc(m);
    }
  };
  Receiver form(nullptr);
  // The higher number is posted first, so a queue that sorted by message number would fail the
  // comparison below.
  PostMessage(&form, WM_USER + 24, 3);
  PostMessage(&form, WM_USER + 23);
  // Posting only queues the message. WndProc sees it when ProcessMessages runs, not inside
  // PostMessage.
  EXPECT_TRUE(form.got.empty());
  Application->ProcessMessages();
  // The second message was posted without a parameter, which arrives as WParam 0.
  const std::vector<std::pair<unsigned, intptr_t>> expected = {{WM_USER + 24, 3}, {WM_USER + 23, 0}};
  EXPECT_EQ(form.got, expected);
}

TEST(Vcl_IniFile, ValuesSurviveARoundTripAndNamesIgnoreCase) {
  Temp_Dir dir;
  const std::string path = dir.file("test.ini");
  {
    // This object's life ends with the block, so the reads below come from another object that has
    // only the file to go by.
    TIniFile ini(path);
    ASSERT_TRUE(ini.WriteString("Windows", "Dialog", "10, 20, 300, 200, 0").ok());
    ASSERT_TRUE(ini.WriteInteger("Grids", "Width", -5).ok());
    ASSERT_TRUE(ini.WriteString("Windows", "Polish", "Łódź"_cp).ok());
    // A line break inside a value would split its line in the file. Each of the two characters
    // reads back as one space, so "a\r\nb" becomes "a  b" and the entry stays on one line.
    ASSERT_TRUE(ini.WriteString("Windows", "Broken", "a\r\nb").ok());
  }
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("windows", "DIALOG", ""), "10, 20, 300, 200, 0");
  EXPECT_EQ(ini.ReadInteger("Grids", "Width", 0), -5);
  EXPECT_EQ(ini.ReadString("Windows", "Polish", ""), "Łódź"_cp);
  EXPECT_EQ(ini.ReadString("Windows", "Broken", ""), "a  b");
  EXPECT_EQ(ini.ReadString("Windows", "Missing", "def"), "def");
  // The stored text begins with 10, but as a whole it is no integer, so the default 7 comes back
  // and not the leading number.
  EXPECT_EQ(ini.ReadInteger("Windows", "Dialog", 7), 7);  // not a number
  ASSERT_TRUE(ini.DeleteKey("Windows", "Dialog").ok());
  EXPECT_FALSE(ini.ValueExists("Windows", "Dialog"));

  // The folders on this path do not exist. The constructor accepts that, and the failure shows in
  // the status of the write.
  TIniFile unwritable(dir.file("no/such/folder/x.ini"));
  EXPECT_FALSE(unwritable.WriteString("a", "b", "c").ok());
}

// A FIFO in place of the INI file: the reads see no file at once (instead of waiting for a
// writer), and the write refuses it with the reason.
TEST(Vcl_IniFile, AFifoOrALinkInPlaceOfTheFileIsNeverWritten) {
  Temp_Dir dir;
  const std::string path = dir.file("Vessaro.ini");
  ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  TIniFile ini(path);
  // Opening a FIFO for reading normally blocks until a writer appears, so a plain open here would
  // hang the test instead of failing it.
  EXPECT_EQ(ini.ReadString("Windows", "Okno", "def"), "def");
  EXPECT_FALSE(ini.SectionExists("Windows"));
  const Kv_Status written = ini.WriteString("Windows", "Okno", "1, 2, 3, 4, 0");
  EXPECT_FALSE(written.ok());
  EXPECT_NE(written.message().find("FIFO"), std::string::npos) << written.message();
  // The FIFO itself must still be there: putting a new regular file in its place would also count
  // as writing.
  EXPECT_TRUE(std::filesystem::is_fifo(path));

  // A link in its place is not written through either.
  const std::string linked = dir.file("linked.ini"), victim = dir.file("victim.txt");
  test_support::write_file(victim, "[Windows]\r\nOkno=kept\r\n");
  std::filesystem::create_symlink(victim, linked);
  TIniFile through_link(linked);
  // Reading through a link is allowed; only the write is refused.
  EXPECT_EQ(through_link.ReadString("Windows", "Okno", ""), "kept");
  EXPECT_FALSE(through_link.WriteString("Windows", "Okno", "changed").ok());
  EXPECT_EQ(test_support::read_file(victim), "[Windows]\r\nOkno=kept\r\n");
}

// What stands at the INI file when it cannot be written: the write's text names the file
// and what lies there, and the file is left as it is.
TEST(Vcl_IniFile, AWriteThatFailsNamesTheFileAndTheRealReason) {
  Temp_Dir dir;
  const std::string fifo = dir.file("fifo.ini"), folder = dir.file("folder.ini"), link = dir.file("link.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(folder);
  test_support::write_file(dir.file("victim.txt"), "[Grids]\r\nA=1\r\n");
  std::filesystem::create_symlink(dir.file("victim.txt"), link);
  // One row for each kind of obstacle, with the Polish words that the message must give in
  // brackets for it.
  const struct {
    std::string path;
    std::string reason;
  } cases[] = {
      {fifo, "to kolejka FIFO, nie zwykły plik"},
      {folder, "to folder, nie plik"},
      {link, "to dowiązanie, nie zwykły plik"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    const Kv_Status st = TIniFile(c.path).WriteString("Grids", "A", "2");
    ASSERT_FALSE(st.ok());
    // The status carries its text in code page 1250, while the expected words are UTF-8 literals,
    // so the message is converted before the comparison. The whole text is compared, path
    // included.
    EXPECT_EQ(win::cp1250_to_utf8(st.message()), "Nie można zapisać pliku " + c.path + " (" + c.reason + ")");
  }
  EXPECT_EQ(test_support::read_file(dir.file("victim.txt")), "[Grids]\r\nA=1\r\n");

  // A file that cannot be read is not replaced by what one write knows.
  const std::string unreadable = dir.file("unreadable.ini");
  // The file holds two keys and the write below knows only A. If it went ahead without reading, B
  // would be lost.
  test_support::write_file(unreadable, "[Grids]\r\nA=1\r\nB=2\r\n");
  // Runs without privileges because root passes over permission bits and could read the file
  // anyway. The callback gives its verdict as text: empty when the message is the expected one,
  // otherwise what came instead.
  const std::string said = test_support::run_unprivileged(dir.path(), [&]() -> std::string {
    ::chmod(unreadable.c_str(), 0200);
    // Mode 0200 still permits writing, so the refusal has to come from the failed read.
    const Kv_Status st = TIniFile(unreadable).WriteString("Grids", "A", "2");
    ::chmod(unreadable.c_str(), 0600);
    if (st.ok()) return "written";
    const std::string want = "Nie można zapisać pliku " + unreadable + " (brak uprawnień)";
    return win::cp1250_to_utf8(st.message()) == want ? "" : win::cp1250_to_utf8(st.message());
  });
  EXPECT_EQ(said, "");
  EXPECT_EQ(test_support::read_file(unreadable), "[Grids]\r\nA=1\r\nB=2\r\n");
}

// A damaged INI is kept beside as ".bad" before it is rewritten; its good lines stay.
TEST(Vcl_IniFile, ADamagedFileIsKeptAsideBeforeItIsRewritten) {
  Temp_Dir dir;
  const std::string path = dir.file("Vessaro.ini");
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // The 34 bytes run past it to the unclosed section line.
  const std::string damaged = std::string("[Grids]\r\nA=1\r\n\x01\x02 garbage\0\r\n[Okna\r\n", 34);
  test_support::write_file(path, damaged);
  ASSERT_TRUE(TIniFile(path).WriteString("Grids", "B", "2").ok());
  // The copy must hold the damaged file byte for byte, the zero byte and the broken section
  // included.
  EXPECT_EQ(test_support::read_file(path + ".bad"), damaged);
  TIniFile ini(path);
  EXPECT_EQ(ini.ReadString("Grids", "A", ""), "1");
  EXPECT_EQ(ini.ReadString("Grids", "B", ""), "2");
  // Sound now: the next write keeps no second copy.
  ASSERT_TRUE(ini.WriteString("Grids", "C", "3").ok());
  EXPECT_FALSE(std::filesystem::exists(path + ".bad2"));
}

TEST(Vcl_Messages, TheLayersMomentsPassThroughWndProcAndCanBeSwallowed) {
  // Records the named messages; swallows those in `swallowed`.
  struct Hooked : TCustomControl {
    using TCustomControl::TCustomControl;
    std::vector<unsigned> got;
    std::vector<unsigned> swallowed;
    int resized = 0, frames = 0, wheel_handled = 0;
    // Records first, then draws the frame, then decides about swallowing, so a swallowed message
    // still counts as seen.
    void WndProc(TMessage& m) override {
      got.push_back(m.Msg);
      // WM_NCPAINT carries the canvas as a pointer in WParam; one that comes with zero has nothing
      // to draw on and is passed over.
      if (m.Msg == WM_NCPAINT && m.WParam) {
        ++frames;
        auto* canvas = reinterpret_cast<TCanvas*>(m.WParam);
        canvas->Brush.Color = clRed;
        canvas->FrameRect(ClientRect());
      }
      // Returning before the base call is the swallowing: the control's own reaction, such as
      // Resize or DoMouseWheel, then never runs.
      if (std::find(swallowed.begin(), swallowed.end(), m.Msg) != swallowed.end()) return;
      TCustomControl::WndProc(m);
    }
    void Resize() override { ++resized; }
    bool DoMouseWheel(TShiftState, int delta, TPoint) override {
      ++wheel_handled;
      // The answer travels back as the result of the wheel message: 1 for 120 and 0 for -120
      // below.
      return delta > 0;
    }
  };
  TForm form(nullptr);
  auto* c = new Hooked(&form);
  c->SetParent(&form);
  // Counts from the creation of the control, as the log is never cleared, so the expected numbers
  // are totals and not steps.
  auto seen = [&](unsigned msg) { return std::count(c->got.begin(), c->got.end(), msg); };

  c->SetBounds(0, 0, 50, 40);
  EXPECT_EQ(seen(WM_SIZE), 1);
  EXPECT_EQ(c->resized, 1);
  c->swallowed = {WM_SIZE};
  // The width changes from 50 to 60, so a WM_SIZE is really due; repeating the old bounds would
  // prove nothing.
  c->SetBounds(0, 0, 60, 40);
  EXPECT_EQ(c->resized, 1);  // swallowed: no OnResize

  // The size is set on the font object, not on the control, and the control must still hear of it.
  c->Font()->Size = 12;
  EXPECT_EQ(seen(CM_FONTCHANGED), 1);
  c->Invalidate();
  EXPECT_EQ(seen(CM_INVALIDATE), 1);
  // Only the DLGC_WANTTAB bit is looked at, since the answer may carry other bits too.
  EXPECT_EQ(unsigned(c->Perform(WM_GETDLGCODE, VK_TAB)) & DLGC_WANTTAB, 0u);
  c->WantTabs = true;
  EXPECT_NE(unsigned(c->Perform(WM_GETDLGCODE, VK_TAB)) & DLGC_WANTTAB, 0u);

  EXPECT_EQ(c->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(5, 5)), 1);
  EXPECT_EQ(c->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, -120), MAKELPARAM(5, 5)), 0);
  // Each WM_MOUSEWHEEL is handed on as one CM_MOUSEWHEEL, and that second message leads to
  // DoMouseWheel.
  EXPECT_EQ(seen(CM_MOUSEWHEEL), 2);
  c->swallowed.push_back(CM_MOUSEWHEEL);
  c->Perform(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(5, 5));
  // Still 2: swallowing CM_MOUSEWHEEL stops the third wheel before it reaches DoMouseWheel.
  EXPECT_EQ(c->wheel_handled, 2);

  // Each paint pass ends with the frame, on the same canvas.
  TBitmap shot;
  c->PaintTo(shot);
  EXPECT_EQ(c->frames, 1);
  EXPECT_EQ(shot.Canvas()->Pixel(0, 0), clRed);
  // The control is now 60 x 40, so this is its last pixel, opposite the corner checked before.
  EXPECT_EQ(shot.Canvas()->Pixel(59, 39), clRed);
}

TEST(Vcl_Messages, AWidgetThatPaintsItselfStillGetsItsFrame) {
  struct Framed_Edit : TEdit {
    using TEdit::TEdit;
    int frames = 0;
    void WndProc(TMessage& m) override {
      if (m.Msg == WM_NCPAINT && m.WParam) {
        ++frames;
        auto* canvas = reinterpret_cast<TCanvas*>(m.WParam);
        canvas->Brush.Color = clRed;
        canvas->FrameRect(ClientRect());
      }
      TEdit::WndProc(m);
    }
  };
  TForm form(nullptr);
  auto* edit = new Framed_Edit(&form);
  edit->SetParent(&form);
  form.Show();
  // Grabbing makes the widget paint itself into an image, the edit's own drawing first and the
  // frame over it.
  const QImage shot = edit->widget()->grab().toImage();
  // At least one and not exactly one, because showing the form may already have painted the edit.
  EXPECT_GE(edit->frames, 1);
  EXPECT_EQ(shot.pixelColor(0, 0), QColor(Qt::red));
  EXPECT_EQ(shot.pixelColor(edit->Width() - 1, edit->Height() - 1), QColor(Qt::red));
}

TEST(Vcl_Forms, GetParentFormGivesTheNearestFormOrTheWindows) {
  TForm main(nullptr);
  auto* page = new TForm(&main);
  page->SetParent(&main);
  auto* panel = new TPanel(page);
  panel->SetParent(page);
  auto* edit = new TEdit(page);
  edit->SetParent(panel);
  EXPECT_EQ(GetParentForm(edit), page);
  // With true the search goes past the page, which is a form inside a form, up to the outermost
  // one.
  EXPECT_EQ(GetParentForm(edit, true), &main);
  // A form is its own nearest form, so the search starts at the control itself and not at its
  // parent.
  EXPECT_EQ(GetParentForm(page), page);
  EXPECT_EQ(GetParentForm(page, true), &main);
  // Owned by the form but never given a parent. The search follows parents, not owners, so it
  // finds none.
  auto* loose = new TEdit(&main);
  EXPECT_EQ(GetParentForm(loose), nullptr);
}

TEST(Vcl_Forms, AMovedWindowReportsWhereItIs) {
  // Left and Top are those of the client area, wherever the frame puts it.
  struct Row {
    const char* name;
    void (*act)(TForm&);
  };
  const Row rows[] = {
      {"moved by the window system", [](TForm& f) { f.widget()->move(150, 120); }},
      {"moved and resized", [](TForm& f) { f.widget()->setGeometry(40, 30, 500, 400); }},
      {"placed in code", [](TForm& f) { f.SetBounds(70, 60, 300, 200); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TForm form(nullptr);
    // A known starting place that no row moves to, so each act is a visible change.
    form.SetBounds(10, 10, 320, 240);
    form.Show();
    Application->ProcessMessages();
    row.act(form);
    Application->ProcessMessages();
    const QRect g = form.widget()->geometry();
    // Makes sure that the act moved the window; without it the next comparison could pass on a
    // window that never left its place.
    EXPECT_NE(g.topLeft(), QPoint(10, 10));
    // The geometry of a Qt window leaves out its frame, so it is the measure for the client area
    // that BoundsRect must match.
    EXPECT_EQ(form.BoundsRect(), Bounds(g.x(), g.y(), g.width(), g.height()));
  }
}
