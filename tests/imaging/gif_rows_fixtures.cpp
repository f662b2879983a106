/*
 * Turns a GifPlan into GIF bytes in one of two codings, and locates or replaces the pixel data
 * inside the result. The literal path writes every block by hand, so the position of a pixel's
 * code can be computed; the other path hands the same plan to giflib. Both take rows in file order
 * from storedRows, which does the interlacing. The functions that cut or splice find their place
 * through gifDataOffset and expect a well-formed file with at least one frame.
 */
#include "tests/imaging/gif_rows_fixtures.h"

#include <gif_lib.h>

#include <stdexcept>

namespace rl::test {

namespace {

void put16(QByteArray& out, int v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}

// The smallest n with 3 · 2^n bytes or more, but at least 1: a table of 12 bytes gives 2, one of
// 768 gives 8. Tables are written unpadded, so their size must match a power of two exactly.
int tableBits(const std::vector<std::uint8_t>& table) {
  int bits = 1;
  while ((3 << bits) < static_cast<int>(table.size())) ++bits;
  return bits;
}

void putTable(QByteArray& out, const std::vector<std::uint8_t>& table) {
  out.append(reinterpret_cast<const char*>(table.data()), static_cast<qsizetype>(table.size()));
}

// The frame's rows in the order the file stores them.
std::vector<int> storedRows(const GifFramePlan& frame) {
  std::vector<int> rows;
  if (!frame.interlaced) {
    for (int y = 0; y < frame.height; ++y) rows.push_back(y);
    return rows;
  }
  // The four interlace passes. A frame of 11 rows is stored as 0, 8, then 4, then 2, 6, 10, then
  // 1, 3, 5, 7, 9; one of 3 rows as 0, 2, 1, with nothing in the second pass.
  const int start[] = {0, 4, 2, 1};
  const int step[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass)
    for (int y = start[pass]; y < frame.height; y += step[pass]) rows.push_back(y);
  return rows;
}

std::vector<std::uint8_t> storedPixels(const GifFramePlan& frame) {
  std::vector<std::uint8_t> pixels;
  for (const int y : storedRows(frame))
    pixels.insert(pixels.end(), frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * frame.width,
                  frame.indices.begin() + static_cast<std::ptrdiff_t>(y + 1) * frame.width);
  return pixels;
}

// Shared by the encoder and literalBytes, which must agree on where clear codes fall. The run is
// short enough to keep codes at minCodeSize + 1 bits: 253 literals for size 8, one for size 2.
// Smaller sizes do not work, as the result would not be positive.
int literalsPerClear(int minCodeSize) { return (1 << minCodeSize) - 3; }

// Writes the first coded pixels and then the end code, so coded may be less than the pixel count
// but not more.
QByteArray literalCodes(const std::vector<std::uint8_t>& pixels, std::size_t coded, int minCodeSize) {
  const unsigned clear = 1u << minCodeSize;
  const int width = minCodeSize + 1;
  QByteArray bytes;
  std::uint32_t acc = 0;
  int bits = 0;
  const auto put = [&](unsigned code) {
    acc |= code << bits;
    for (bits += width; bits >= 8; bits -= 8, acc >>= 8) bytes.append(static_cast<char>(acc & 0xFF));
  };
  for (std::size_t i = 0; i < coded; ++i) {
    if (i % static_cast<std::size_t>(literalsPerClear(minCodeSize)) == 0) put(clear);
    put(pixels[i]);
  }
  put(clear + 1);
  if (bits > 0) bytes.append(static_cast<char>(acc & 0xFF));
  return bytes;
}

// 600 bytes become blocks of 255, 255 and 90, then the zero terminator. Empty data gives the
// terminator alone.
QByteArray subBlocks(const QByteArray& data) {
  QByteArray out;
  for (qsizetype at = 0; at < data.size(); at += 255) {
    const QByteArray block = data.mid(at, 255);
    out.append(static_cast<char>(block.size()));
    out.append(block);
  }
  out.append('\0');
  return out;
}

QByteArray encodeLiteral(const GifPlan& plan) {
  QByteArray out("GIF89a");
  put16(out, plan.screenWidth);
  put16(out, plan.screenHeight);
  out.append(
      static_cast<char>(plan.globalTable.empty() ? 0 : 0x80 | 0x70 | (tableBits(plan.globalTable) - 1)));
  out.append(static_cast<char>(plan.background));
  out.append('\0');
  putTable(out, plan.globalTable);
  for (const GifFramePlan& frame : plan.frames) {
    if (frame.transparent >= 0) {
      // The explicit length is needed because the bytes contain zeros, at which a plain string
      // would stop.
      out.append("\x21\xF9\x04\x01\0\0", 6);
      out.append(static_cast<char>(frame.transparent));
      out.append('\0');
    }
    out.append('\x2C');
    for (const int v : {frame.left, frame.top, frame.width, frame.height}) put16(out, v);
    // One byte holds the local table's presence and size as well as the interlace bit, 0x40.
    out.append(static_cast<char>((frame.localTable.empty() ? 0 : 0x80 | (tableBits(frame.localTable) - 1)) |
                                 (frame.interlaced ? 0x40 : 0)));
    putTable(out, frame.localTable);
    out.append(static_cast<char>(plan.minCodeSize));
    const std::vector<std::uint8_t> pixels = storedPixels(frame);
    const std::size_t coded =
        frame.codedPixels < 0 ? pixels.size() : static_cast<std::size_t>(frame.codedPixels);
    out.append(subBlocks(literalCodes(pixels, coded, plan.minCodeSize)));
  }
  out.append('\x3B');
  return out;
}

// giflib's output callback. UserData is the QByteArray given to EGifOpen, which must outlive the
// encoder; the returned count tells giflib that everything was written.
int appendTo(GifFileType* gif, const GifByteType* bytes, int n) {
  static_cast<QByteArray*>(gif->UserData)->append(reinterpret_cast<const char*>(bytes), n);
  return n;
}

ColorMapObject* colourMap(const std::vector<std::uint8_t>& table) {
  if (table.empty()) return nullptr;
  // The cast works because GifColorType is three bytes, red, green and blue. giflib refuses a
  // count that is not a power of two, and the caller frees the map.
  return GifMakeMapObject(static_cast<int>(table.size() / 3),
                          reinterpret_cast<const GifColorType*>(table.data()));
}

QByteArray encodeLzw(const GifPlan& plan) {
  QByteArray out;
  int err = 0;
  GifFileType* gif = EGifOpen(&out, appendTo, &err);
  if (!gif) throw std::runtime_error("EGifOpen");
  // Has to come before the screen descriptor, because the version is part of the header written
  // with it.
  EGifSetGifVersion(gif, true);
  ColorMapObject* global = colourMap(plan.globalTable);
  bool ok = EGifPutScreenDesc(gif, plan.screenWidth, plan.screenHeight, 8, plan.background, global) == GIF_OK;
  // giflib keeps its own copy of the map, so this one can go at once.
  GifFreeMapObject(global);
  for (const GifFramePlan& frame : plan.frames) {
    if (frame.transparent >= 0) {
      const GifByteType control[4] = {1, 0, 0, static_cast<GifByteType>(frame.transparent)};
      ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
    }
    ColorMapObject* local = colourMap(frame.localTable);
    ok = ok && EGifPutImageDesc(gif, frame.left, frame.top, frame.width, frame.height, frame.interlaced,
                                local) == GIF_OK;
    GifFreeMapObject(local);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(frame.width));
    // giflib writes lines in the order it gets them, even with the interlace flag set, so the rows
    // are put in pass order here.
    for (const int y : storedRows(frame)) {
      std::copy_n(frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * frame.width, frame.width,
                  row.begin());
      ok = ok && EGifPutLine(gif, row.data(), frame.width) == GIF_OK;
    }
  }
  // The close comes first in the expression so that it also runs, and frees the encoder, after an
  // earlier failure.
  ok = EGifCloseFile(gif, &err) == GIF_OK && ok;
  if (!ok) throw std::runtime_error("giflib could not write the fixture");
  return out;
}

}  // namespace

