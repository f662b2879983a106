#pragma once
// A GIF writer for tests: a logical screen with or without a global colour
// table, frames at any offset with local tables, transparency and
// interlace. The pixel data is either literal codes, one code a pixel with
// clear codes keeping the code width fixed, so that a pixel's byte in the
// data is known; or giflib's own LZW compression.
#include <QByteArray>
#include <cstdint>
#include <vector>

namespace rl::test {

struct GifFramePlan {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool interlaced = false;
  std::vector<std::uint8_t> localTable;  // r, g, b of 2^n entries; empty: none
  int transparent = -1;                  // >= 0: a graphic control extension names it
  std::vector<std::uint8_t> indices;     // width · height, row by row (the writer interlaces)
  int codedPixels = -1;                  // literal codes only: the end code after this many pixels
};

struct GifPlan {
  int screenWidth = 0;
  int screenHeight = 0;
  int background = 0;
  std::vector<std::uint8_t> globalTable;  // r, g, b of 2^n entries; empty: none
  std::vector<GifFramePlan> frames;
  int minCodeSize = 8;
};

enum class GifCoding { Literal, Lzw };

QByteArray encodeGif(const GifPlan& plan, GifCoding coding = GifCoding::Literal);

// Bytes of literal data that hold the codes of the first `pixels` pixels.
int literalBytes(int pixels, int minCodeSize);
// Offset of the first frame's minimum code size byte; its sub-blocks follow.
qsizetype gifDataOffset(const QByteArray& gif);
// The first frame's pixel data (the sub-blocks' contents, joined).
QByteArray gifData(const QByteArray& gif);
// The file up to the first frame's data, then `data` in sub-blocks, the
// terminator and the trailer.
QByteArray withGifData(const QByteArray& gif, const QByteArray& data);
// The file cut `bytes` into the first frame's pixel data (within a sub-block).
QByteArray cutInGifData(const QByteArray& gif, int bytes);

}  // namespace rl::test
