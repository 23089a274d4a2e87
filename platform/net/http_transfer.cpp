/*
 * Fetches one URL into a file, or posts one form, over libcurl's blocking easy interface. A
 * download opens its target first, then runs up to a few attempts, each with its own handle and
 * Download_State. During curl_easy_perform, libcurl calls on_body and on_progress, which share
 * that state: the first body bytes trigger the check of status and length, later ones go straight
 * to the file. The verdict gathers in Download_Result, and the file is committed after the last
 * check has passed. A post shares the common options and the error texts but throws the answer's
 * body away.
 */
#include "platform/net/http_transfer.h"

#include <curl/curl.h>

#include <memory>

#include "platform/win/atomic_file.h"
#include "platform/win/codepage.h"

namespace net {

namespace {

// Ties libcurl's process-wide setup to the life of one object, so that the cleanup runs when
// static objects are destroyed.
struct Curl_Global {
  Curl_Global() { curl_global_init(CURL_GLOBAL_DEFAULT); }
  ~Curl_Global() { curl_global_cleanup(); }
};

// The local static is built on the first call, once even if two threads arrive together. Both
// entry points call this before they create a handle.
void ensure_global() { static Curl_Global global; }

// What went wrong, in the user's words (Windows-1250): libcurl's own texts are English.
std::string curl_reason(CURLcode code) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return "adres nie zaczyna się od http:// ani https://"_cp;
    case CURLE_URL_MALFORMAT: return "błędny adres"_cp;
    case CURLE_COULDNT_RESOLVE_PROXY: return "nie znaleziono serwera pośredniczącego (proxy)"_cp;
    case CURLE_COULDNT_RESOLVE_HOST: return "nie znaleziono serwera o tej nazwie"_cp;
    case CURLE_COULDNT_CONNECT: return "serwer nie przyjmuje połączenia"_cp;
    case CURLE_OPERATION_TIMEDOUT: return "serwer przestał odpowiadać"_cp;
    case CURLE_OUT_OF_MEMORY: return "brak pamięci"_cp;
    case CURLE_WRITE_ERROR: return "nie można zapisać pobieranych danych"_cp;
    case CURLE_READ_ERROR: return "nie można odczytać wysyłanych danych"_cp;
    case CURLE_GOT_NOTHING: return "serwer zamknął połączenie bez odpowiedzi"_cp;
    // These three share a text: the body ended before its announced length, or sending or
    // receiving failed midway.
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR: return "połączenie zostało zerwane"_cp;
    case CURLE_WEIRD_SERVER_REPLY: return "serwer odpowiedział niezrozumiale"_cp;
    case CURLE_REMOTE_ACCESS_DENIED:
    case CURLE_LOGIN_DENIED: return "serwer odmówił dostępu"_cp;
    case CURLE_FILESIZE_EXCEEDED: return "plik jest za duży"_cp;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS: return "nie można nawiązać bezpiecznego połączenia (certyfikat serwera)"_cp;
    // Codes without a text of their own keep their number, so code 47 reads "błąd połączenia nr
    // 47" and can still be looked up.
    default: return "błąd połączenia nr "_cp + std::to_string(int(code));
  }
}

// "Nie można pobrać pliku <url> (reason)": one sentence, like the file writers' own.
std::string download_failure(const std::string& url, const std::string& reason) {
  return "Nie można pobrać pliku "_cp + url + " (" + reason + ")";
}

std::string post_failure(const std::string& url, const std::string& reason) {
  return "Nie można wysłać danych na adres "_cp + url + " (" + reason + ")";
}

std::string http_status_reason(long code) { return "serwer odpowiedział kodem HTTP "_cp + std::to_string(code); }

// Returns a reference to a static string, so the text is converted once and stays valid for the
// callers.
const std::string& no_curl_reason() {
  static const std::string text = "nie można uruchomić połączenia sieciowego (libcurl)"_cp;
  return text;
}

// Lets unique_ptr give the handle back on each early return and at the end of each download
// attempt.
struct Easy_Deleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
using Easy = std::unique_ptr<CURL, Easy_Deleter>;

struct Mime_Deleter {
  void operator()(curl_mime* m) const { curl_mime_free(m); }
};

