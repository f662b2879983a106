/*
 * Buffers output bytes and writes them when room runs out, at close or on destruction. A failure
 * goes through fail, which stores the error, drops the buffered bytes and closes the descriptor.
 * From then on checkUsable rethrows the stored error.
 */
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
  if (fd_ < 0) return;
  try {
    flush();
  } catch (...) {
    // A destructor cannot report; close() is the call that does.
  }
  // A failed flush has already closed the descriptor and set fd_ to -1.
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
  // A failed close sets closed_ too, so failure_ must also be clear.
  if (closed_ && !failure_) return;
  checkUsable();
  flush();
  // Cleared first, so fail cannot close the same descriptor again.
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
  const Transfer t = writeAll(fd_, std::string_view(buffer_.get(), used_));
  flushed_ += static_cast<std::int64_t>(t.done);
  if (t.error != 0) fail(DxfAction::Write, t.error);
  used_ = 0;
}

void OutputFile::fail(DxfAction action, int error_number) {
  failure_.emplace(action, path_, std::generic_category().message(error_number));
  used_ = 0;
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  throw *failure_;
}

}  // namespace rl
