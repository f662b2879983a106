/*
 * Opens a BMP as a source of rows delivered top to bottom, with one implementation for
 * uncompressed pixels and one for RLE. Header and palette are read first, because the layout
 * decides which source is built and in which row format. Uncompressed rows pass through a batch
 * reader and a conversion chosen by bit depth; RLE rows are decoded from an index made at open.
 * Each source owns its file and counts the rows it has delivered, so a caller gets them strictly
 * in order.
 */
#include "imaging/bmp/bmp_rows.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <vector>

#include "imaging/bmp/bmp_file.h"
#include "imaging/bmp/bmp_header.h"
#include "imaging/bmp/bmp_pixels.h"
#include "imaging/bmp/bmp_rle.h"

namespace rl {

namespace {

// Uncompressed rows are read in batches of about this many bytes.
constexpr std::int64_t kBatchBytes = std::int64_t{1} << 20;

RasterInfo rasterInfo(const BmpLayout& layout, const std::array<Rgb, 256>& palette, RowFormat format) {
  RasterInfo info;
  info.width = layout.width;
  info.height = layout.height;
  info.format = format;
  info.palette = palette;
  info.dotsPerMeterX = layout.dotsPerMeterX;
  info.dotsPerMeterY = layout.dotsPerMeterY;
  return info;
}

// The stored rows of an uncompressed file that are all there, read in
// batches of whole rows next to the one asked for.
class StoredRows {
 public:
  StoredRows(const BmpFile& file, const BmpLayout& layout)
      : file_(file), offset_(layout.dataOffset), stride_(layout.stride()), used_(layout.usedRowBytes()) {
    const std::uint64_t size = file.size();
    const std::uint64_t firstRowEnd = offset_ + static_cast<std::uint64_t>(used_);
    // The last row counts without its padding. At 24 bits and width 2 a row uses 6 bytes of a
    // stride of 8, so 22 data bytes hold (22 - 6) / 8 + 1 = 3 rows. Testing the size first keeps
    // the unsigned subtraction from wrapping.
    present_ = size < firstRowEnd
                   ? 0
                   : static_cast<std::int32_t>(std::min<std::uint64_t>(
                         layout.height, (size - firstRowEnd) / static_cast<std::uint64_t>(stride_) + 1));
    // At least one row, even if its stride exceeds kBatchBytes, and no more than the file holds.
    // The inner max keeps the upper bound of the clamp at 1 when no row is present.
    batchRows_ = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(kBatchBytes / stride_, 1, std::max<std::int32_t>(present_, 1)));
    bytes_.resize(static_cast<std::size_t>(batchRows_ * stride_));
  }

  // Rows from the start of the data that the file holds.
  std::int32_t present() const { return present_; }

  // Stored row s (0 = first in the file, s < present()), loading a batch
  // that continues upwards or downwards from it; null if the file has
  // shrunk since it was opened.
  const std::uint8_t* row(std::int32_t s, bool ascending) {
    if (s < first_ || s >= first_ + count_) {
      // The batch extends in the direction of reading. Going down from s = 9 with batches of 4
      // loads rows 6 to 9, so the next three calls need no read; going up, the batch is cut at
      // present_.
      first_ = ascending ? s : std::max(0, s - batchRows_ + 1);
      count_ = ascending ? std::min(batchRows_, present_ - s) : s - first_ + 1;
      // Leaves out the padding of the batch's last row, since the file may end right after its
      // pixels.
      const std::int64_t want = (count_ - 1) * stride_ + used_;
      const std::uint64_t at =
          offset_ + static_cast<std::uint64_t>(first_) * static_cast<std::uint64_t>(stride_);
      if (file_.readAt(at, bytes_.data(), static_cast<std::size_t>(want)) != static_cast<std::size_t>(want)) {
        // Empties the window, so that bytes of a failed read are not taken for loaded rows by a
        // later call.
        count_ = 0;
        return nullptr;
      }
    }
    return bytes_.data() + (s - first_) * stride_;
  }

