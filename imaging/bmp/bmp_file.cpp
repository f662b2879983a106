/*
 * Reads a BMP file at given offsets and keeps a reusable window of its bytes. BmpFile owns the
 * descriptor until destruction; BmpByteWindow only refers to the file, which must therefore
 * outlive it.
 */
#include "imaging/bmp/bmp_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "imaging/image_error.h"
#include "imaging/image_file.h"

namespace rl {

namespace {

ImageError cannotRead(int error) { return ImageError(ImageFault::CannotOpen, -1, std::strerror(error)); }

}  // namespace

BmpFile::BmpFile(const std::string& path) {
  const OpenedFile file = openImageFile(path);
  fd_ = file.fd;
  size_ = file.size;
}

BmpFile::~BmpFile() { ::close(fd_); }

std::size_t BmpFile::readAt(std::uint64_t pos, std::uint8_t* out, std::size_t n) const {
  int error = 0;
  const std::size_t done = readFileAt(fd_, pos, out, n, error);
  if (error != 0) throw cannotRead(error);
  return done;
}

BmpByteWindow::BmpByteWindow(const BmpFile& file, std::size_t capacity) : file_(file), bytes_(capacity) {}

int BmpByteWindow::miss(std::uint64_t pos) {
  if (pos >= file_.size()) return -1;
  load(pos);
  return held_ > 0 ? bytes_[0] : -1;
}

void BmpByteWindow::load(std::uint64_t start) {
  start_ = start;
  held_ = 0;  // stays empty if the read throws
  held_ = file_.readAt(start, bytes_.data(), bytes_.size());
}

void BmpByteWindow::holdBackwards(std::uint64_t floor, std::uint64_t from, std::uint64_t to) {
  // The subtraction is unsigned, so a from before start_ wraps to a huge value and counts as not
  // held.
  if (from - start_ < held_ && to - start_ <= held_) return;
  const std::uint64_t reach = to > bytes_.size() ? to - bytes_.size() : 0;
  // The window is made to end at to, leaving earlier bytes ready for the next step back. With
  // capacity 4096, floor 54 and the range 10000 to 10100, loading starts at 6004. A range larger
  // than the window starts at from.
  load(std::min(from, std::max(floor, reach)));
}

}  // namespace rl