// minCodeSize and codedPixels affect literal coding alone; giflib chooses its own code size and
// codes the whole frame.
QByteArray encodeGif(const GifPlan& plan, GifCoding coding) {
  return coding == GifCoding::Literal ? encodeLiteral(plan) : encodeLzw(plan);
}

int literalBytes(int pixels, int minCodeSize) {
  const int perClear = literalsPerClear(minCodeSize);
  // Adds one clear code for each started run: 20 pixels at size 8 take 21 codes of 9 bits, 189
  // bits or 24 bytes. The end code is not counted.
  const int codes = pixels + (pixels + perClear - 1) / perClear;
  return (codes * (minCodeSize + 1) + 7) / 8;
}

qsizetype gifDataOffset(const QByteArray& gif) {
  const auto byte = [&](qsizetype at) { return static_cast<std::uint8_t>(gif[at]); };
  const auto table = [&](std::uint8_t flags) { return (flags & 0x80) ? 3 << ((flags & 7) + 1) : 0; };
  // Signature and screen descriptor take 13 bytes, with the table flags at byte 10. With four
  // global colours, no extension and no local table, the descriptor is at 25 and the result is 35.
  qsizetype at = 13 + table(byte(10));
  while (at < gif.size()) {
    if (byte(at) == 0x2C) return at + 10 + table(byte(at + 9));
    at += 2;  // an extension: introducer and label, then sub-blocks
    while (byte(at) != 0) at += 1 + byte(at);
    ++at;
  }
  return -1;
}

QByteArray gifData(const QByteArray& gif) {
  QByteArray data;
  qsizetype at = gifDataOffset(gif) + 1;
  while (gif[at] != 0) {
    const int n = static_cast<std::uint8_t>(gif[at]);
    data.append(gif.mid(at + 1, n));
    at += 1 + n;
  }
  return data;
}

QByteArray withGifData(const QByteArray& gif, const QByteArray& data) {
  return gif.left(gifDataOffset(gif) + 1) + subBlocks(data) + QByteArray(1, '\x3B');
}

QByteArray cutInGifData(const QByteArray& gif, int bytes) {
  // Counts the length bytes too: 300 data bytes need two, so 302 bytes follow the code size. The
  // last length byte still promises its full block.
  return gif.left(gifDataOffset(gif) + 1 + bytes / 255 + 1 + bytes);
}

}  // namespace rl::test
