#include "imaging/image_loader.h"

#include <sys/stat.h>

#include <QFile>
#include <QImageReader>

#include "imaging/compact_pixels.h"
#include "imaging/file_completeness.h"

namespace rl {

namespace {

// Only regular files with content are handed to Qt: opening a FIFO would
// block, and devices and directories are no images.
bool isReadableRegularFile(const QString& fileName) {
  struct stat st {};
  const QByteArray path = QFile::encodeName(fileName);
  return !path.isEmpty() && ::stat(path.constData(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

// Bytes the decoder would allocate for the claimed size, or -1 when the
// reader cannot tell before decoding.
std::int64_t claimedDecodeBytes(const QImageReader& reader) {
  const QSize size = reader.size();
  if (!size.isValid()) return -1;
  const QImage::Format format = reader.imageFormat();
  const std::int64_t bits =
      format == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(format).bitsPerPixel();
  const std::int64_t bytesPerLine = (size.width() * bits + 31) / 32 * 4;
  return bytesPerLine * size.height();
}

// Whether the first image of a BMP or GIF is all there, and whether no PNG
// chunk runs past the end of the file; the TIFF reader reports a cut-off file
// itself.
bool isCompleteFile(const QString& fileName, const QByteArray& format) {
  if (format != "bmp" && format != "gif" && format != "png") return true;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const uchar* bytes = file.map(0, file.size());
  if (!bytes) return false;
  const std::span<const std::uint8_t> content(bytes, static_cast<std::size_t>(file.size()));
  if (format == "png") return pngIsComplete(content);
  return format == "bmp" ? bmpIsComplete(content) : gifIsComplete(content);
}

}  // namespace

std::unique_ptr<StoredImage> loadImageFile(const QString& fileName) {
  if (!isReadableRegularFile(fileName)) return nullptr;
  QImageReader reader(fileName);
  reader.setDecideFormatFromContent(true);
  if (!reader.canRead()) return nullptr;
  if (claimedDecodeBytes(reader) > kMaxDecodeBytes) return nullptr;
  if (!isCompleteFile(fileName, reader.format())) return nullptr;
  QImage decoded;
  if (!reader.read(&decoded)) return nullptr;
  return compactImage(std::move(decoded));
}

}  // namespace rl
