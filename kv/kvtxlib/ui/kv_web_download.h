#pragma once
// KV_WebDownload: downloads one file over HTTP and, unless silent, shows the progress
// window Tforma with the amount downloaded, the time left and a break button. The
// file appears only when the whole content arrived (see platform/net).
#include <memory>
#include <string>
#include <string_view>

#include "kv/kvtxlib/ui/kv_forms.h"
#include "platform/net/http_transfer.h"
#include "platform/vcl/vcl_stdctrls.h"

class Tforma : public TSizeForm {
public:
  Tforma();
  void update_look() override;
  void btn_break_click(vcl::TObject* sender);

  vcl::TPanel* pnl_txt;
  vcl::TImage* image_logo;
  vcl::TLabel* lbl_txt_top;
  vcl::TLabel* label;
  vcl::TLabel* label_left;
  vcl::TPanel* pnl_line2;
  vcl::TPanel* pnl_id;
  vcl::TLabel* label2;
  vcl::TLabel* label_left2;
  vcl::TProgressBar* pb;
  vcl::TPanel* pnl_line1;
  vcl::TPanel* pnl_btns;
  vcl::TPanel* pnl_btns_right;
  vcl::TButton* btn_break;
  bool break_flag = false;
};

// "Pozostało %d m %d s" for the seconds left: whole minutes, then the seconds rounded
// up to the next multiple of 5 (a multiple of 5 goes up by 5).
std::string kv_remaining_text(int seconds);
// Seconds left from the share done so far: (100 - percent) / percent * elapsed, with
// percent at least 1.
int kv_remaining_seconds(int64_t received, int64_t total, int elapsed_seconds);

class KV_WebDownload : public vcl::TComponent {
public:
  explicit KV_WebDownload(vcl::TComponent* owner);
  ~KV_WebDownload() override;

  // Downloads url into file_name (Windows-1250 path); false on any failure (status,
  // missing or too large content length, transfer, write, break).
  bool DownloadFile(std::string_view url, std::string_view file_name, bool silent, int max_size);
  bool IsDllLoaded() const { return true; }
  void set_caption(std::string_view caption);
  vcl::TBitmap* get_picture();
  bool get_break() const { return form_ && form_->break_flag; }
  bool aborted() const { return aborted_; }
  const std::string& user_agent() const { return user_agent_; }
  Tforma* form() const { return form_.get(); }
  void create_form();
  // The last download's outcome, for the caller that wants to know why.
  const net::Download_Result& last_result() const { return last_; }

private:
  void set_version_info();
  std::unique_ptr<Tforma> form_;
  std::string caption_;
  std::string user_agent_;
  bool aborted_ = false;
  net::Download_Result last_;
};