 private:
  const BmpFile& file_;
  std::uint64_t offset_;
  std::int64_t stride_;
  std::int64_t used_;
  std::int32_t present_ = 0;
  std::int32_t batchRows_ = 1;
  std::vector<std::uint8_t> bytes_;
  std::int32_t first_ = 0;
  std::int32_t count_ = 0;
};

// Whether any pixel that is there has a non-zero alpha value.
bool anyAlpha(StoredRows& rows, const BmpLayout& layout) {
  // Scans in file order and stops at the first non-zero alpha; only a file whose alpha is all zero
  // is read to its end. A row that cannot be read is passed over here and reported by readRow when
  // its turn comes.
  for (std::int32_t s = 0; s < rows.present(); ++s) {
    const std::uint8_t* row = rows.row(s, true);
    if (row && bmpRowHasAlpha(row, layout.width, layout.bits, layout.masks[3])) return true;
  }
  return false;
}

RowFormat plainFormat(int bits) {
  return bits == 1 ? RowFormat::Bilevel : bits <= 8 ? RowFormat::Indexed8 : RowFormat::Rgb24;
}

class PlainBmpSource : public RowSource {
 public:
  PlainBmpSource(std::unique_ptr<BmpFile> file, const BmpLayout& layout, const std::array<Rgb, 256>& palette)
      : file_(std::move(file)),
        layout_(layout),
        rows_(*file_, layout),
        masked_(layout.masks, layout.bits, layout.masks[3] != 0 && anyAlpha(rows_, layout)) {
    info_ = rasterInfo(layout, palette, plainFormat(layout.bits));
  }

  void readRow(std::uint8_t* out) override {
    const std::int32_t y = next_;
    if (y >= layout_.height) throw std::logic_error("BMP row past the last");
    // In a bottom-up file of height 10, output row 0 is stored row 9. The comparison with
    // present() must come before row(), which requires s below it.
    const std::int32_t s = layout_.topDown ? y : layout_.height - 1 - y;
    const std::uint8_t* in = s < rows_.present() ? rows_.row(s, layout_.topDown) : nullptr;
    // Thrown before next_ moves, so a repeated call fails at the same row.
    if (!in) throw ImageError(ImageFault::Truncated, y);
    ++next_;
    const std::int32_t w = layout_.width;
    switch (layout_.bits) {
      case 1: {
        const std::size_t n = static_cast<std::size_t>(layout_.usedRowBytes());
        std::memcpy(out, in, n);
        // Clears the unused low bits of the last byte. For width 10, 0xFF00 >> 2 is 0x3FC0, whose
        // low byte 0xC0 keeps the two real pixels.
        if (w % 8) out[n - 1] &= static_cast<std::uint8_t>(0xFF00 >> (w % 8));
        break;
      }
      case 4:
        bmpNibblesToBytes(in, w, out);
        break;
      case 8:
        std::memcpy(out, in, static_cast<std::size_t>(w));
        break;
      case 24:
        bmpBgrToRgb(in, w, out);
        break;
      default:
        masked_.toRgb(in, w, out);
        break;
    }
  }

