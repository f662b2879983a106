#include "fileio/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "fileio/durable_rename.h"
#include "fileio/file_kind.h"
#include "fileio/keep_owner.h"
#include "fileio/paths.h"
#include "fileio/retrying_calls.h"
#include "fileio/unique_fd.h"

namespace rl {
namespace {

std::error_code systemError(int error) { return {error, std::generic_category()}; }
std::error_code lastError() { return systemError(errno); }

mode_t newFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A new file beside the target, written before it gets a name: made unnamed
// (O_TMPFILE) where the file system allows, so that a writer killed before
// publish() leaves nothing behind; otherwise a named temporary file, removed
// again unless published.
class TempFile {
 public:
  explicit TempFile(const std::string& target) : target_(target) {
    // The unnamed file gets its name through /proc, so it needs /proc.
    if (::access("/proc/self/fd", X_OK) == 0)
      fd_ = UniqueFd(openRetrying(folderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
    if (fd_.valid()) return;
    name_ = target + ".XXXXXX";
    fd_ = UniqueFd(::mkostemp(name_.data(), O_CLOEXEC));
    if (fd_.valid()) return;
    error_ = lastError();
    name_.clear();
  }
  ~TempFile() {
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Why the folder took no new file; empty when it did.
  std::error_code error() const { return error_; }
  int fd() const { return fd_.get(); }

  // Puts the written file in the target's place.
  std::optional<RenameFailure> publish() {
    std::optional<RenameFailure> failure = renameDurably(fd_.get(), name_, target_);
    if (!failure) name_.clear();
    return failure;
  }

 private:
  std::string target_;
  std::string name_;  // the temporary name, while the file has one
  UniqueFd fd_;
  std::error_code error_;
};

// For a file that may be written in a folder that takes no new file (a
// program folder whose settings file was opened up for its users). Not all
// or nothing, but as near as a file rewritten where it stands gets: the old
// content is put back when the new one cannot be written whole.
std::error_code rewriteInPlace(const std::string& target, std::string_view bytes) {
  UniqueFd fd(openRetrying(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) return lastError();
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return lastError();
  if (!S_ISREG(st.st_mode)) return notARegularFile(st.st_mode);
  std::string old;
  if (const int error = readToEnd(fd.get(), old)) return systemError(error);
  int error = writeAllAt(fd.get(), 0, bytes).error;
  if (error == 0 && ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) error = errno;
  if (error == 0 && ::fsync(fd.get()) != 0) error = errno;
  if (error == 0) return {};
  // The old content fitted before, so it normally fits again.
  if (writeAllAt(fd.get(), 0, old).error == 0 && ::ftruncate(fd.get(), static_cast<off_t>(old.size())) == 0)
    ::fsync(fd.get());
  return systemError(error);
}

}  // namespace

FileContent readWholeFile(const std::string& path) {
  UniqueFd fd(openRetrying(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    if (errno == ENOENT || errno == ENOTDIR) return {FileState::Missing, {}, {}};
    return {FileState::Unreadable, {}, lastError()};
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return {FileState::Unreadable, {}, lastError()};
  if (!S_ISREG(st.st_mode)) return {FileState::Unreadable, {}, notARegularFile(st.st_mode)};
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(st.st_size));
  if (const int error = readToEnd(fd.get(), bytes)) return {FileState::Unreadable, {}, systemError(error)};
  return {FileState::Read, std::move(bytes), {}};
}

std::error_code replaceFile(const std::string& path, std::string_view bytes) {
  const std::string target = finalTarget(path);
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return lastError();
  if (exists && !S_ISREG(old.st_mode)) return notARegularFile(old.st_mode);
  if (exists && ::access(target.c_str(), W_OK) != 0) return lastError();

  TempFile temp(target);
  if (temp.error()) return exists ? rewriteInPlace(target, bytes) : temp.error();
  // The owner first: a change of owner may clear the mode's set-id bits.
  if (exists)
    if (const int error = keepOwner(temp.fd(), old)) return systemError(error);
  const mode_t mode = exists ? (old.st_mode & 07777) : newFileMode();
  if (::fchmod(temp.fd(), mode) != 0) return lastError();
  if (const int error = writeAllAt(temp.fd(), 0, bytes).error) return systemError(error);
  const std::optional<RenameFailure> failure = temp.publish();
  if (!failure) return {};
  if (failure->step == RenameFailure::Step::Rename && exists) return rewriteInPlace(target, bytes);
  return systemError(failure->error);
}

}  // namespace rl
