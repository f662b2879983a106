#include "imaging/gif_pixels.h"

#include <array>

namespace rl {
namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;

// Reads variable-width codes, least significant bit first, across sub-blocks.
class CodeReader {
 public:
  explicit CodeReader(std::span<const std::uint8_t> data) : data_(data) {}

  // False at the end of the data (a zero-length block or the last byte).
  bool Next(int bits, int& code) {
    while (held_ < bits) {
      if (left_ == 0) {
        if (at_ >= data_.size() || data_[at_] == 0) return false;
        left_ = data_[at_++];
      }
      if (at_ >= data_.size()) return false;
      buffer_ |= std::uint32_t{data_[at_++]} << held_;
      held_ += 8;
      --left_;
    }
    code = static_cast<int>(buffer_ & ((1u << bits) - 1));
    buffer_ >>= bits;
    held_ -= bits;
    return true;
  }

 private:
  std::span<const std::uint8_t> data_;
  std::size_t at_ = 0;
  int left_ = 0;  // bytes left in the current sub-block
  std::uint32_t buffer_ = 0;
  int held_ = 0;
};

}  // namespace

std::uint64_t gifPixelCount(std::span<const std::uint8_t> data, int minCodeSize, std::uint64_t limit) {
  if (minCodeSize < 1 || minCodeSize > kMaxCodeBits - 1) return 0;
  const int clear = 1 << minCodeSize;
  const int end = clear + 1;
  // Length of the string each code stands for; literals stand for one pixel.
  std::array<std::uint32_t, kTableSize> length{};
  CodeReader reader(data);
  int bits = minCodeSize + 1;
  int next = clear + 2;
  int previous = -1;
  std::uint64_t count = 0;
  int code = 0;
  while (count < limit && reader.Next(bits, code)) {
    if (code == clear) {
      bits = minCodeSize + 1;
      next = clear + 2;
      previous = -1;
      continue;
    }
    if (code == end) break;
    std::uint32_t produced = 0;
    if (code < clear) {
      produced = 1;
    } else if (previous >= 0 && code < next && code > end) {
      produced = length[static_cast<std::size_t>(code)];
    } else if (previous >= 0 && code == next) {
      produced = (previous < clear ? 1 : length[static_cast<std::size_t>(previous)]) + 1;
    } else {
      break;  // a code the table does not hold yet: the data is broken here
    }
    count += produced;
    if (previous >= 0 && next < kTableSize) {
      length[static_cast<std::size_t>(next)] =
          (previous < clear ? 1 : length[static_cast<std::size_t>(previous)]) + 1;
      ++next;
      if (next == (1 << bits) && bits < kMaxCodeBits) ++bits;
    }
    previous = code;
  }
  return count;
}

}  // namespace rl
