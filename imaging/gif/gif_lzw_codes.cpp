#include "imaging/gif/gif_lzw_codes.h"

#include <algorithm>

namespace rl {
namespace {

constexpr int kMaxBits = 12;
constexpr int kMaxCode = (1 << kMaxBits) - 1;

}  // namespace

GifLzwCodes::GifLzwCodes(int minCodeSize)
    : minCodeSize_(std::clamp(minCodeSize, 0, kMaxBits - 1)), clear_(1 << minCodeSize_) {
  clear();
}

void GifLzwCodes::clear() {
  bits_ = minCodeSize_ + 1;
  limit_ = 1 << bits_;
  running_ = clear_ + 2;
  first_ = true;
}

void GifLzwCodes::feed(const std::uint8_t* bytes, std::size_t n) {
  for (std::size_t i = 0; i < n && !ended_ && !broken_; ++i) {
    buffer_ |= std::uint32_t{bytes[i]} << buffered_;
    buffered_ += 8;
    while (buffered_ >= bits_ && !ended_ && !broken_) {
      const int code = static_cast<int>(buffer_ & ((1u << bits_) - 1));
      buffer_ >>= bits_;
      buffered_ -= bits_;
      take(code);
    }
  }
}

// The width grows as giflib grows it: with every code read, until the table
// is full.
void GifLzwCodes::take(int code) {
  if (running_ < kMaxCode + 2 && ++running_ > limit_ && bits_ < kMaxBits) {
    limit_ <<= 1;
    ++bits_;
  }
  if (code == clear_) {
    clear();
    return;
  }
  if (code == clear_ + 1) {
    ended_ = true;
    return;
  }
  // Entries clear + 2 up to running − 3 are defined; running − 2 is the one
  // this code makes, which it may name itself.
  if (code > clear_ && (first_ || code > running_ - 2)) broken_ = true;
  first_ = false;
}

}  // namespace rl
