/*
 * Reserves a temporary name beside the final target, to be filled through its path and then
 * swapped in. The constructor follows links and creates the empty file; commit() reopens it,
 * copies the old mode and hands it to renameDurably. Until that succeeds the destructor unlinks
 * the name, so writing must be finished before commit() is called.
 */
#include "fileio/pending_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <utility>

#include "fileio/durable_rename.h"
#include "fileio/file_error.h"
#include "fileio/paths.h"
#include "fileio/retrying_calls.h"
#include "fileio/unique_fd.h"

namespace rl {

std::string temporaryNameFor(const std::string& finalPath, const std::string& tag) {
  const std::size_t slash = finalPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string suffix = ".rl-" + tag;
  std::string name = finalPath.substr(nameStart);
  // The period and the suffix must not push a name that fits past the limit.
  const std::size_t room = kMaxFileNameBytes - 1 - suffix.size();
  // With a six-character tag the suffix takes 10 bytes, so room is 255 - 1 - 10 = 244: a 250-byte
  // name is cut to 244 bytes, or slightly fewer at a UTF-8 boundary.
  if (name.size() > room) {
    std::size_t cut = room;
    // Not inside a UTF-8 sequence: back to the byte that starts it.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return finalPath.substr(0, nameStart) + "." + name + suffix;
}

PendingOutput::PendingOutput(std::string finalPath)
    : final_(std::move(finalPath)), target_(finalTarget(final_)) {
  // Refused as opening it for writing would refuse it, before anything is made.
  if (::access(target_.c_str(), F_OK) == 0 && ::access(target_.c_str(), W_OK) != 0)
    throw FileError("replace", final_, errno);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = temporaryNameFor(target_, randomTag());
    const int fd = openRetrying(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      temporary_ = std::move(candidate);
      return;
    }
    // Only a taken name earns another tag: O_EXCL makes the open fail with EEXIST rather than
    // reuse a file already there.
    if (errno != EEXIST) throw FileError("create", candidate, errno);
  }
  throw FileError("create a temporary file beside", target_, EEXIST);
}

PendingOutput::~PendingOutput() {
  if (!committed_) ::unlink(temporary_.c_str());
}

void PendingOutput::commit() {
  const UniqueFd fd(openRetrying(temporary_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) throw FileError("open", temporary_, errno);
  struct stat old {};
  // With no regular file at the target, the temporary file keeps the mode it was created with.
  if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
      ::fchmod(fd.get(), old.st_mode & 07777) != 0)
    throw FileError("set the mode of", temporary_, errno);
  const std::optional<RenameFailure> failure = renameDurably(fd.get(), temporary_, target_);
  if (!failure) {
    // The temporary name is gone after the rename, so the destructor must not unlink it.
    committed_ = true;
    return;
  }
  if (failure->step == RenameFailure::Step::Flush) throw FileError("flush", temporary_, failure->error);
  throw FileError("rename " + temporary_ + " to", target_, failure->error);
}

}  // namespace rl
