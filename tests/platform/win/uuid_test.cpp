#include "platform/win/uuid.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

namespace {

bool same(const win::UUID& a, const win::UUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Ids come from a block of random bytes drawn ahead. A child forked with part of that
// block unused must draw its own, or parent and child hand out the same ids.
TEST(Uuid, AForkedChildNeverRepeatsTheParentsNextIds) {
  win::UUID first{};
  ASSERT_EQ(win::UuidCreate(&first), win::RPC_S_OK);  // the parent's block is drawn now

  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(pipe_fds[0]);
    win::UUID ids[4]{};
    for (win::UUID& id : ids) (void)win::UuidCreate(&id);
    const bool written = ::write(pipe_fds[1], ids, sizeof ids) == static_cast<ssize_t>(sizeof ids);
    ::_exit(written ? 0 : 1);
  }
  ::close(pipe_fds[1]);
  win::UUID child[4]{};
  size_t got = 0;
  while (got < sizeof child) {
    const ssize_t r = ::read(pipe_fds[0], reinterpret_cast<char*>(child) + got, sizeof child - got);
    if (r <= 0) break;
    got += static_cast<size_t>(r);
  }
  ::close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  ASSERT_EQ(got, sizeof child);

  win::UUID parent[4]{};
  for (win::UUID& id : parent) ASSERT_EQ(win::UuidCreate(&id), win::RPC_S_OK);
  for (const win::UUID& c : child)
    for (const win::UUID& p : parent) EXPECT_FALSE(same(c, p));
}

}  // namespace
