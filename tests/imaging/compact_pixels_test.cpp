/*
 * Turns Qt images of many pixel formats into the stored form and checks layout, depth and the
 * colours read back. The first test pins the channel arithmetic beneath this: blending with white
 * and narrowing 16 bits to 8. The second passes zero-filled images through compactImage to see
 * which layout each format gets. The third paints chosen pixels, stores them and reads them back
 * with pixelAt, where transparency has already been blended into white and no alpha is left.
 */
#include "imaging/compact_pixels.h"

#include <gtest/gtest.h>

#include "tests/imaging/qt_reference.h"

namespace rl {
namespace {

TEST(CompactPixels, ChannelArithmetic) {
  EXPECT_EQ(overWhite8(0, 0), 255);    // fully transparent is white
  EXPECT_EQ(overWhite8(17, 255), 17);  // opaque keeps its value
  EXPECT_EQ(overWhite8(0, 128), 127);  // 127.5 cannot occur exactly: 32385 / 255 = 127.0
  EXPECT_EQ(overWhite8(0, 1), 254);
  // 254 · 1 + 255 · 254 = 65024, and 65024 / 255 = 254.996, so the blend has to round to nearest;
  // truncation would give 254.
  EXPECT_EQ(overWhite8(254, 1), 255);  // faint ink over white is white
  EXPECT_EQ(overWhite8(255, 77), 255);
  EXPECT_EQ(premultipliedOverWhite8(0, 0), 255);
  // A premultiplied value already carries its alpha, so just the white share is added: 64 + (255 -
  // 128) = 191.
  EXPECT_EQ(premultipliedOverWhite8(64, 128), 191);
  // The pairs sit on both sides of multiples of 257, since the reduction divides by 257 and rounds
  // down: 254 · 257 = 65278 gives 254 and 65277 gives 253. Taking the high byte would turn 65534
  // into 255 and 256 into 1.
  const std::pair<std::uint32_t, std::uint8_t> wide[] = {
      {65535, 255}, {65534, 254}, {65280, 254}, {65278, 254}, {65277, 253}, {257, 1}, {256, 0}, {0, 0}};
  for (const auto& [v, expected] : wide) EXPECT_EQ(reduce16(v), expected) << v;
  EXPECT_EQ(overWhite16(0, 0), 255);
  EXPECT_EQ(overWhite16(65534, 65535), 254);
  EXPECT_EQ(premultipliedOverWhite16(0, 0), 255);
  // White's share is 65535 - 1 = 65534, which reduces to 254 and not to 255.
  EXPECT_EQ(premultipliedOverWhite16(0, 1), 254);
}

TEST(CompactPixels, KeepsEachFormatCompact) {
  struct Case {
    QImage::Format in;
    PixelLayout layout;
    int bits;
  } cases[] = {
      {QImage::Format_Mono, PixelLayout::BilevelMsb, 1},
      {QImage::Format_MonoLSB, PixelLayout::BilevelLsb, 1},
      {QImage::Format_Indexed8, PixelLayout::Byte, 8},
      {QImage::Format_Grayscale8, PixelLayout::Byte, 8},
      {QImage::Format_Grayscale16, PixelLayout::Byte, 8},
      {QImage::Format_RGB32, PixelLayout::Rgb24, 24},
      {QImage::Format_ARGB32, PixelLayout::Rgb24, 24},
      {QImage::Format_ARGB32_Premultiplied, PixelLayout::Rgb24, 24},
      {QImage::Format_RGBA64, PixelLayout::Rgb24, 24},
      {QImage::Format_RGB16, PixelLayout::Rgb24, 24},
  };
  for (const Case& c : cases) {
    // A width of 13 is no multiple of 8, so bilevel rows end inside a byte.
    QImage image(13, 5, c.in);
    if (c.in == QImage::Format_Mono || c.in == QImage::Format_MonoLSB)
      image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    if (c.in == QImage::Format_Indexed8) image.setColorTable({qRgb(1, 2, 3)});
    image.fill(0);
    // Taken before the conversion, so that the pointer comparison below can tell shared pixels
    // from a copy.
    const uchar* bits = image.constBits();
    const auto stored = compactImage(image);
    ASSERT_TRUE(stored) << c.in;
    EXPECT_EQ(stored->layout, c.layout) << c.in;
    EXPECT_EQ(stored->bitsPerPixel(), c.bits) << c.in;
    EXPECT_EQ(stored->width(), 13);
    EXPECT_EQ(stored->height(), 5);
    if (c.bits == 1) {
      EXPECT_EQ(stored->pixels.constBits(), bits) << "bilevel pixels are not copied";
    }
  }
}

TEST(CompactPixels, ColourOfEveryKind) {
  QImage mono(2, 1, QImage::Format_Mono);
  mono.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});  // min-is-black: set bits are white
  mono.setPixel(0, 0, 1);
  mono.setPixel(1, 0, 0);
  QImage indexed(3, 1, QImage::Format_Indexed8);
  // Index 0 is black with no alpha and must come out white; index 2 is half-transparent black, 255
  // · 127 / 255 = 127.
  indexed.setColorTable({qRgba(0, 0, 0, 0), qRgb(255, 255, 254), qRgba(0, 0, 0, 128)});
  for (int x = 0; x < 3; ++x) indexed.setPixel(x, 0, static_cast<uint>(x));
  QImage gray16(2, 1, QImage::Format_Grayscale16);
  reinterpret_cast<quint16*>(gray16.scanLine(0))[0] = 65535;
  reinterpret_cast<quint16*>(gray16.scanLine(0))[1] = 65534;
  QImage argb(2, 1, QImage::Format_ARGB32);
  argb.setPixel(0, 0, qRgba(10, 20, 30, 0));
  // At alpha 128 a channel of 100 becomes (100 · 128 + 255 · 127) / 255 = 177.2, stored as 177.
  argb.setPixel(1, 0, qRgba(0, 100, 255, 128));
  QImage premultiplied(1, 1, QImage::Format_ARGB32_Premultiplied);
  premultiplied.setPixel(0, 0, qRgba(64, 0, 128, 128));
  QImage wide(2, 1, QImage::Format_RGBA64);
  reinterpret_cast<QRgba64*>(wide.scanLine(0))[0] = QRgba64::fromRgba64(65534, 65535, 0, 65535);
  reinterpret_cast<QRgba64*>(wide.scanLine(0))[1] = QRgba64::fromRgba64(0, 0, 0, 0);

  struct Case {
    const char* name;
    QImage image;
    std::vector<Rgb> expected;
  } cases[] = {
      {"mono", mono, {{255, 255, 255}, {0, 0, 0}}},
      {"indexed", indexed, {{255, 255, 255}, {255, 255, 254}, {127, 127, 127}}},
      {"gray16", gray16, {{255, 255, 255}, {254, 254, 254}}},
      {"argb", argb, {{255, 255, 255}, {127, 177, 255}}},
      {"premultiplied", premultiplied, {{191, 127, 255}}},
      {"rgba64", wide, {{254, 255, 0}, {255, 255, 255}}},
  };
  for (const Case& c : cases) {
    const auto stored = compactImage(c.image);
    ASSERT_TRUE(stored) << c.name;
    for (int x = 0; x < static_cast<int>(c.expected.size()); ++x) {
      const Rgb got = pixelAt(*stored, x, 0);
      EXPECT_EQ(got, c.expected[x]) << c.name << " x " << x << ": " << int(got.r) << "," << int(got.g) << ","
                                    << int(got.b);
    }
  }
}

}  // namespace
}  // namespace rl
