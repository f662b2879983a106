#include "imaging/bmp/bmp_rle.h"

#include <algorithm>

#include "imaging/image_error.h"
#include "imaging/row_source.h"

namespace rl {

namespace {

constexpr std::size_t kWindowBytes = std::size_t{64} << 10;

enum class RleStop { None, EndOfBitmap, PastTop, EndOfData, LeftRow };

// The decoder's position: column and stored row (0 = bottom), and the file
// offset of the next code.
struct RlePosition {
  std::int64_t x = 0;
  std::int64_t y = 0;
  std::uint64_t at = 0;
};

// Follows the codes from p until the sink refuses a row change or the codes
// end. The sink takes pixels inside the width, put(x, index), and row
// changes, enter(p) -> keep going.
template <typename Sink>
RleStop followCodes(BmpByteWindow& in, bool fourBit, std::int32_t width, std::int32_t height, RlePosition& p,
                    Sink& sink) {
  const auto changeRow = [&](std::int64_t rows) {
    p.y += rows;
    if (p.y >= height) return RleStop::PastTop;
    return sink.enter(p) ? RleStop::None : RleStop::LeftRow;
  };
  for (;;) {
    const int count = in.at(p.at);
    const int value = in.at(p.at + 1);
    if (count < 0 || value < 0) return RleStop::EndOfData;
    p.at += 2;
    if (count > 0) {  // a run of one index, or of two alternating nibbles
      const int first = fourBit ? value >> 4 : value;
      const int second = fourBit ? value & 0x0F : value;
      const std::int64_t n = std::min<std::int64_t>(count, width - p.x);
      for (std::int64_t i = 0; i < n; ++i) sink.put(p.x + i, i & 1 ? second : first);
      p.x += n;
      continue;
    }
    if (value == 0) {  // end of line
      p.x = 0;
      if (const RleStop stop = changeRow(1); stop != RleStop::None) return stop;
    } else if (value == 1) {
      return RleStop::EndOfBitmap;
    } else if (value == 2) {  // delta: right and up
      const int dx = in.at(p.at);
      const int dy = in.at(p.at + 1);
      if (dx < 0 || dy < 0) return RleStop::EndOfData;
      p.at += 2;
      p.x = std::min<std::int64_t>(p.x + dx, width);
      if (dy > 0)
        if (const RleStop stop = changeRow(dy); stop != RleStop::None) return stop;
    } else {  // absolute: `value` indices, padded to a 16-bit boundary
      const std::uint64_t bytes = fourBit ? (value + 1u) / 2u : static_cast<unsigned>(value);
      for (int i = 0; i < value; ++i) {
        const int byte = in.at(p.at + static_cast<unsigned>(fourBit ? i / 2 : i));
        if (byte < 0) return RleStop::EndOfData;
        const int index = !fourBit ? byte : i & 1 ? byte & 0x0F : byte >> 4;
        if (p.x < width) sink.put(p.x++, index);
      }
      p.at += (bytes + 1) & ~std::uint64_t{1};
    }
  }
}

}  // namespace

BmpRleRows::BmpRleRows(const BmpFile& file, const BmpLayout& layout)
    : window_(file, kWindowBytes),
      dataOffset_(layout.dataOffset),
      fourBit_(layout.coding == BmpCoding::Rle4),
      width_(layout.width),
      height_(layout.height) {
  constexpr std::size_t kMostStarts = static_cast<std::size_t>(kMaxHeldBytes / sizeof(RowStart));
  struct Indexer {
    std::vector<RowStart>& starts;
    std::uint64_t covered = 0;
    void put(std::int64_t, int) { ++covered; }
    bool enter(const RlePosition& p) {
      if (starts.size() == kMostStarts) throw ImageError(ImageFault::TooLarge, -1, "RLE row records");
      starts.push_back({static_cast<std::int32_t>(p.y), static_cast<std::int32_t>(p.x), p.at});
      return true;
    }
  } indexer{starts_};
  RlePosition p{0, 0, dataOffset_};
  indexer.enter(p);
  const RleStop stop = followCodes(window_, fourBit_, width_, height_, p, indexer);
  end_ = p.at;
  // Data that ends right after the top row's last pixel lacks only its
  // end code: every pixel is there.
  complete_ = stop != RleStop::EndOfData || (p.y == height_ - 1 && p.x == width_);
  skipsPixels_ = indexer.covered < static_cast<std::uint64_t>(width_) * static_cast<std::uint64_t>(height_);
}

void BmpRleRows::decode(std::int32_t row, std::uint8_t* out, std::uint8_t* covered) {
  const auto it = std::lower_bound(starts_.begin(), starts_.end(), row,
                                   [](const RowStart& s, std::int32_t r) { return s.row < r; });
  if (it == starts_.end() || it->row != row) return;  // no code reaches this row
  const std::uint64_t rowEnd = it + 1 == starts_.end() ? end_ : (it + 1)->offset;
  window_.holdBackwards(dataOffset_, it->offset, rowEnd);
  struct Writer {
    std::uint8_t* out;
    std::uint8_t* covered;
    void put(std::int64_t x, int index) {
      out[x] = static_cast<std::uint8_t>(index);
      if (covered) covered[x] = 1;
    }
    bool enter(const RlePosition&) { return false; }
  } writer{out, covered};
  RlePosition p{it->x, it->row, it->offset};
  followCodes(window_, fourBit_, width_, height_, p, writer);
}

}  // namespace rl
