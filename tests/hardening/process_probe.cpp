/*
 * Measures a piece of code's peak memory through Linux's /proc and aborts a test that hangs. The
 * resident size is read before the kernel's peak is reset and the body run, so the result is the
 * peak minus the starting level. The watchdog's thread sleeps on a condition variable until its
 * owner's destructor sets the shared flag and joins it, or the limit passes.
 */
#include "tests/hardening/process_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace rl::test {
namespace {

bool resetHighWaterMark() {
  const int fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // Writing 5 sets VmHWM back to the current resident size.
  const bool ok = ::write(fd, "5", 1) == 1;
  ::close(fd);
  return ok;
}

// VmHWM of /proc/self/status in bytes; -1 when it is missing.
std::int64_t highWaterMark() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) != 0) continue;
    std::istringstream fields(line.substr(6));
    std::int64_t kib = -1;
    fields >> kib;
    return kib < 0 ? -1 : kib * 1024;
  }
  return -1;
}

}  // namespace

std::int64_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0;
  std::int64_t resident = 0;
  statm >> size >> resident;
  return resident * ::sysconf(_SC_PAGESIZE);
}

std::int64_t peakResidentGrowth(const std::function<void()>& body) {
  const std::int64_t before = residentBytes();
  const bool marked = resetHighWaterMark();
  body();
  const std::int64_t peak = marked ? highWaterMark() : -1;
  return (peak >= 0 ? peak : residentBytes()) - before;
}

Watchdog::Watchdog(std::string what, std::chrono::seconds limit) {
  thread_ = std::thread([this, what = std::move(what), limit] {
    std::unique_lock lock(mutex_);
    if (done_.wait_for(lock, limit, [this] { return finished_; })) return;
    std::fprintf(stderr, "%s: still running after %lld s, giving up\n", what.c_str(),
                 static_cast<long long>(limit.count()));
    std::abort();
  });
}

Watchdog::~Watchdog() {
  {
    // The flag changes under the mutex, or the wake-up could fall between the thread's check and
    // its sleep and be lost.
    std::lock_guard lock(mutex_);
    finished_ = true;
  }
  done_.notify_one();
  thread_.join();
}

}  // namespace rl::test
