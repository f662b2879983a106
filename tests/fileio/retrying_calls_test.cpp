// The retried system calls against scripted faults: this binary puts its own
// open, read, pread, write and pwrite in front of the C library's, and while
// a script is armed each call first takes the script's next fault (EINTR, a
// short transfer, a failure, a write that moves nothing). Deterministic,
// unlike real signals, and every fault must be consumed.
#include "fileio/retrying_calls.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <deque>
#include <string>
#include <vector>

#include "fileio/unique_fd.h"
#include "tests/fileio/scratch_folder.h"

namespace rl {
namespace {

enum class Fault {
  Interrupt,  // -1 with EINTR, nothing done
  Short,      // the real call, for one byte at most
  fail,       // -1 with EIO, nothing done
  Nothing,    // 0, nothing done
};

// The faults still to come in the test thread; null when not armed.
thread_local std::deque<Fault>* script = nullptr;

// The next fault, if a script is armed and not used up.
bool nextFault(Fault& fault) {
  if (script == nullptr || script->empty()) return false;
  fault = script->front();
  script->pop_front();
  return true;
}

template <typename Function>
Function real(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

// What a call that does not reach the real one returns; false when it does.
template <typename Result>
bool faulted(Fault fault, Result& result) {
  switch (fault) {
    case Fault::Interrupt:
      errno = EINTR;
      result = -1;
      return true;
    case Fault::fail:
      errno = EIO;
      result = -1;
      return true;
    case Fault::Nothing:
      result = 0;
      return true;
    case Fault::Short:
      return false;
  }
  return false;
}

}  // namespace
}  // namespace rl

extern "C" {

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  static const auto realOpen = rl::real<int (*)(const char*, int, ...)>("open");
  rl::Fault fault;
  int result;
  if (rl::nextFault(fault) && rl::faulted(fault, result)) return result;
  return realOpen(path, flags, mode);
}

ssize_t read(int fd, void* buffer, size_t n) {
  static const auto realRead = rl::real<ssize_t (*)(int, void*, size_t)>("read");
  rl::Fault fault;
  ssize_t result;
  if (!rl::nextFault(fault)) return realRead(fd, buffer, n);
  if (rl::faulted(fault, result)) return result;
  return realRead(fd, buffer, n < 1 ? n : 1);
}

ssize_t pread(int fd, void* buffer, size_t n, off_t pos) {
  static const auto realPread = rl::real<ssize_t (*)(int, void*, size_t, off_t)>("pread");
  rl::Fault fault;
  ssize_t result;
  if (!rl::nextFault(fault)) return realPread(fd, buffer, n, pos);
  if (rl::faulted(fault, result)) return result;
  return realPread(fd, buffer, n < 1 ? n : 1, pos);
}

ssize_t write(int fd, const void* buffer, size_t n) {
  static const auto realWrite = rl::real<ssize_t (*)(int, const void*, size_t)>("write");
  rl::Fault fault;
  ssize_t result;
  if (!rl::nextFault(fault)) return realWrite(fd, buffer, n);
  if (rl::faulted(fault, result)) return result;
  return realWrite(fd, buffer, n < 1 ? n : 1);
}

ssize_t pwrite(int fd, const void* buffer, size_t n, off_t pos) {
  static const auto realPwrite = rl::real<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
  rl::Fault fault;
  ssize_t result;
  if (!rl::nextFault(fault)) return realPwrite(fd, buffer, n, pos);
  if (rl::faulted(fault, result)) return result;
  return realPwrite(fd, buffer, n < 1 ? n : 1, pos);
}

}  // extern "C"

