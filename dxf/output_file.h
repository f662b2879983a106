#pragma once
// A file written front to back through a fixed buffer, over POSIX
// open/write/close. Every system call is checked: creating, each flush and
// closing; a failure throws DxfError (dxf/dxf_error.h) naming the action, the
// path and the system's reason. Once a call has failed the file stays failed: every
// later write or close() throws that error again, so an incomplete file is
// never reported as complete.
//
// A full buffer is written out on a thread of its own while a second one
// fills, so that formatting and the system's copying overlap; a failed write
// is thrown by the next flush or close(), never lost.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "dxf/dxf_error.h"

namespace rl {

class OutputFile {
 public:
  static constexpr std::size_t kBufferSize = std::size_t{1} << 20;

  // Creates the file, replacing an existing one (mode 0666 less the umask).
  explicit OutputFile(std::string path);
  // Flushes and closes if still open, swallowing errors.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Returns room for at least n bytes (n <= kBufferSize), flushing first if
  // the buffer lacks it. Fill it, then pass the end of the filled part to
  // Commit.
  char* reserve(std::size_t n) {
    if (kBufferSize - used_ < n || fd_ < 0) makeRoom(n);
    return buffer_.get() + used_;
  }
  void commit(char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

  // Appends text of any length.
  void append(std::string_view text);

  // Writes out the buffer and closes the file. A second call does nothing.
  void close();

  const std::string& path() const { return path_; }
  // Bytes handed to the file so far, buffered ones included.
  std::int64_t size() const {
    return flushed_ + static_cast<std::int64_t>(writing_) + static_cast<std::int64_t>(used_);
  }

 private:
  void makeRoom(std::size_t n);
  // Hands the buffer to the writer, after the one it has; the buffer is empty after.
  void flush();
  // Waits until the writer has written what it was given; throws its failure.
  void awaitWriter();
  // Writes the buffer out on this thread, once the writer is done: a small
  // file never starts one.
  void writeRest();
  void write();  // the writer's loop
  void stopWriter();
  void checkUsable();
  [[noreturn]] void fail(DxfAction action, int error_number);

  std::string path_;
  int fd_ = -1;
  bool closed_ = false;
  std::optional<DxfError> failure_;  // the first failure; empty while all is well
  std::unique_ptr<char[]> buffer_;   // the one being filled
  std::unique_ptr<char[]> spare_;    // the one being written, or free
  std::size_t used_ = 0;
  std::int64_t flushed_ = 0;  // bytes written out

  // Shared with the writer, which starts at the first flush.
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t writing_ = 0;  // bytes of spare_ handed over, not yet written
  bool written_ = true;      // the writer is done with spare_
  bool quit_ = false;
  std::size_t done_ = 0;  // what the last write wrote, and its error
  int error_ = 0;
  std::thread writer_;
};

}  // namespace rl
