/*
 * Downloads a file while a small window reports progress and offers a break button. DownloadFile
 * prepares the window, then gives the transfer a progress callback that refreshes the labels and
 * bar, lets waiting window messages run and answers whether to go on. The button only sets a flag
 * in the form, which the callback reads. The form is built on first need and kept between
 * downloads, so a picture or caption set earlier still applies.
 */
#include "kv/kvtxlib/ui/kv_web_download.h"

#include <QSysInfo>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "kv/kvtxlib/kv_version.h"
#include "platform/vcl/vcl_text.h"
#include "platform/win/file_system.h"
#include "platform/win/path.h"
#include "platform/win/codepage.h"

using namespace vcl;

namespace {

TPanel* panel(TComponent* owner, TWinControl* parent, TAlign align, int height) {
  auto* p = new TPanel(owner);
  p->SetBevelOuter(TBevelCut::bvNone);
  p->SetBounds(0, 0, 360, height);
  p->SetParent(parent);
  p->SetAlign(align);
  return p;
}

TLabel* text_label(TComponent* owner, TWinControl* parent, int left, int top) {
  auto* l = new TLabel(owner);
  l->SetBounds(left, top, 300, 13);
  l->SetParent(parent);
  return l;
}

}  // namespace

// The seconds part runs from 5 to 60: 62 seconds left read as 1 m 5 s, 58 as 0 m 60 s.
std::string kv_remaining_text(int seconds) {
  const int minutes = seconds / 60;
  const int rest = (seconds % 60) / 5 * 5 + 5;
  char buf[64];
  std::snprintf(buf, sizeof buf, "Pozostało %d m %d s"_cp, minutes, rest);
  return buf;
}

// A total of zero or less gives 0. With 25 of 100 bytes after 10 seconds, percent is 25 and the
// result 75 / 25 * 10 = 30.
int kv_remaining_seconds(int64_t received, int64_t total, int elapsed_seconds) {
  if (total <= 0) return 0;
  int percent = int(received * 100 / total);
  // Keeps the divisor below from being zero; at this floor the estimate is 99 times the elapsed
  // time.
  if (percent < 1) percent = 1;
  return int((100 - percent) / double(percent) * elapsed_seconds);
}

// --- Tforma --------------------------------------------------------------------------
Tforma::Tforma() : TSizeForm(nullptr) {
  Name = "forma";
  SetBorderStyle(TBorderStyle::bsDialog);
  SetBorderIcons(biHelp);
  SetFormStyle(TFormStyle::fsStayOnTop);
  SetPosition(TPosition::poScreenCenter);
  SetClientWidth(360);
  SetClientHeight(150);

  pnl_txt = panel(this, this, TAlign::alTop, 60);
  pnl_txt->SetColor(clWhite);
  image_logo = new TImage(this);
  image_logo->SetBounds(300, 0, 60, 60);
  image_logo->SetParent(pnl_txt);
  lbl_txt_top = text_label(this, pnl_txt, 10, 6);
  lbl_txt_top->SetCaption("Pobieranie pliku");
  label = text_label(this, pnl_txt, 10, 24);
  label->SetWordWrap(true);
  label_left = text_label(this, pnl_txt, 10, 40);
  label_left->SetWordWrap(true);
  pnl_line2 = panel(this, this, TAlign::alTop, 2);
  pnl_line2->SetBevelOuter(TBevelCut::bvLowered);
  pnl_id = panel(this, this, TAlign::alClient, 60);
  label2 = text_label(this, pnl_id, 10, 6);
  label_left2 = text_label(this, pnl_id, 10, 22);
  pb = new TProgressBar(this);
  pb->SetBounds(10, 40, 340, 16);
  pb->SetParent(pnl_id);
  pnl_btns = panel(this, this, TAlign::alBottom, 41);
  pnl_btns->Tag = 2;
  pnl_line1 = panel(this, this, TAlign::alBottom, 2);
  pnl_line1->SetBevelOuter(TBevelCut::bvLowered);
  pnl_btns_right = panel(this, pnl_btns, TAlign::alRight, 41);
  pnl_btns_right->SetWidth(100);
  pnl_btns_right->Tag = -1;
  btn_break = new TButton(this);
  btn_break->SetCaption("Przerwij");
  btn_break->SetBounds(8, 8, 84, 25);
  btn_break->SetParent(pnl_btns_right);
  btn_break->Cancel = true;
  btn_break->OnClick = [this](TObject* sender) { btn_break_click(sender); };
}