namespace rl {
namespace {

using F = Fault;

enum class Call { Open, ReadToEnd, ReadAllAt, WriteAll, WriteAllAt };

struct Outcome {
  std::size_t done = 0;
  int error = 0;
  std::string bytes;  // read, or the whole file after a write
  bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* os) {
  *os << "{done " << o.done << ", error " << o.error << ", \"" << o.bytes << "\"}";
}

// Runs call on the file "hello world" with the faults armed. Reads take 5
// bytes at 6, or all from 0; writes put "HELLO" at 0 through the descriptor's
// position, or "WORLD" at 6 without moving it.
Outcome run(Call call, std::deque<Fault> faults) {
  test::ScratchFolder dir;
  const std::string path = dir.file("f");
  test::writeBytes(path, "hello world");
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  EXPECT_TRUE(fd.valid());
  Outcome o;
  char buffer[16] = {};
  script = &faults;
  switch (call) {
    case Call::Open: {
      const UniqueFd opened(openRetrying(path.c_str(), O_RDONLY | O_CLOEXEC));
      o.error = opened.valid() ? 0 : errno;
      o.done = opened.valid() ? 1 : 0;
      break;
    }
    case Call::ReadToEnd:
      o.error = readToEnd(fd.get(), o.bytes);
      o.done = o.bytes.size();
      break;
    case Call::ReadAllAt: {
      const Transfer t = readAllAt(fd.get(), 6, buffer, 5);
      o = {t.done, t.error, std::string(buffer, t.done)};
      break;
    }
    case Call::WriteAll: {
      const Transfer t = writeAll(fd.get(), "HELLO");
      o = {t.done, t.error, {}};
      break;
    }
    case Call::WriteAllAt: {
      const Transfer t = writeAllAt(fd.get(), 6, "WORLD");
      o = {t.done, t.error, {}};
      break;
    }
  }
  // Disarmed before anything else reads or writes.
  script = nullptr;
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults never reached the call";
  if (call == Call::WriteAll || call == Call::WriteAllAt) o.bytes = test::readBytes(path);
  if (call == Call::WriteAllAt) {
    EXPECT_EQ(::lseek(fd.get(), 0, SEEK_CUR), 0) << "the position moved";
  }
  return o;
}

TEST(RetryingCalls, InterruptionsAndShortTransfersAreCarriedThroughOtherFailuresReported) {
  const struct {
    const char* what;
    Call call;
    std::vector<Fault> faults;
    Outcome expected;
  } cases[] = {
      {"open interrupted", Call::Open, {F::Interrupt, F::Interrupt}, {1, 0, ""}},
      {"open failing", Call::Open, {F::Interrupt, F::fail}, {0, EIO, ""}},
      {"read to end",
       Call::ReadToEnd,
       {F::Interrupt, F::Short, F::Interrupt, F::Short},
       {11, 0, "hello world"}},
      {"read to end failing", Call::ReadToEnd, {F::Short, F::Interrupt, F::fail}, {1, EIO, "h"}},
      {"read at", Call::ReadAllAt, {F::Interrupt, F::Short, F::Short, F::Interrupt}, {5, 0, "world"}},
      {"read at failing", Call::ReadAllAt, {F::Short, F::fail}, {1, EIO, "w"}},
      {"a read of nothing is the end",
       Call::ReadAllAt,
       {F::Short, F::Short, F::Short, F::Short, F::Nothing},
       {4, 0, "worl"}},
      {"write", Call::WriteAll, {F::Interrupt, F::Short, F::Interrupt, F::Short}, {5, 0, "HELLO world"}},
      {"write failing", Call::WriteAll, {F::Short, F::Short, F::fail}, {2, EIO, "HEllo world"}},
      {"write without progress", Call::WriteAll, {F::Short, F::Nothing}, {1, EIO, "Hello world"}},
      {"write at", Call::WriteAllAt, {F::Short, F::Interrupt, F::Short}, {5, 0, "hello WORLD"}},
      {"write at failing", Call::WriteAllAt, {F::Interrupt, F::Short, F::fail}, {1, EIO, "hello World"}},
      {"write at without progress", Call::WriteAllAt, {F::Nothing}, {0, EIO, "hello world"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(run(c.call, {c.faults.begin(), c.faults.end()}), c.expected);
  }
}

}  // namespace
}  // namespace rl
