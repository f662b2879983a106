// Inputs found by fuzzing the imaging layer (fuzz/image_load_fuzz.cpp).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <cstdio>
#include <cstdlib>

#include "imaging/kit/imagekit.h"

namespace rl {
namespace {

// Peak resident memory of this process so far, in KiB.
long peakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A valid 5 x 2 PNG of a few hundred bytes.
QByteArray smallPng() {
  QImage image(5, 2, QImage::Format_RGB32);
  image.fill(Qt::white);
  image.setPixel(2, 1, qRgb(0, 0, 0));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "png"));
  EXPECT_EQ(png.right(8).left(4), QByteArray("IEND"));
  return png;
}

constexpr char kText[] = "date:create";
constexpr quint32 kTextBytes = sizeof kText - 1;

// png with a text chunk of kTextBytes before IEND whose length field says
// claimedBytes (its CRC is left zero: the checks here come before it).
QByteArray withTextChunk(QByteArray png, quint32 claimedBytes) {
  QByteArray chunk(8, '\0');
  qToBigEndian(claimedBytes, chunk.data());
  chunk.replace(4, 4, "tEXt");
  png.insert(png.size() - 12, chunk + kText + QByteArray(4, '\0'));
  return png;
}

// Loading such a file in a child process: the chunk that runs past the end
// makes the file damaged, and nothing near its claimed size is reserved on
// the way. The child's exit code tells which went wrong; its output gives
// the numbers.
int loadOversizedChunkPng(const QString& path) {
  IKLoadLibrary();
  const long before = peakKib();
  const IKHandle handle = IKFileLoad(path);
  std::uint8_t rgb[3];
  const bool read = IKGetPixel(handle, 2, 1, rgb);
  const long grownMib = (peakKib() - before) / 1024;
  std::fprintf(stderr, "handle %u, peak grew by %ld MiB\n", handle, grownMib);
  if (read) return 1;
  return grownMib < 256 ? 0 : 2;
}

TEST(ImagingFuzzRegressions, PngChunkClaimingMoreThanTheFileHoldsReservesNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("claims.png"));
  const QByteArray bytes = withTextChunk(smallPng(), 0x6000'0000);  // 1.5 GiB
  ASSERT_LT(bytes.size(), 1024);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
  file.close();
  EXPECT_EXIT(std::exit(loadOversizedChunkPng(path)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace rl
