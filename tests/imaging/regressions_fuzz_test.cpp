// Inputs found by fuzzing the imaging layer (fuzz/image_load_fuzz.cpp).
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include "imaging/file_completeness.h"
#include "imaging/imagekit.h"

namespace rl {
namespace {

// Peak resident memory of this process so far, in KiB.
long PeakKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A valid 5 x 2 PNG of a few hundred bytes.
QByteArray SmallPng() {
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
QByteArray WithTextChunk(QByteArray png, quint32 claimedBytes) {
  QByteArray chunk(8, '\0');
  qToBigEndian(claimedBytes, chunk.data());
  chunk.replace(4, 4, "tEXt");
  png.insert(png.size() - 12, chunk + kText + QByteArray(4, '\0'));
  return png;
}

std::span<const std::uint8_t> Bytes(const QByteArray& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())};
}

TEST(ImagingFuzzRegressions, PngIsCompleteOnlyWhenEveryChunkUpToIendLiesInTheFile) {
  const QByteArray png = SmallPng();
  // From the text chunk's data to the end of the file: text, CRC, IEND chunk.
  const quint32 toEnd = kTextBytes + 4 + 12;
  struct Case {
    const char* what;
    QByteArray file;
    bool complete;
  };
  const Case cases[] = {
      {"valid", png, true},
      {"bytes after IEND", png + "trailing", true},
      {"text chunk of its own length", WithTextChunk(png, kTextBytes), true},
      {"IEND cut off", png.first(png.size() - 6), false},
      {"no IEND", png.first(png.size() - 12), false},
      {"signature only", png.first(8), false},
      {"text chunk claiming one byte past the end", WithTextChunk(png, toEnd - 4 + 1), false},
      {"text chunk claiming 1.5 GiB", WithTextChunk(png, 0x6000'0000), false},
  };
  for (const Case& c : cases) EXPECT_EQ(pngIsComplete(Bytes(c.file)), c.complete) << c.what;
}

// Loading such a file in a child process: it must be refused, and the load
// must not raise the peak memory by anything near the claimed size. The
// child's exit code tells which went wrong; its output gives the numbers.
int LoadOversizedChunkPng(const QString& path) {
  IKLoadLibrary();
  const long before = PeakKib();
  const IKHandle handle = IKFileLoad(path);
  const long grownMib = (PeakKib() - before) / 1024;
  std::fprintf(stderr, "handle %u, peak grew by %ld MiB\n", handle, grownMib);
  if (handle != 0) return 1;
  return grownMib < 256 ? 0 : 2;
}

TEST(ImagingFuzzRegressions, PngChunkClaimingMoreThanTheFileHoldsIsRefusedWithoutReservingIt) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("claims.png"));
  const QByteArray bytes = WithTextChunk(SmallPng(), 0x6000'0000);  // 1.5 GiB
  ASSERT_LT(bytes.size(), 1024);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  ASSERT_EQ(file.write(bytes), bytes.size());
  file.close();
  EXPECT_EXIT(std::exit(LoadOversizedChunkPng(path)), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace rl
