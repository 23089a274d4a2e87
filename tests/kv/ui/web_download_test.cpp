#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "kv/kvtxlib/ui/kv_web_download.h"
#include "platform/vcl/vcl_menus.h"
#include "support/qt_app.h"
#include "support/temp_dir.h"

using test_support::Temp_Dir;

namespace {

// A small HTTP server on 127.0.0.1: one answer per path, one connection at a time.
class Local_Server {
public:
  struct Answer {
    std::string head;  // status line and headers, without the blank line
    std::string body;
    size_t send_only = std::string::npos;  // cut the body after this many bytes
  };

  explicit Local_Server(std::map<std::string, Answer> answers) : answers_(std::move(answers)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(fd_, 8);
    thread_ = std::thread([this] { serve(); });
  }
  ~Local_Server() {
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string last_agent() const { return last_agent_; }

private:
  void serve() {
    while (!stop_) {
      const int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string request;
      char buf[4096];
      while (request.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        request.append(buf, size_t(n));
      }
      const size_t sp = request.find(' ');
      const std::string path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
      const size_t ua = request.find("User-Agent: ");
      if (ua != std::string::npos) last_agent_ = request.substr(ua + 12, request.find("\r\n", ua) - ua - 12);
      auto it = answers_.find(path);
      Answer a = it != answers_.end() ? it->second : Answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 0", ""};
      std::string out = a.head + "\r\nConnection: close\r\n\r\n" + a.body.substr(0, a.send_only);
      ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
      ::shutdown(c, SHUT_RDWR);
      ::close(c);
    }
  }
  std::map<std::string, Answer> answers_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::string last_agent_;
  std::thread thread_;
};

std::string content(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char('a' + i % 26);
  return s;
}

std::string with_length(const std::string& body) {
  return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size());
}

}  // namespace

TEST(Web_Download, SucceedsOnlyWithTheWholeContentAndLeavesNoPartialFile) {
  const std::string body = content(300000);
  Local_Server server({
      {"/ok", {with_length(body), body}},
      {"/nolength", {"HTTP/1.1 200 OK", body}},
      {"/cut", {with_length(body), body, 1000}},
      {"/empty", {with_length(""), ""}},
  });
  struct Row {
    const char* name;
    const char* path;
    int max_size;
    bool ok;
  };
  const Row rows[] = {
      {"whole content", "/ok", 0, true},
      {"a limit above the size", "/ok", 400000, true},
      {"a limit below the size", "/ok", 1000, false},
      {"404", "/missing", 0, false},
      {"no content length", "/nolength", 0, false},
      {"cut short", "/cut", 0, false},
      {"nothing downloaded", "/empty", 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Temp_Dir dir;
    KV_WebDownload download(nullptr);
    const std::string target = dir.file("plik.bin");
    EXPECT_EQ(download.DownloadFile(server.url(row.path), target, true, row.max_size), row.ok);
    EXPECT_EQ(download.form(), nullptr);  // silent: no window
    // Only the finished file, and nothing beside it.
    const size_t files = size_t(std::distance(std::filesystem::directory_iterator(dir.path()), {}));
    EXPECT_EQ(files, row.ok ? 1u : 0u);
    if (row.ok) EXPECT_EQ(test_support::read_file(target), body);
  }
  EXPECT_NE(server.last_agent().find("; pl)"), std::string::npos);
}

TEST(Web_Download, BreakButtonStopsTheDownloadAndKeepsTheOldFile) {
  const std::string body = content(8 << 20);
  Local_Server server({{"/big", {with_length(body), body}}});
  Temp_Dir dir;
  const std::string target = dir.file("plik.bin");
  test_support::write_file(target, "old");
  KV_WebDownload download(nullptr);
  download.create_form();
  // The window lets the application run while it shows progress: the user presses
  // "Przerwij" once the amount is on show.
  vcl::TTimer timer(nullptr);
  timer.SetInterval(1);
  timer.OnTimer = [&](vcl::TObject*) {
    if (!download.form()->label2->Caption().empty()) download.form()->btn_break->Click();
  };
  EXPECT_FALSE(download.DownloadFile(server.url("/big"), target, false, 0));
  EXPECT_TRUE(download.aborted());
  EXPECT_TRUE(download.get_break());
  EXPECT_EQ(download.form()->btn_break->Caption(), "Przerwij");
  EXPECT_EQ(test_support::read_file(target), "old");
  EXPECT_FALSE(download.form()->Visible());
}

TEST(Web_Download, RemainingTimeTextRoundsSecondsUpToFive) {
  struct Row {
    int seconds;
    const char* text;
  };
  const Row rows[] = {{0, "0 m 5 s"}, {4, "0 m 5 s"}, {5, "0 m 10 s"}, {61, "1 m 5 s"}, {119, "1 m 60 s"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.seconds);
    EXPECT_EQ(kv_remaining_text(row.seconds), std::string("Pozosta\xB3o ") + row.text);
  }
  EXPECT_EQ(kv_remaining_seconds(50, 100, 10), 10);
  EXPECT_EQ(kv_remaining_seconds(0, 100, 10), 990);  // at least 1 percent
}
