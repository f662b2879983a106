#pragma once
// The file under a BMP source: an open descriptor read at offsets (pread, so
// sources never share a file position), and a bounded window over it for
// reading byte by byte.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rl {

class BmpFile {
 public:
  // Opens a regular file for reading. Throws ImageError(CannotOpen) when it
  // cannot be opened or is no regular file.
  explicit BmpFile(const std::string& path);
  ~BmpFile();
  BmpFile(const BmpFile&) = delete;
  BmpFile& operator=(const BmpFile&) = delete;

  // Size when opened.
  std::uint64_t size() const { return size_; }
  // Reads up to n bytes at pos into out; fewer only at the end of the file.
  // Throws ImageError(CannotOpen) on a read error.
  std::size_t readAt(std::uint64_t pos, std::uint8_t* out, std::size_t n) const;

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Holds up to `capacity` consecutive bytes of a file.
class BmpByteWindow {
 public:
  BmpByteWindow(const BmpFile& file, std::size_t capacity);

  // The byte at pos, or -1 past the end of the file; on a miss the window
  // is loaded from pos onwards.
  int at(std::uint64_t pos) {
    if (pos - start_ < held_) return bytes_[pos - start_];
    return miss(pos);
  }
  // Loads [from, to) if not held, extended backwards as far as the window
  // allows but not before `floor`: for a reader that moves backwards through
  // the file piece by piece.
  void holdBackwards(std::uint64_t floor, std::uint64_t from, std::uint64_t to);

 private:
  int miss(std::uint64_t pos);
  void load(std::uint64_t start);

  const BmpFile& file_;
  std::vector<std::uint8_t> bytes_;
  std::uint64_t start_ = 0;
  std::size_t held_ = 0;
};

}  // namespace rl
