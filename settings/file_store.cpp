#include "settings/file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <random>
#include <string>

#include <QFile>

namespace rl {
namespace {

// Links followed before a chain counts as a loop, as the kernel's limit.
constexpr int kMaxLinkHops = 40;

// Closes a descriptor when it goes out of scope.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

std::error_code LastError() { return {errno, std::generic_category()}; }

// The reason given for a FIFO, device or socket where the file should be.
class FileStoreCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "settings file"; }
  std::string message(int) const override { return "Not a regular file"; }
};

std::error_code NotARegularFile(mode_t mode) {
  static const FileStoreCategory category;
  if (S_ISDIR(mode)) return std::make_error_code(std::errc::is_a_directory);
  return {1, category};
}

// The whole of bytes from the start of the file; false with errno set.
bool WriteFromStart(int fd, QByteArrayView bytes) {
  const char* p = bytes.data();
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd, p + done, static_cast<size_t>(bytes.size() - done), done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += n;
  }
  return true;
}

// Everything from the descriptor's position on; false with errno set.
bool ReadToEnd(int fd, QByteArray& bytes) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.append(buffer, n);
  }
}

mode_t NewFileMode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Where a chain of symbolic links ends, whether or not anything is there yet,
// so that writing creates a missing target instead of replacing the link. A
// relative link counts from the link's folder. A chain that does not end is
// left at a link, which stat() then reports as a loop.
std::string FinalTarget(std::string path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    std::string link(PATH_MAX, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0 || n >= PATH_MAX) return path;
    link.resize(static_cast<size_t>(n));
    path = link.front() == '/' ? link : FolderOf(path) + '/' + link;
  }
  return path;
}

// A new file beside the target, written before it gets a name: made unnamed
// (O_TMPFILE) where the file system allows, so that a writer killed before
// Publish() leaves nothing behind; otherwise a named temporary file, removed
// again unless published.
class TempFile {
 public:
  explicit TempFile(const std::string& target) : target_(target) {
    // The unnamed file gets its name through /proc, so it needs /proc.
    if (::access("/proc/self/fd", X_OK) == 0)
      fd_ = ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd_ >= 0) return;
    name_ = target + ".XXXXXX";
    fd_ = ::mkostemp(name_.data(), O_CLOEXEC);
    if (fd_ >= 0) return;
    error_ = LastError();
    name_.clear();
  }
  ~TempFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!name_.empty()) ::unlink(name_.c_str());
  }
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Why the folder took no new file; empty when it did.
  std::error_code Error() const { return error_; }
  int fd() const { return fd_; }

  // Closes the written file and puts it in the target's place.
  std::error_code Publish() {
    if (name_.empty() && !LinkUnnamed()) return LastError();
    // Renamed at once: a writer killed in between leaves a name behind. The
    // data was flushed before, so closing afterwards cannot lose it.
    if (::rename(name_.c_str(), target_.c_str()) != 0) return LastError();
    name_.clear();
    ::close(fd_);
    fd_ = -1;
    return {};
  }

 private:
  // Gives the unnamed file a fresh name beside the target, for the rename.
  bool LinkUnnamed() {
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
      // Six letters, like the names mkostemp makes.
      std::string name = target_ + ".";
      for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
      if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        name_ = std::move(name);
        return true;
      }
      if (errno != EEXIST) return false;
    }
    return false;
  }

  std::string target_;
  std::string name_;  // the temporary name, while the file has one
  int fd_ = -1;
  std::error_code error_;
};

// For a file that may be written in a folder that takes no new file (a
// program folder whose settings file was opened up for its users). Not all
// or nothing, but as near as a file rewritten where it stands gets: the old
// content is put back when the new one cannot be written whole.
std::error_code RewriteInPlace(const std::string& target, QByteArrayView bytes) {
  Fd fd(::open(target.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return LastError();
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return LastError();
  if (!S_ISREG(st.st_mode)) return NotARegularFile(st.st_mode);
  QByteArray old;
  if (!ReadToEnd(fd.get(), old)) return LastError();
  if (WriteFromStart(fd.get(), bytes) && ::ftruncate(fd.get(), bytes.size()) == 0 && ::fsync(fd.get()) == 0)
    return {};
  const std::error_code error = LastError();
  // The old content fitted before, so it normally fits again.
  if (WriteFromStart(fd.get(), old) && ::ftruncate(fd.get(), old.size()) == 0) ::fsync(fd.get());
  return error;
}

}  // namespace

FileContent ReadWholeFile(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  Fd fd(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return {FileState::Missing, {}, {}};
    return {FileState::Unreadable, {}, LastError()};
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return {FileState::Unreadable, {}, LastError()};
  if (!S_ISREG(st.st_mode)) return {FileState::Unreadable, {}, NotARegularFile(st.st_mode)};
  QByteArray bytes;
  bytes.reserve(static_cast<qsizetype>(st.st_size));
  if (!ReadToEnd(fd.get(), bytes)) return {FileState::Unreadable, {}, LastError()};
  return {FileState::Read, bytes, {}};
}

std::error_code ReplaceFile(const QString& path, QByteArrayView bytes) {
  const std::string target = FinalTarget(QFile::encodeName(path).toStdString());
  struct stat old {};
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (!exists && errno != ENOENT) return LastError();
  if (exists && !S_ISREG(old.st_mode)) return NotARegularFile(old.st_mode);
  if (exists && ::access(target.c_str(), W_OK) != 0) return LastError();

  TempFile temp(target);
  if (temp.Error()) return exists ? RewriteInPlace(target, bytes) : temp.Error();
  const mode_t mode = exists ? (old.st_mode & 07777) : NewFileMode();
  if (::fchmod(temp.fd(), mode) != 0) return LastError();
  if (exists && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
    // Only root can hand the file back to its owner; others keep their own.
    [[maybe_unused]] const int ignored = ::fchown(temp.fd(), old.st_uid, old.st_gid);
  }
  if (!WriteFromStart(temp.fd(), bytes) || ::fsync(temp.fd()) != 0) return LastError();
  if (const std::error_code refused = temp.Publish()) return exists ? RewriteInPlace(target, bytes) : refused;

  // Make the rename itself durable; the data is in place either way.
  Fd folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder.get() >= 0) ::fsync(folder.get());
  return {};
}

}  // namespace rl
