#pragma once
// Follows the LZW codes of a frame's pixel data as giflib reads them, and
// tells whether the stream is broken: a code that names no entry of the
// table yet (nor the one about to be made), or a table code right after a
// clear code. giflib decodes such a code into whatever its table holds,
// silently; the stream is damage all the same. Codes after the end code are
// not looked at.
#include <cstddef>
#include <cstdint>

namespace rl {

class GifLzwCodes {
 public:
  // minCodeSize: the byte before the frame's sub-blocks (giflib takes 0..8).
  explicit GifLzwCodes(int minCodeSize);

  // The next bytes of the sub-blocks' contents, in order.
  void feed(const std::uint8_t* bytes, std::size_t n);
  bool broken() const { return broken_; }

 private:
  void take(int code);
  void clear();

  int minCodeSize_;
  int clear_;
  int bits_ = 0;       // width of the next code
  int limit_ = 0;      // the width grows once running_ passes it
  int running_ = 0;    // giflib's running code: the next entry + 2
  bool first_ = true;  // no code since the last clear
  std::uint32_t buffer_ = 0;
  int buffered_ = 0;  // bits in buffer_
  bool ended_ = false;
  bool broken_ = false;
};

}  // namespace rl