 private:
  // The order of these members matters: rows_ keeps a reference to *file_, and masked_ is
  // initialised by scanning through rows_.
  std::unique_ptr<BmpFile> file_;
  BmpLayout layout_;
  StoredRows rows_;
  BmpMaskedPixels masked_;
  std::int32_t next_ = 0;
};

class RleBmpSource : public RowSource {
 public:
  RleBmpSource(std::unique_ptr<BmpFile> file, const BmpLayout& layout, const std::array<Rgb, 256>& palette)
      : file_(std::move(file)), layout_(layout), rows_(*file_, layout) {
    // Paper is an index the file leaves undefined (white), else a white
    // entry; a full palette without white needs RGB rows to show paper.
    const auto white = std::find_if(palette.begin(), palette.end(), isWhite);
    // With 16 entries paper is index 16, the first undefined one. A full palette without white
    // gives 256, which narrows to 0; that value never shows, because then either the rows are RGB
    // or the codes cover every pixel.
    paper_ = static_cast<std::uint8_t>(layout.paletteEntries < 256 ? layout.paletteEntries
                                                                   : white - palette.begin());
    const bool rgb = layout.paletteEntries == 256 && white == palette.end() && rows_.skipsPixels();
    info_ = rasterInfo(layout, palette, rgb ? RowFormat::Rgb24 : RowFormat::Indexed8);
    // RGB needs three bytes a pixel instead of one, and whether it is needed is known only after
    // the codes were indexed, so the limit is tested here.
    if (rowBytes(info_) > kMaxRowBytes)
      throw ImageError(ImageFault::TooLarge, -1, std::to_string(layout.width) + " pixels a row");
    if (rgb) {
      indices_.resize(static_cast<std::size_t>(layout.width));
      covered_.resize(static_cast<std::size_t>(layout.width));
    }
  }

  void readRow(std::uint8_t* out) override {
    const std::int32_t y = next_;
    if (y >= layout_.height) throw std::logic_error("BMP row past the last");
    if (!rows_.complete()) throw ImageError(ImageFault::Truncated, 0);
    ++next_;
    const std::int32_t s = layout_.height - 1 - y;
    const std::size_t w = static_cast<std::size_t>(layout_.width);
    // Empty indices_ marks the indexed form: the row is filled with paper, and decode overwrites
    // the pixels the codes give.
    if (indices_.empty()) {
      std::memset(out, paper_, w);
      rows_.decode(s, out, nullptr);
      return;
    }
    // decode only ever sets marks, so those of the previous row must go. indices_ can keep old
    // values, as they are read only where covered_ is set.
    std::fill(covered_.begin(), covered_.end(), std::uint8_t{0});
    rows_.decode(s, indices_.data(), covered_.data());
    for (std::size_t x = 0; x < w; ++x, out += 3) {
      const Rgb c = covered_[x] ? info_.palette[indices_[x]] : Rgb{};
      out[0] = c.r;
      out[1] = c.g;
      out[2] = c.b;
    }
  }

 private:
  std::unique_ptr<BmpFile> file_;
  BmpLayout layout_;
  BmpRleRows rows_;
  std::uint8_t paper_ = 0;
  std::vector<std::uint8_t> indices_;  // RGB rows only
  std::vector<std::uint8_t> covered_;
  std::int32_t next_ = 0;
};

std::unique_ptr<RowSource> open(const std::string& path) {
  auto file = std::make_unique<BmpFile>(path);
  std::array<std::uint8_t, kBmpHeadBytes> head{};
  const std::size_t headBytes = file->readAt(0, head.data(), head.size());
  const BmpLayout layout = parseBmpHeader({head.data(), headBytes}, file->size());

  // Room for the largest palette, 256 entries of 4 bytes. After a short read only the bytes
  // obtained are passed on, and the remaining entries stay white.
  std::array<std::uint8_t, 256 * 4> entries{};
  const std::size_t paletteBytes =
      file->readAt(layout.paletteOffset, entries.data(),
                   static_cast<std::size_t>(layout.paletteEntries * layout.paletteEntryBytes));
  const std::array<Rgb, 256> palette = bmpPalette({entries.data(), paletteBytes}, layout.paletteEntryBytes);

  if (layout.coding == BmpCoding::Plain)
    return std::make_unique<PlainBmpSource>(std::move(file), layout, palette);
  return std::make_unique<RleBmpSource>(std::move(file), layout, palette);
}

}  // namespace

// Running out of memory while opening, for instance as the RLE row records grow, reaches the
// caller as an ImageError like the other faults.
std::unique_ptr<RowSource> openBmpRows(const std::string& path) {
  try {
    return open(path);
  } catch (const std::bad_alloc&) {
    throw ImageError(ImageFault::OutOfMemory);
  }
}

}  // namespace rl
