// vessaro-batch run as its own process, as a user runs it: its exit code, the signal
// that ended it, and what it wrote on standard error.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"

struct Batch_Run {
  int exit_code = -1;      // -1 unless it exited
  int signal = 0;          // the signal that ended it, 0 for none
  bool past_time = false;  // killed for running past its limit
  std::string err;         // standard error
};

// Without a limit it is waited for however long it takes.
inline Batch_Run run_batch(const std::vector<std::string>& args, const test_support::Temp_Dir& dir,
                           std::optional<std::chrono::seconds> limit = std::nullopt) {
  const std::string err_file = dir.file("stderr.txt");
  const pid_t child = ::fork();
  if (child == 0) {
    const int err = ::open(err_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int out = ::open("/dev/null", O_WRONLY);
    ::dup2(err, 2);
    ::dup2(out, 1);
    std::vector<char*> argv{const_cast<char*>(VESSARO_BATCH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(VESSARO_BATCH, argv.data());
    ::_exit(127);
  }
  Batch_Run run;
  int status = 0;
  if (limit) {
    const auto until = std::chrono::steady_clock::now() + *limit;
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        run.past_time = true;
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        return run;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  } else {
    ::waitpid(child, &status, 0);
  }
  if (WIFEXITED(status)) run.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.err = test_support::read_file(err_file);
  return run;
}
