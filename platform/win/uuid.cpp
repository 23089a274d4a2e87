#include "platform/win/uuid.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

namespace win {

namespace {

bool& failing() {
  static bool fail = false;
  return fail;
}

bool read_urandom(uint8_t* out, size_t n) {
  int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::read(fd, out + got, n - got);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    got += size_t(r);
  }
  ::close(fd);
  return got == n;
}

// Bumped in every forked child, so a pool knows its block was made before the fork.
std::atomic<unsigned> fork_generation{0};

void note_fork_in_child() { fork_generation.fetch_add(1, std::memory_order_relaxed); }

unsigned current_fork_generation() {
  static const bool watching = ::pthread_atfork(nullptr, nullptr, note_fork_in_child) == 0;
  // Without the handler the process id is the only way to tell a child.
  return watching ? fork_generation.load(std::memory_order_relaxed) : static_cast<unsigned>(::getpid());
}

// An estimate gives every node an id, thousands per conversion: the random bytes come
// from the kernel a block at a time, not one device open per id. A forked child makes
// its own block, so parent and child never share ids; the fork is noticed by a counter
// its handler bumps, not by asking the kernel for the process id at every id.
class Random_Pool {
public:
  bool take(uint8_t* out, size_t n) {
    if (n > sizeof block_) return false;
    if (generation_ != current_fork_generation() || used_ + n > sizeof block_) {
      if (!refill()) return false;
    }
    std::memcpy(out, block_ + used_, n);
    std::memset(block_ + used_, 0, n);  // a handed-out id stays nowhere else
    used_ += n;
    return true;
  }

private:
  bool refill() {
    size_t got = 0;
    while (got < sizeof block_) {
      const ssize_t r = ::getrandom(block_ + got, sizeof block_ - got, 0);
      if (r < 0 && errno == EINTR) continue;
      if (r <= 0) return false;
      got += size_t(r);
    }
    generation_ = current_fork_generation();
    used_ = 0;
    return true;
  }

  uint8_t block_[4096];
  size_t used_ = sizeof block_;
  unsigned generation_ = 0;
};

bool read_random_pool(uint8_t* out, size_t n) {
  thread_local Random_Pool pool;
  return pool.take(out, n);
}

bool read_random_device(uint8_t* out, size_t n) {
  try {
    std::random_device device;
    for (size_t i = 0; i < n; i += 4) {
      uint32_t v = device();
      for (size_t k = 0; k < 4 && i + k < n; ++k) out[i + k] = uint8_t(v >> (8 * k));
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

long UuidCreate(UUID* id) {
  if (!id) return RPC_S_UUID_NO_ADDRESS;
  uint8_t bytes[16];
  bool made = !failing() && (read_random_pool(bytes, sizeof bytes) || read_urandom(bytes, sizeof bytes) ||
                              read_random_device(bytes, sizeof bytes));
  if (!made) {
    std::memset(id, 0, sizeof *id);
    return RPC_S_UUID_NO_ADDRESS;
  }
  std::memcpy(id, bytes, sizeof *id);
  id->Data3 = uint16_t((id->Data3 & 0x0FFF) | 0x4000);      // version 4: random
  id->Data4[0] = uint8_t((id->Data4[0] & 0x3F) | 0x80);     // RFC 4122 variant
  return RPC_S_OK;
}

void uuid_fail_for_tests(bool fail) { failing() = fail; }

}  // namespace win
