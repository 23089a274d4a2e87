/*
 * Runs downloads against the local test server and checks the result, the file left behind and the
 * Polish status text. One test goes through ways a transfer can succeed or fail, one breaks off a
 * running transfer through the progress window, and the last checks the remaining-time arithmetic
 * alone. The target file must end up either complete or exactly as it was before the call.
 */
#include <gtest/gtest.h>


#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "kv/kvtxlib/ui/kv_web_download.h"
#include "platform/vcl/vcl_menus.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"
#include "kv/ui/local_server.h"
#include "platform/win/codepage.h"

using test_support::Local_Server;
using test_support::Temp_Dir;

namespace {

std::string content(size_t n) {
  std::string s(n, '\0');
  // The 26-letter cycle does not divide common buffer sizes (4096 leaves 14), so a lost or
  // repeated block shifts the letters and the comparison fails.
  for (size_t i = 0; i < n; ++i) s[i] = char('a' + i % 26);
  return s;
}

// An address on this machine where nothing listens: a port just given up.
std::string closed_port_url(const std::string& path) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  ::close(fd);
  return "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + path;
}

// No blank line at the end: Local_Server adds its Connection header and the blank line itself.
std::string with_length(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size());
}

}  // namespace

// Each failure says, in one Polish sentence, which address failed and why.
TEST(Web_Download, SucceedsOnlyWithTheWholeContentAndLeavesNoPartialFile) {
  const std::string body = content(300000);
  Local_Server server({
      {"/ok", {with_length(body), body}},
      {"/nolength", {"HTTP/1.1 200 OK", body}},
      {"/cut", {with_length(body), body, 1000}},
      {"/empty", {with_length(""), ""}},
  });
  const std::string closed = closed_port_url("/plik");
  struct Row {
    const char* name;
    std::string url;
    // 0 means no limit: the 300000 bytes pass with it, while 1000 refuses them.
    int max_size;
    bool ok;
    const char* reason;  // what the status says after the address, in parentheses
  };
  // "/nolength" sends the full body and still fails: without an announced length a cut transfer
  // could not be told from a whole one. "/cut" announces 300000 bytes and sends 1000.
  const Row rows[] = {
      {"whole content", server.url("/ok"), 0, true, ""},
      {"a limit above the size", server.url("/ok"), 400000, true, ""},
      {"a limit below the size", server.url("/ok"), 1000, false, "plik jest większy, niż pozwolono"},
      {"404", server.url("/missing"), 0, false, "serwer odpowiedział kodem HTTP 404"},
      {"no content length", server.url("/nolength"), 0, false, "serwer nie podał długości pliku"},
      {"cut short", server.url("/cut"), 0, false, "połączenie zostało zerwane"},
      {"nothing downloaded", server.url("/empty"), 0, false, "serwer nie przysłał danych"},
      {"no server at the port", closed, 0, false, "serwer nie przyjmuje połączenia"},
      {"not http", "ftp://127.0.0.1/plik", 0, false, "adres nie zaczyna się od http:// ani https://"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Temp_Dir dir;
    KV_WebDownload download(nullptr);
    const std::string target = dir.file("plik.bin");
    EXPECT_EQ(download.DownloadFile(row.url, target, true, row.max_size), row.ok);
    EXPECT_EQ(download.form(), nullptr);  // silent: no window
    // Only the finished file, and nothing beside it.
    const size_t files = size_t(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
    EXPECT_EQ(files, row.ok ? 1u : 0u);
    if (row.ok) {
      EXPECT_EQ(test_support::read_file(target), body);
      EXPECT_EQ(download.last_result().status.message(), "");
    } else {
      // Status messages are Windows-1250 bytes; they are converted because the literals here are
      // UTF-8.
      EXPECT_EQ(win::cp1250_to_utf8(download.last_result().status.message()),
                "Nie można pobrać pliku " + row.url + " (" + row.reason + ")");
    }
  }
  EXPECT_NE(server.last_agent().find("; pl)"), std::string::npos);
}

TEST(Web_Download, BreakButtonStopsTheDownloadAndKeepsTheOldFile) {
  // 8 << 20 is 8388608 bytes, the 8192 KB expected in the amount text below.
  const std::string body = content(8 << 20);
  Local_Server server({{"/big", {with_length(body), body}}});
  Temp_Dir dir;
  const std::string target = dir.file("plik.bin");
  test_support::write_file(target, "old");
  KV_WebDownload download(nullptr);
  // Created ahead of the download so that the timer finds form() and its button from its first
  // tick.
  download.create_form();
  // The window lets the application run while it shows progress: the user presses
  // "Przerwij" once the amount is on show.
  vcl::TTimer timer(nullptr);
  timer.SetInterval(1);
  std::string amount;
  timer.OnTimer = [&](vcl::TObject*) {
    amount = download.form()->label2->Caption();
    // Ticks that come before any progress find the caption empty and do nothing; pressing only
    // afterwards makes sure the transfer is under way.
    if (!amount.empty()) download.form()->btn_break->Click();
  };
  EXPECT_FALSE(download.DownloadFile(server.url("/big"), target, false, 0));
  EXPECT_TRUE(download.aborted());
  EXPECT_TRUE(download.get_break());
  EXPECT_EQ(download.form()->btn_break->Caption(), "Przerwij");
  EXPECT_EQ(amount.rfind("Ściągnięto "_cp, 0), 0u) << amount;  // "Ściągnięto ... z 8192 KB"
  EXPECT_NE(amount.find(" z 8192 KB"), std::string::npos) << amount;
  EXPECT_EQ(test_support::read_file(target), "old");
  EXPECT_FALSE(download.form()->Visible());
}

TEST(Web_Download, RemainingTimeTextRoundsSecondsUpToFive) {
  struct Row {
    int seconds;
    const char* text;
  };
  // The minutes are split off first, then the seconds go up to the next multiple of five, even
  // from an exact one: 5 gives 10. So 119 is 1 minute and 59 seconds, shown as 1 m 60 s rather
  // than 2 m.
  const Row rows[] = {{0, "0 m 5 s"}, {4, "0 m 5 s"}, {5, "0 m 10 s"}, {61, "1 m 5 s"}, {119, "1 m 60 s"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.seconds);
    EXPECT_EQ(kv_remaining_text(row.seconds), std::string("Pozostało "_cp) + row.text);
  }
  // Half done in 10 seconds leaves another 10. With nothing done the share counts as 1 percent,
  // which avoids dividing by zero: 10 * 99 / 1 = 990.
  EXPECT_EQ(kv_remaining_seconds(50, 100, 10), 10);
  EXPECT_EQ(kv_remaining_seconds(0, 100, 10), 990);  // at least 1 percent
}
