#include "cli/cli_output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "dxf/dxf_error.h"

namespace rl {
namespace {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string randomTag() {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  std::string tag(6, 'x');
  for (char& c : tag) c = kLetters[pick(generator)];
  return tag;
}

[[noreturn]] void fail(const std::string& what, const std::string& path, int error_number) {
  throw DxfError("Cannot " + what + " " + path + ": " + std::strerror(error_number));
}

int openRetrying(const char* path, int flags, mode_t mode = 0) {
  int fd;
  do {
    fd = ::open(path, flags, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

std::string temporaryNameFor(const std::string& finalPath, const std::string& tag) {
  const std::size_t slash = finalPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  return finalPath.substr(0, nameStart) + "." + finalPath.substr(nameStart) + ".rl-" + tag;
}

PendingOutput::PendingOutput(std::string finalPath) : final_(std::move(finalPath)) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string candidate = temporaryNameFor(final_, randomTag());
    const int fd = openRetrying(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      temporary_ = std::move(candidate);
      return;
    }
    if (errno != EEXIST) fail("create", candidate, errno);
  }
  fail("create a temporary file beside", final_, EEXIST);
}

PendingOutput::~PendingOutput() {
  if (!committed_) ::unlink(temporary_.c_str());
}

void PendingOutput::commit() {
  const int fd = openRetrying(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) fail("open", temporary_, errno);
  const int synced = ::fsync(fd);
  const int syncError = errno;
  ::close(fd);
  if (synced != 0) fail("flush", temporary_, syncError);
  if (::rename(temporary_.c_str(), final_.c_str()) != 0) fail("rename " + temporary_ + " to", final_, errno);
  committed_ = true;
  // The rename reaches the disk with the folder; a folder that cannot be
  // flushed (some file systems refuse) still holds the whole file.
  const int folder = openRetrying(folderOf(final_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
}

}  // namespace rl
