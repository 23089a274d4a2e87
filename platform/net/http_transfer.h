#pragma once
// HTTP over libcurl: downloading one file and posting a multipart form. A download
// succeeds only when the server answered 200 with a content length and the whole
// content arrived; it is written to a temporary file beside the target that replaces
// the target only then, so a failed or broken-off transfer leaves no partial file.
// Only http and https are spoken; redirects are not followed.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kv_status.h"

namespace net {

struct Transfer_Options {
  std::string user_agent;
  long connect_timeout_ms = 4000;
  long stall_timeout_ms = 4000;  // no byte for this long breaks the transfer off
  int connect_retries = 4;
  int64_t max_size = 0;          // content larger than this is refused; 0: no limit
  // Called as bytes arrive (total is the content length); false breaks off.
  std::function<bool(int64_t received, int64_t total)> progress;
};

struct Download_Result {
  Kv_Status status;
  long http_status = 0;        // 0 when no answer came
  int64_t content_length = -1; // -1 when the server gave none
  int64_t received = 0;
  bool aborted = false;        // broken off by the progress callback
};

// Downloads url into the file at cp1250_path (a product path).
Download_Result download_to_file(std::string_view url, std::string_view cp1250_path, const Transfer_Options& options);

struct Form_Part {
  std::string name;
  std::string file_name;     // empty: a plain field
  std::string content_type;  // empty: libcurl's default
  std::string data;
};

// Posts the parts as multipart/form-data; ok only for an answer in the 2xx range.
[[nodiscard]] Kv_Status post_form(std::string_view url, const std::vector<Form_Part>& parts,
                                  const Transfer_Options& options, long* http_status = nullptr);

}  // namespace net