void Tforma::update_look() {
  TSizeForm::update_look();
  // Set after the base class has done its own update, so the white background and bold heading win
  // over it. Style is changed in place, so FontChanged has to announce it.
  pnl_txt->SetColor(clWhite);
  lbl_txt_top->Font()->Style |= fsBold;
  lbl_txt_top->FontChanged();
}

void Tforma::btn_break_click(TObject*) { break_flag = true; }

// --- KV_WebDownload ------------------------------------------------------------------
KV_WebDownload::KV_WebDownload(TComponent* owner) : TComponent(owner) { set_version_info(); }
KV_WebDownload::~KV_WebDownload() = default;

void KV_WebDownload::set_version_info() {
  // Program file name, its version, then the system, as the original agent text reads.
  const std::string exe = win::name_of(win::module_path());
  const std::string version = kv_version_text(kv_program_version());
  user_agent_ = exe + " " + version + " (" + QSysInfo::productType().toStdString() + "; U; " +
                QSysInfo::kernelType().toStdString() + " " + QSysInfo::kernelVersion().toStdString() + "; pl)";
}

void KV_WebDownload::set_caption(std::string_view caption) {
  caption_ = caption;
  if (form_) form_->SetCaption(caption_);
}

void KV_WebDownload::create_form() {
  if (!form_) form_ = std::make_unique<Tforma>();
}

TBitmap* KV_WebDownload::get_picture() {
  // The form must exist before its picture can be handed out, which lets a caller load a logo
  // ahead of the first download.
  create_form();
  return form_->image_logo->Picture();
}

bool KV_WebDownload::DownloadFile(std::string_view url, std::string_view file_name, bool silent, int max_size) {
  aborted_ = false;
  if (!silent) create_form();
  // A break left over from an earlier download would otherwise stop this one at its first progress
  // report.
  if (form_) form_->break_flag = false;
  const auto start = std::chrono::steady_clock::now();
  TLabel* amount = nullptr;
  TLabel* left = nullptr;
  if (!silent && form_) {
    form_->SetCaption(caption_);
    // With a logo the upper panel and its labels are used; without one that panel is hidden and
    // the lower panel's labels take the figures.
    const bool logo = form_->image_logo->Picture()->Width() > 0;
    form_->pnl_txt->SetVisible(logo);
    form_->pnl_line2->SetVisible(logo);
    amount = logo ? form_->label : form_->label2;
    left = logo ? form_->label_left : form_->label_left2;
    form_->pb->SetRange(0, 100);
    form_->pb->SetPosition(0);
    form_->Show();
  }
  int blocks = 0;
  // Far enough from 0 that even a first estimate of 0 passes the test for a change of more than 5
  // seconds.
  int shown_remaining = -100;
  net::Transfer_Options options;
  options.user_agent = user_agent_;
  options.max_size = max_size > 0 ? max_size : 0;
  options.progress = [&](int64_t received, int64_t total) {
    // The window is refreshed on every eighth report, while break_flag is checked on each one.
    if (!silent && form_ && ++blocks % 8 == 0) {
      const int elapsed = int(std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count());
      const int remaining = kv_remaining_seconds(received, total, elapsed);
      // After 40 is shown, an estimate of 36 leaves the text alone and 34 replaces it.
      if (std::abs(remaining - shown_remaining) > 5) {
        left->SetCaption(kv_remaining_text(remaining));
        shown_remaining = remaining;
      }
      char buf[80];
      std::snprintf(buf, sizeof buf, "Ściągnięto %lld z %lld KB"_cp, (long long)(received / 1024), (long long)(total / 1024));
      amount->SetCaption(buf);
      form_->pb->SetRange(0, int(std::min<int64_t>(total, INT32_MAX)));
      form_->pb->SetPosition(int(std::min<int64_t>(received, INT32_MAX)));
      // Lets a click on the break button be handled during the transfer, so the return below can
      // see the flag.
      if (Application) Application->ProcessMessages();
    }
    return !(form_ && form_->break_flag);
  };
  last_ = net::download_to_file(url, file_name, options);
  aborted_ = last_.aborted;
  // Hidden, not destroyed: get_break can still read the flag, and the picture stays for the next
  // download.
  if (form_) form_->Hide();
  return last_.status.ok();
}
