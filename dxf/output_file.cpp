#include "dxf/output_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "fileio/retrying_calls.h"

namespace rl {

OutputFile::OutputFile(std::string path) : path_(std::move(path)) {
  fd_ = openRetrying(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) fail(DxfAction::Create, errno);
  buffer_ = std::make_unique<char[]>(kBufferSize);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) {
    try {
      awaitWriter();
      writeRest();
    } catch (...) {
      // A destructor cannot report; close() is the call that does.
    }
  }
  stopWriter();
  if (fd_ >= 0) ::close(fd_);
}

void OutputFile::append(std::string_view text) {
  while (!text.empty()) {
    // Pieces of at most kBufferSize, since flushing cannot free more room than that.
    const std::size_t n = std::min(text.size(), kBufferSize);
    char* dst = reserve(n);
    std::memcpy(dst, text.data(), n);
    commit(dst + n);
    text.remove_prefix(n);
  }
}

void OutputFile::close() {
  if (closed_ && !failure_) return;
  checkUsable();
  awaitWriter();
  stopWriter();
  writeRest();
  const int fd = std::exchange(fd_, -1);
  closed_ = true;
  // Linux releases the descriptor even when close reports EINTR; retrying
  // could close a descriptor opened meanwhile, so EINTR is not a failure.
  if (::close(fd) != 0 && errno != EINTR) fail(DxfAction::Close, errno);
}

void OutputFile::makeRoom(std::size_t n) {
  checkUsable();
  if (kBufferSize - used_ < n) flush();
}

void OutputFile::checkUsable() {
  // Tested before fd_, which a failure also leaves at -1, so the original reason is the one
  // reported.
  if (failure_) throw *failure_;
  if (fd_ < 0) throw DxfError(DxfAction::Write, path_, "the file is closed");
}

void OutputFile::flush() {
  awaitWriter();
  if (used_ == 0) return;
  if (!spare_) spare_ = std::make_unique<char[]>(kBufferSize);
  if (!writer_.joinable()) writer_ = std::thread([this] { write(); });
  std::swap(buffer_, spare_);
  {
    std::lock_guard lock(mutex_);
    writing_ = std::exchange(used_, 0);
    written_ = false;
  }
  changed_.notify_all();
}

void OutputFile::writeRest() {
  const Transfer t = writeAll(fd_, std::string_view(buffer_.get(), used_));
  flushed_ += static_cast<std::int64_t>(t.done);
  if (t.error != 0) fail(DxfAction::Write, t.error);
  used_ = 0;
}

void OutputFile::awaitWriter() {
  if (!writer_.joinable()) return;
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return written_; });
  flushed_ += static_cast<std::int64_t>(std::exchange(done_, 0));
  writing_ = 0;
  const int error = std::exchange(error_, 0);
  lock.unlock();
  if (error != 0) fail(DxfAction::Write, error);
}

void OutputFile::write() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || !written_; });
    if (written_) return;  // quit, nothing left
    const std::string_view bytes(spare_.get(), writing_);
    lock.unlock();
    const Transfer t = writeAll(fd_, bytes);
    lock.lock();
    done_ = t.done;
    error_ = t.error;
    written_ = true;
    changed_.notify_all();
  }
}

void OutputFile::stopWriter() {
  if (!writer_.joinable()) return;
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  changed_.notify_all();
  writer_.join();
}

void OutputFile::fail(DxfAction action, int error_number) {
  failure_.emplace(action, path_, std::generic_category().message(error_number));
  used_ = 0;
  if (fd_ >= 0) {
    // Not while the writer may still use the descriptor.
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return written_; });
    }
    ::close(std::exchange(fd_, -1));
  }
  throw *failure_;
}

}  // namespace rl
