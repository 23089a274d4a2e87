/*
 * Runs a check without root's rights: the folder changes owner, a forked child drops to uid 65534,
 * and its text comes back through a pipe. A process that is not root calls the check directly.
 */
#include "support/unprivileged.h"

#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace test_support {

namespace {

constexpr uid_t kNobody = 65534;

// The folder and what it holds go to nobody; the folders above it (the test's own
// temporary home among them) must let nobody pass through.
void hand_over(const std::filesystem::path& owned) {
  // Adds only the search bit for others, so a 0700 ancestor becomes 0701: it can be passed through
  // but not listed.
  for (std::filesystem::path up = owned.parent_path(); !up.empty() && up != up.root_path(); up = up.parent_path()) {
    struct stat st {};
    if (::stat(up.c_str(), &st) == 0 && !(st.st_mode & S_IXOTH))
      (void)::chmod(up.c_str(), (st.st_mode & 07777) | S_IXOTH);
  }
  (void)::chown(owned.c_str(), kNobody, kNobody);
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(owned, ec))
    (void)::lchown(entry.path().c_str(), kNobody, kNobody);
}

}  // namespace

std::string run_unprivileged(const std::filesystem::path& owned, const std::function<std::string()>& check) {
  if (::geteuid() != 0) return check();
  hand_over(owned);
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child < 0) return "fork failed";
  if (child == 0) {
    ::close(pipe_ends[0]);
    // The group must change first, since after setuid the child no longer has the right to change
    // it.
    std::string result = ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0 ? check() : "cannot become nobody";
    const char* p = result.data();
    size_t left = result.size();
    while (left > 0) {
      const ssize_t n = ::write(pipe_ends[1], p, left);
      if (n <= 0) break;
      p += n;
      left -= size_t(n);
    }
    ::_exit(0);
  }
  ::close(pipe_ends[1]);
  std::string result;
  char buf[512];
  // Reading ends when the last write end closes, hence the parent's close above. Waiting for the
  // child before reading would hang on a result larger than the pipe's buffer.
  for (ssize_t n; (n = ::read(pipe_ends[0], buf, sizeof buf)) > 0;) result.append(buf, size_t(n));
  ::close(pipe_ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) result += " (the unprivileged check ended abnormally)";
  return result;
}

}  // namespace test_support
