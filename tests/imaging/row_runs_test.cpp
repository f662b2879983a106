/*
 * Checks findRowRuns against findRowRunsPerPixel, which must give the same runs for every row.
 * imagesOfWidth draws the textures in bilevel, gray, indexed and 32-bit formats, and compactImage
 * brings them into the stored form both scans read. A second test compares findRowRuns with runs
 * written out by hand, so that agreement between the two scans is not the only evidence.
 */
#include <gtest/gtest.h>

#include <random>

#include "imaging/compact_pixels.h"
#include "imaging/row_runs.h"

namespace rl {
namespace {

// Rows of varied texture: random at several densities, solid, empty, single
// pixels at both edges, and long runs crossing word boundaries.
enum class Texture { Sparse, Dense, Half, Solid, Empty, Edges, Long };
constexpr Texture kTextures[] = {Texture::Sparse, Texture::Dense, Texture::Half, Texture::Solid,
                                 Texture::Empty, Texture::Edges, Texture::Long};

// Only the first three textures draw from rng. Long alternates 70 columns of ink and 70 of paper:
// at width 200 its runs are 0 to 69 and 140 to 199. At width 1 the two edges are the same pixel.
bool inkAt(Texture t, int x, int width, std::mt19937& rng) {
  switch (t) {
    case Texture::Sparse: return rng() % 23 == 0;
    case Texture::Dense: return rng() % 23 != 0;
    case Texture::Half: return rng() % 2 == 0;
    case Texture::Solid: return true;
    case Texture::Empty: return false;
    case Texture::Edges: return x == 0 || x == width - 1;
    case Texture::Long: return (x / 70) % 2 == 0;
  }
  return false;
}

// An image of `width` columns, one row per texture, in the given format,
// ink drawn with `ink(rng)` and paper with `paper(rng)` (values of the format).
template <typename Put>
QImage textured(int width, QImage::Format format, std::mt19937& rng, Put put) {
  QImage image(width, static_cast<int>(std::size(kTextures)), format);
  image.fill(0);
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < width; ++x) put(image, x, y, inkAt(kTextures[y], x, width, rng));
  return image;
}

std::vector<QImage> imagesOfWidth(int width) {
  // Seeded by the width, so a failing width gives the same images on the next run.
  std::mt19937 rng(static_cast<unsigned>(width));
  std::vector<QImage> images;
  const QList<QRgb> whiteFirst = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
  const QList<QRgb> blackFirst = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
  for (const auto format : {QImage::Format_Mono, QImage::Format_MonoLSB})
    for (const auto& table : {whiteFirst, blackFirst}) {
      QImage image = textured(width, format, rng, [&](QImage& im, int x, int y, bool ink) {
        // The value set is a table index, not a colour: ink is 1 when white comes first and 0 when
        // black does.
        im.setPixel(x, y, table[0] == qRgb(0, 0, 0) ? !ink : ink);
      });
      image.setColorTable(table);
      // Padding bits past the last pixel set to the ink value must not show.
      const int padFrom = width;
      for (int y = 0; y < image.height(); ++y)
        for (int x = padFrom; x < image.bytesPerLine() * 8; ++x) {
          uchar* row = image.scanLine(y);
          // Mono counts from the high bit and MonoLSB from the low one: x = 9 is in byte 1, at bit
          // 6 or bit 1.
          const int bit = format == QImage::Format_Mono ? 7 - (x & 7) : (x & 7);
          if (table[1] == qRgb(0, 0, 0)) row[x >> 3] |= static_cast<uchar>(1 << bit);
          else row[x >> 3] &= static_cast<uchar>(~(1 << bit));
        }
      images.push_back(image);
    }
  QImage gray = textured(width, QImage::Format_Grayscale8, rng, [&](QImage& im, int x, int y, bool ink) {
    // Ink stops at 254, and about half of it is exactly 254, the value closest to paper.
    im.scanLine(y)[x] = ink ? static_cast<uchar>(rng() % 2 ? 254 : rng() % 255) : 255;
  });
  images.push_back(gray);
  // Palettes with white at 0 only, at 7 and 255, and nowhere.
  const std::vector<std::vector<int>> whiteIndices = {{0}, {7, 255}, {}};
  for (const auto& whites : whiteIndices) {
    QList<QRgb> table;
    for (int i = 0; i < 256; ++i) table << qRgb(i % 3 ? 255 : 0, 255, i % 2 ? 254 : 255);
    for (int i : whites) table[i] = qRgb(255, 255, 255);
    // Leaves white only at the listed indices. The formula above also makes index 2 white, for
    // example, and this turns it into (255, 254, 255).
    for (int i = 0; i < 256; ++i)
      if (table[i] == qRgb(255, 255, 255) && std::find(whites.begin(), whites.end(), i) == whites.end())
        table[i] = qRgb(255, 254, 255);
    QImage indexed = textured(width, QImage::Format_Indexed8, rng, [&](QImage& im, int x, int y, bool ink) {
      int v = static_cast<int>(rng() % 256);
      // With no white in the palette there is no paper to draw, so every pixel becomes ink. The
      // redraw loop ends because at most two of the 256 entries are white.
      if (!ink && !whites.empty()) v = whites[rng() % whites.size()];
      else
        while (table[v] == qRgb(255, 255, 255)) v = static_cast<int>(rng() % 256);
      im.scanLine(y)[x] = static_cast<uchar>(v);
    });
    indexed.setColorTable(table);
    images.push_back(indexed);
  }
  const QRgb nearWhite[] = {qRgb(254, 255, 255), qRgb(255, 254, 255), qRgb(255, 255, 254), qRgb(0, 0, 0)};
  images.push_back(textured(width, QImage::Format_RGB32, rng, [&](QImage& im, int x, int y, bool ink) {
    im.setPixel(x, y, ink ? nearWhite[rng() % 4] : qRgb(255, 255, 255));
  }));
  // Alpha: transparent ink is paper; faint ink composites to white too.
  images.push_back(textured(width, QImage::Format_ARGB32, rng, [&](QImage& im, int x, int y, bool ink) {
    // Ink gets alpha 2 to 255 and paper 0 or 1. The ink flag is not checked later; the two scans
    // only have to agree.
    im.setPixel(x, y, ink ? qRgba(0, 0, 0, 2 + static_cast<int>(rng() % 254)) : qRgba(0, 0, 0, rng() % 2));
  }));
  return images;
}

TEST(RowRuns, WordScanMatchesPixelScan) {
  // Widths fall on and beside multiples of 8 and 64, where a run can end at or just past a
  // boundary.
  for (int width : {1, 2, 7, 8, 9, 31, 63, 64, 65, 127, 128, 129, 191, 200, 1000}) {
    for (const QImage& source : imagesOfWidth(width)) {
      const auto image = compactImage(source);
      ASSERT_TRUE(image);
      std::vector<PixelRun> fast;
      std::vector<PixelRun> slow;
      for (int y = 0; y < image->height(); ++y) {
        fast.assign(3, PixelRun{-9, -9});  // stale content must go
        findRowRuns(*image, y, fast);
        findRowRunsPerPixel(*image, y, slow);
        ASSERT_EQ(fast, slow) << "width " << width << " format " << source.format() << " row " << y;
      }
    }
  }
}

TEST(RowRuns, KnownRowsAndWholeColourTables) {
  QImage image(10, 3, QImage::Format_Mono);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  image.fill(0);
  for (int x : {0, 1, 2, 9}) image.setPixel(x, 0, 1);
  const auto stored = compactImage(image);
  std::vector<PixelRun> runs;
  findRowRuns(*stored, 0, runs);
  EXPECT_EQ(runs, (std::vector<PixelRun>{{0, 2}, {9, 9}}));
  // Row 1 is all paper, so the two runs left from row 0 must be cleared.
  findRowRuns(*stored, 1, runs);
  EXPECT_TRUE(runs.empty());

  // A bilevel image whose two colours are both ink is one run per row.
  image.setColorTable({qRgb(0, 0, 0), qRgb(255, 0, 0)});
  // Row 2 holds only index 0, which was white in the first table and is black in this one.
  findRowRuns(*compactImage(image), 2, runs);
  EXPECT_EQ(runs, (std::vector<PixelRun>{{0, 9}}));
}

}  // namespace
}  // namespace rl
