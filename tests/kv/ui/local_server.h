/*
 * Answers HTTP requests from a fixed table of paths, so that downloads can be tested without an
 * outside network. The constructor opens the socket and starts a thread; serve() then takes one
 * connection after another, reads the request, sends the answer and closes. The destructor ends
 * that loop and waits for the thread, which uses the object's members until then.
 */
#pragma once
// A small HTTP server on 127.0.0.1 for the transfer tests, started by the test itself.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>

namespace test_support {

// A small HTTP server on 127.0.0.1: one answer per path, one connection at a time.
class Local_Server {
public:
  struct Answer {
    std::string head;  // status line and headers, without the blank line
    std::string body;
    // Sending less than the announced Content-Length makes the client see a broken transfer; npos
    // sends the whole body.
    size_t send_only = std::string::npos;  // cut the body after this many bytes
  };

  explicit Local_Server(std::map<std::string, Answer> answers) : answers_(std::move(answers)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname() below then tells which one, and url()
    // needs it.
    addr.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    ::listen(fd_, 8);
    thread_ = std::thread([this] { serve(); });
  }
  ~Local_Server() {
    // The flag is set before shutdown() wakes the blocked accept(), so serve() leaves whichever
    // way accept() returns; join() has to come last.
    stop_ = true;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    thread_.join();
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
  std::string last_agent() const { return last_agent_; }
  std::string last_request() const { return last_request_; }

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
      // For "GET /ok HTTP/1.1" the blanks are at 3 and 7, so three characters from 4 on are taken:
      // "/ok".
      const std::string path = request.substr(sp + 1, request.find(' ', sp + 1) - sp - 1);
      const size_t ua = request.find("User-Agent: ");
      if (ua != std::string::npos) last_agent_ = request.substr(ua + 12, request.find("\r\n", ua) - ua - 12);
      auto it = answers_.find(path);
      Answer a = it != answers_.end() ? it->second : Answer{"HTTP/1.1 404 Not Found\r\nContent-Length: 0", ""};
      if (request.find("Content-Length: ") != std::string::npos) read_body(c, request);
      last_request_ = request;
      std::string out = a.head + "\r\nConnection: close\r\n\r\n" + a.body.substr(0, a.send_only);
      ::send(c, out.data(), out.size(), MSG_NOSIGNAL);
      ::shutdown(c, SHUT_RDWR);
      ::close(c);
    }
  }
  // Reads a request body of the announced length (uploads).
  static void read_body(int c, std::string& request) {
    const size_t at = request.find("Content-Length: ");
    const size_t length = std::stoul(request.substr(at + 16));
    const size_t body_start = request.find("\r\n\r\n") + 4;
    char buf[4096];
    // Part of the body may have come in together with the headers, so the total size is compared,
    // not the bytes read here.
    while (request.size() < body_start + length) {
      const ssize_t n = ::recv(c, buf, sizeof buf, 0);
      if (n <= 0) break;
      request.append(buf, size_t(n));
    }
  }
  std::string last_request_;
  std::map<std::string, Answer> answers_;
  int fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::string last_agent_;
  std::thread thread_;
};


}  // namespace test_support
