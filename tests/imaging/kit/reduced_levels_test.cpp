#include "imaging/kit/reduced_levels.h"

#include <gtest/gtest.h>

#include <random>

#include "imaging/compact_pixels.h"
#include "tests/imaging/qt_reference.h"

namespace rl {
namespace {

TEST(ReducedLevels, BlockRule) {
  EXPECT_EQ(reduceBlock(255, 4 * 255, 4), 255);
  EXPECT_EQ(reduceBlock(0, 0, 4), 0);
  EXPECT_EQ(reduceBlock(0, 3 * 255, 4), 48);  // one black pixel of four: (0 + 191.25) / 4
  EXPECT_EQ(reduceBlock(0, 2 * 255, 4), 32);  // a 1-pixel line through the block
  EXPECT_EQ(reduceBlock(0, 255, 2), 32);      // the same at an odd edge, two pixels
  EXPECT_EQ(reduceBlock(100, 100, 1), 100);
}

// The bilevel fast path must give exactly what the generic path gives for
// the same picture stored as gray bytes, at every level and odd size.
TEST(ReducedLevels, BilevelFastPathEqualsGenericPath) {
  std::mt19937 rng(7);
  for (const QSize size : {QSize(1, 1), QSize(9, 3), QSize(64, 65), QSize(130, 71), QSize(517, 33)}) {
    for (const auto format : {QImage::Format_Mono, QImage::Format_MonoLSB}) {
      QImage mono(size, format);
      mono.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
      mono.fill(0);
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
          if ((y / 5) % 3 == 0 ? rng() % 2 : rng() % 37 == 0) mono.setPixel(x, y, 1);
      QImage gray(size, QImage::Format_Grayscale8);
      for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) gray.scanLine(y)[x] = mono.pixelIndex(x, y) ? 0 : 255;
      const auto a = compactImage(mono);
      const auto b = compactImage(gray);
      ReducedLevels la(*a);
      ReducedLevels lb(*b);
      ASSERT_EQ(la.topLevel(), lb.topLevel());
      for (int k = 1; k <= la.topLevel(); ++k) {
        const ReducedLevel* x = la.level(k);
        const ReducedLevel* y = lb.level(k);
        ASSERT_TRUE(x && y);
        ASSERT_EQ(x->width, (size.width() + (1 << k) - 1) >> k);
        ASSERT_EQ(x->height, (size.height() + (1 << k) - 1) >> k);
        for (int r = 0; r < x->height; ++r)
          ASSERT_TRUE(std::equal(x->row(r), x->row(r) + x->width, y->row(r)))
              << size.width() << "x" << size.height() << " level " << k << " row " << r;
      }
      if (la.topLevel() > 0) {
        ASSERT_TRUE(la.level(la.topLevel()));
        EXPECT_EQ(la.level(la.topLevel())->width, 1);
      }
    }
  }
}

// A one-pixel line stays visible six halvings down, where a plain mean
// would leave 1/64 of its darkness.
TEST(ReducedLevels, ThinLineSurvivesReduction) {
  QImage image(256, 256, QImage::Format_Mono);
  image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
  image.fill(0);
  for (int x = 0; x < 256; ++x) image.setPixel(x, 101, 1);
  const auto stored = compactImage(image);
  ReducedLevels levels(*stored);
  const ReducedLevel* level = levels.level(6);
  ASSERT_TRUE(level);
  EXPECT_LT(level->row(1)[0], 160);
  EXPECT_EQ(level->row(0)[0], 255);
}

TEST(ReducedLevels, ColourImagesKeepThreeChannels) {
  QImage image(3, 3, QImage::Format_RGB32);
  image.fill(qRgb(255, 0, 0));
  const auto stored = compactImage(image);
  ReducedLevels levels(*stored);
  ASSERT_EQ(levelChannels(*stored), 3);
  const ReducedLevel* level = levels.level(1);
  ASSERT_TRUE(level);
  EXPECT_EQ(level->width, 2);
  EXPECT_EQ(level->row(1)[3], 255);
  EXPECT_EQ(level->row(1)[4], 0);
  EXPECT_EQ(level->row(1)[5], 0);
}

}  // namespace
}  // namespace rl