// What the libcurl callbacks get through their void pointer. It must stay in place until
// curl_easy_perform returns. Each attempt starts with fresh flags, while file and result are
// shared by the attempts.
struct Download_State {
  CURL* curl = nullptr;             // not owned
  win::Atomic_File* file = nullptr; // not owned
  const Transfer_Options* options = nullptr;
  Download_Result* result = nullptr;
  std::string url;                  // as the messages name it
  bool checked = false;             // status and length looked at
  bool refused = false;             // a failure found by us, already in result->status
};

// The first bytes of the body: only now are the status and the length known.
bool check_answer(Download_State& s) {
  // Set before the verdict, so the check runs once per attempt. on_progress also reads it as the
  // sign that content_length has been filled in.
  s.checked = true;
  const std::string& url = s.url;
  long code = 0;
  curl_easy_getinfo(s.curl, CURLINFO_RESPONSE_CODE, &code);
  s.result->http_status = code;
  // libcurl reports an unknown length as -1, the same value that Download_Result starts with.
  curl_off_t length = -1;
  curl_easy_getinfo(s.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  s.result->content_length = length;
  // Redirects are not followed, so a 301 ends here just as a 404 does, and so do other 2xx codes
  // such as 206.
  if (code != 200) {
    s.result->status = {Kv_Status_Kind::not_found, download_failure(url, http_status_reason(code))};
    return false;
  }
  // Without a length, download_to_file could not tell a whole file from a broken-off one.
  if (length < 0) {
    s.result->status = {Kv_Status_Kind::format_error, download_failure(url, "serwer nie podał długości pliku"_cp)};
    return false;
  }
  // The limit itself is still allowed: with max_size 1000 a file of 1000 bytes passes and one of
  // 1001 is refused.
  if (s.options->max_size > 0 && length > s.options->max_size) {
    s.result->status = {Kv_Status_Kind::format_error, download_failure(url, "plik jest większy, niż pozwolono"_cp)};
    return false;
  }
  return true;
}

// Returning fewer bytes than were offered makes libcurl stop with CURLE_WRITE_ERROR. The refused
// flag tells download_to_file that the real reason is already in result->status.
size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto& s = *static_cast<Download_State*>(user);
  const size_t bytes = size * count;
  if (!s.checked && !check_answer(s)) {
    s.refused = true;
    return 0;
  }
  if (auto st = s.file->write(data, bytes); !st) {
    s.result->status = st;
    s.refused = true;
    return 0;
  }
  // Counted after the write succeeded, so received is the number of bytes handed to the file.
  s.result->received += int64_t(bytes);
  return bytes;
}

// A non-zero return makes libcurl break the transfer off. Before the answer has been checked there
// is no total to show, so the caller's callback is first asked once the body has begun.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& s = *static_cast<Download_State*>(user);
  if (!s.options->progress || !s.checked) return 0;
  if (s.options->progress(s.result->received, s.result->content_length)) return 0;
  s.result->aborted = true;
  return 1;
}

void apply_common(CURL* c, std::string_view url, const Transfer_Options& o, const std::string& url_text) {
  (void)url;
  curl_easy_setopt(c, CURLOPT_URL, url_text.c_str());
  // libcurl may be built with other protocols, such as file or ftp. An address using one of them
  // fails with CURLE_UNSUPPORTED_PROTOCOL, which has its own text in curl_reason.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
  // Keeps libcurl from using signals for its timeouts, which would be unsafe in a program with
  // several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, o.connect_timeout_ms);
  // A stall longer than the timeout ends the transfer.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // libcurl takes whole seconds, so the value is rounded up: 4000 ms gives 4, 4001 ms gives 5. The
  // minimum of 1 matters because 0 would switch the stall check off.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, std::max(1L, (o.stall_timeout_ms + 999) / 1000));
  if (!o.user_agent.empty()) curl_easy_setopt(c, CURLOPT_USERAGENT, o.user_agent.c_str());
  // Never from a cache between us and the server.
  curl_easy_setopt(c, CURLOPT_FRESH_CONNECT, 1L);
}

}  // namespace

