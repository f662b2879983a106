#pragma once
// Process-level guards for the hardening tests: the peak resident memory of a
// piece of code and a watchdog that ends a hung test.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace rl::test {

// How far the resident set rose above its level at the call while body ran,
// in bytes: the kernel's high-water mark is reset first, so memory touched
// and freed again inside body counts too. Where the mark cannot be reset, the
// resident set after body is taken instead.
std::int64_t peakResidentGrowth(const std::function<void()>& body);

// The resident set now, in bytes.
std::int64_t residentBytes();

// Aborts the process, naming what was running, unless destroyed within limit.
class Watchdog {
 public:
  explicit Watchdog(std::string what, std::chrono::seconds limit = std::chrono::seconds(30));
  ~Watchdog();
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  bool finished_ = false;
  std::thread thread_;
};

}  // namespace rl::test
