#include "fileio/pending_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <optional>
#include <utility>

#include "fileio/durable_rename.h"
#include "fileio/file_error.h"
#include "fileio/file_kind.h"
#include "fileio/keep_owner.h"
#include "fileio/paths.h"
#include "fileio/retrying_calls.h"
#include "fileio/unique_fd.h"

namespace rl {
namespace {

constexpr std::string_view kSuffixStart = ".rl-";
constexpr std::size_t kTagLength = 6;

std::error_code systemError(int error) { return {error, std::generic_category()}; }

bool componentTooLong(const std::string& path) {
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end - start > kMaxFileNameBytes) return true;
    start = end + 1;
  }
  return false;
}

// The system calls take a path of fewer than PATH_MAX bytes.
bool pathTooLong(const std::string& path) { return path.size() >= PATH_MAX; }

std::error_code problemOf(const std::string& finalPath, const std::string& target) {
  if (componentTooLong(finalPath) || componentTooLong(target) || pathTooLong(finalPath) ||
      pathTooLong(target) || pathTooLong(temporaryNameFor(target, std::string(kTagLength, 'X'))))
    return systemError(ENAMETOOLONG);
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return errno == ENOENT ? std::error_code() : systemError(errno);
  if (!S_ISREG(st.st_mode)) return notARegularFile(st.st_mode);
  return {};
}

bool isTagCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

}  // namespace

std::string temporaryNameFor(const std::string& finalPath, const std::string& tag) {
  const std::size_t slash = finalPath.rfind('/');
  const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  const std::string suffix = std::string(kSuffixStart) + tag;
  std::string name = finalPath.substr(nameStart);
  // The period and the suffix must not push a name that fits past the limit.
  const std::size_t room = kMaxFileNameBytes - 1 - suffix.size();
  if (name.size() > room) {
    std::size_t cut = room;
    // Not inside a UTF-8 sequence: back to the byte that starts it.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  return finalPath.substr(0, nameStart) + "." + name + suffix;
}

std::error_code outputNameProblem(const std::string& finalPath) {
  return problemOf(finalPath, finalTarget(finalPath));
}

bool isTemporaryName(std::string_view fileName) {
  const std::size_t suffixLength = kSuffixStart.size() + kTagLength;
  if (fileName.size() < 2 + suffixLength || fileName.front() != '.') return false;
  const std::string_view suffix = fileName.substr(fileName.size() - suffixLength);
  if (!suffix.starts_with(kSuffixStart)) return false;
  for (const char c : suffix.substr(kSuffixStart.size()))
    if (!isTagCharacter(c)) return false;
  return true;
}

std::size_t countTemporaryFiles(const std::string& folder) {
  DIR* const dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (!isTemporaryName(entry->d_name)) continue;
    bool regular = entry->d_type == DT_REG;
    if (entry->d_type == DT_UNKNOWN) {
      struct stat st {};
      regular = ::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
    }
    count += regular ? 1 : 0;
  }
  ::closedir(dir);
  return count;
}

PendingOutput::PendingOutput(std::string finalPath)
    : final_(std::move(finalPath)), target_(finalTarget(final_)) {
  if (const std::error_code problem = problemOf(final_, target_)) throw FileError("write", final_, problem);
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
    if (errno != EEXIST) throw FileError("create", final_, errno);
  }
  throw FileError("create a temporary file beside", final_, EEXIST);
}

PendingOutput::~PendingOutput() {
  if (!committed_) ::unlink(temporary_.c_str());
}

void PendingOutput::commit() {
  const UniqueFd fd(openRetrying(temporary_.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) throw FileError("write", final_, errno);
  struct stat old {};
  if (::stat(target_.c_str(), &old) == 0) {
    // Something may have taken the name while the file was written.
    if (!S_ISREG(old.st_mode)) throw FileError("replace", final_, notARegularFile(old.st_mode));
    // The owner first: a change of owner may clear the mode's set-id bits.
    if (const int error = keepOwner(fd.get(), old)) throw FileError("keep the owner of", final_, error);
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0) throw FileError("keep the mode of", final_, errno);
  }
  const std::optional<RenameFailure> failure = renameDurably(fd.get(), temporary_, target_);
  if (!failure) {
    committed_ = true;
    return;
  }
  if (failure->step == RenameFailure::Step::Flush) throw FileError("flush", final_, failure->error);
  throw FileError("replace", final_, failure->error);
}

}  // namespace rl