// The target is opened before any network work, so a path that cannot be written fails at once.
// Each later return before commit() reports a failure or a cancellation.
Download_Result download_to_file(std::string_view url, std::string_view cp1250_path, const Transfer_Options& options) {
  ensure_global();
  Download_Result result;
  win::Atomic_File file;
  if (auto st = file.open(cp1250_path); !st) {
    result.status = st;
    return result;
  }
  const std::string url_text(url);
  CURLcode code = CURLE_OK;
  // connect_retries counts all attempts: 4 means at most four tries, and 0 or a negative number
  // still means one.
  for (int attempt = 0;; ++attempt) {
    Easy curl(curl_easy_init());
    if (!curl) {
      result.status = {Kv_Status_Kind::internal_error, download_failure(url_text, no_curl_reason())};
      return result;
    }
    Download_State state{curl.get(), &file, &options, &result, url_text};
    apply_common(curl.get(), url, options, url_text);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &state);
    // libcurl leaves the progress callback uncalled unless NOPROGRESS is switched off.
    curl_easy_setopt(curl.get(), CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(curl.get(), CURLOPT_XFERINFODATA, &state);
    code = curl_easy_perform(curl.get());
    // Without a body on_body has nothing to check, so a 404 with an empty body would otherwise
    // pass as a finished transfer. The return value is not needed, since the failure is in
    // result.status.
    if (code == CURLE_OK && !state.checked) check_answer(state);  // an empty body
    if (state.refused || result.aborted) break;
    // Only a connection that never came up is tried again.
    if (code != CURLE_COULDNT_CONNECT || attempt + 1 >= std::max(1, options.connect_retries)) break;
  }
  // Looked at before the libcurl code, because a cancelled transfer also returns an error code and
  // would be reported as a connection failure.
  if (result.aborted) {
    result.status = {Kv_Status_Kind::cancelled, "Pobieranie pliku "_cp + url_text + " przerwano."};
    return result;
  }
  // A refusal of our own comes first: libcurl would only call it a write error and hide the HTTP
  // status or the size limit behind it.
  if (!result.status.ok()) return result;
  if (code != CURLE_OK) {
    result.status = {Kv_Status_Kind::io_error, download_failure(url_text, curl_reason(code))};
    return result;
  }
  // A transfer cut short is a failure, whatever the connection said.
  if (result.received != result.content_length || result.received == 0) {
    std::string reason = "pobrano tylko część pliku"_cp;
    // This also covers an announced length of 0, where the counts agree but there is no content to
    // keep.
    if (result.received == 0) reason = "serwer nie przysłał danych"_cp;
    result.status = {Kv_Status_Kind::io_error, download_failure(url_text, reason)};
    return result;
  }
  result.status = file.commit();
  return result;
}

// Sends the form in a single attempt. Of the options it uses the user agent and the two timeouts;
// connect_retries, max_size and progress have no effect here.
Kv_Status post_form(std::string_view url, const std::vector<Form_Part>& parts, const Transfer_Options& options,
                    long* http_status) {
  ensure_global();
  Easy curl(curl_easy_init());
  const std::string url_text(url);
  if (!curl) return {Kv_Status_Kind::internal_error, post_failure(url_text, no_curl_reason())};
  apply_common(curl.get(), url, options, url_text);
  // libcurl does not copy the form, so it has to live until the transfer ends. Being declared
  // after the handle, it is freed before it.
  std::unique_ptr<curl_mime, Mime_Deleter> mime(curl_mime_init(curl.get()));
  for (const Form_Part& p : parts) {
    curl_mimepart* part = curl_mime_addpart(mime.get());
    curl_mime_name(part, p.name.c_str());
    // The explicit size lets binary data with zero bytes, such as a picture, go out whole. libcurl
    // takes a copy.
    curl_mime_data(part, p.data.data(), p.data.size());
    if (!p.file_name.empty()) curl_mime_filename(part, p.file_name.c_str());
    if (!p.content_type.empty()) curl_mime_type(part, p.content_type.c_str());
  }
  curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, mime.get());
  // No "Expect: 100-continue" round trip before the body.
  std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headers(curl_slist_append(nullptr, "Expect:"),
                                                                       curl_slist_free_all);
  // The list is not copied either; headers must outlive curl_easy_perform.
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  // Swallows the answer's body, which libcurl would otherwise print to standard output. The plus
  // turns the lambda into a plain function pointer, as the variadic curl_easy_setopt needs.
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
  const CURLcode code = curl_easy_perform(curl.get());
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  // Handed out on failure too; it stays 0 when no answer came.
  if (http_status) *http_status = status;
  if (code != CURLE_OK) return {Kv_Status_Kind::io_error, post_failure(url_text, curl_reason(code))};
  if (status < 200 || status > 299) return {Kv_Status_Kind::io_error, post_failure(url_text, http_status_reason(status))};
  return {};
}

}  // namespace net
