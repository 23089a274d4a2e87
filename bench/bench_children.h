#pragma once
// Runs of a program in a process of its own, for the benchmarks that pair one road per
// fresh process with another: the child's time start to exit, its processor time and peak
// memory, and its standard output; and the medians and the load they are reported with.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench_support {

struct Child_Run {
  bool ok = false;
  double wall = 0;
  double cpu = 0;  // user and system seconds
  long max_rss_kib = 0;
  int exit_code = -1;  // the child's, or -1 where it did not exit (a signal)
  std::string output;
};

inline Child_Run run_child(const std::vector<std::string>& argv) {
  Child_Run run;
  int pipe_fds[2];
  if (::pipe(pipe_fds) != 0) return run;
  std::fflush(nullptr);
  const auto started = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) return run;
  if (pid == 0) {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    if (null_fd >= 0) ::dup2(null_fd, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  char buffer[4096];
  ssize_t got;
  while ((got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0) run.output.append(buffer, size_t(got));
  ::close(pipe_fds[0]);
  int status = 0;
  rusage usage{};
  if (::wait4(pid, &status, 0, &usage) != pid) return run;
  run.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  run.max_rss_kib = usage.ru_maxrss;
  run.cpu = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  run.ok = run.exit_code == 0;
  return run;
}

// The writes of earlier children flushed to disk before the next child is timed: the
// page cache's writeback of another's files (pdftotext's pages of HTML, a road's layout)
// would otherwise fall on whichever child flushes a file of its own next.
inline void settle_disk() { ::sync(); }

// The numbers of a child's output, in their order.
inline std::vector<double> numbers(const std::string& text) {
  std::vector<double> v;
  for (const char* p = text.c_str(); *p;) {
    char* end = nullptr;
    const double x = std::strtod(p, &end);
    if (end == p) break;
    v.push_back(x);
    p = end;
  }
  return v;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

inline double load_average() {
  double one = -1;
  if (std::FILE* f = std::fopen("/proc/loadavg", "r")) {
    if (std::fscanf(f, "%lf", &one) != 1) one = -1;
    std::fclose(f);
  }
  return one;
}

}  // namespace bench_support
