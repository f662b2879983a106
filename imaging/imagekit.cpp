/*
 * Offers images to callers through integer handles. IKFileLoad puts a loaded image into one table
 * shared by the whole program; the other calls that take a handle look it up there each time, and
 * an unknown one gives a failure value or no effect. IKLoadLibrary sets Qt's allocation limit for
 * the loader, and IKUnloadLibrary drops the images and puts the old limit back, so handles must
 * not be used across it.
 */
#include "imaging/imagekit.h"

#include <memory>
#include <optional>

#include <QImageReader>

#include "imaging/handle_table.h"
#include "imaging/image_loader.h"
#include "imaging/image_renderer.h"
#include "imaging/measure.h"
#include "imaging/reduced_levels.h"
#include "imaging/row_runs.h"

namespace rl {

namespace {

HandleTable& images() {
  static HandleTable table;
  return table;
}

// Qt's allocation limit before IKLoadLibrary lifted it.
std::optional<int> savedAllocationLimit;

void setWhite(std::uint8_t rgb[3]) { rgb[0] = rgb[1] = rgb[2] = 255; }

}  // namespace

QStringList IKLoadLibrary() {
  // Saved only once: a second call without an unload between would otherwise store the limit set
  // below and lose the one to restore.
  if (!savedAllocationLimit) savedAllocationLimit = QImageReader::allocationLimit();
  // Qt takes the limit in megabytes, so 4 << 30 bytes becomes 4096.
  QImageReader::setAllocationLimit(static_cast<int>(kMaxDecodeBytes >> 20));
  const QList<QByteArray> supported = QImageReader::supportedImageFormats();
  QStringList missing;
  for (const char* format : {"bmp", "gif", "png", "tiff"})
    if (!supported.contains(format)) missing << QString::fromLatin1(format).toUpper();
  return missing;
}

void IKUnloadLibrary() {
  images().clear();
  if (savedAllocationLimit) QImageReader::setAllocationLimit(*savedAllocationLimit);
  // Emptying it lets the next IKLoadLibrary save the limit afresh, and makes a repeated unload
  // leave the limit alone.
  savedAllocationLimit.reset();
}

// A failed load yields null, which the table answers with handle 0.
IKHandle IKFileLoad(const QString& fileName) { return images().add(loadImageFile(fileName)); }

void IKFreeMemory(IKHandle handle) { images().remove(handle); }

// On an unknown handle both outputs keep the values the caller gave them.
bool IKGetDpi(IKHandle handle, std::int32_t& horizontal, std::int32_t& vertical) {
  const StoredImage* image = images().find(handle);
  if (!image) return false;
  horizontal = image->dpiX;
  vertical = image->dpiY;
  return true;
}

bool IKGetImageType(IKHandle handle, IKImageInfo& info) {
  const StoredImage* image = images().find(handle);
  if (!image) return false;
  info = makeImageInfo(image->width(), image->height(), image->bitsPerPixel(), image->dpiX, image->dpiY);
  return true;
}

bool IKGetPixel(IKHandle handle, std::int32_t x, std::int32_t y, std::uint8_t rgb[3]) {
  const StoredImage* image = images().find(handle);
  // Valid coordinates end at width - 1 and height - 1. Outside them rgb is still set, to white, so
  // it holds a defined colour even if the result is ignored.
  if (!image || x < 0 || y < 0 || x >= image->width() || y >= image->height()) {
    setWhite(rgb);
    return false;
  }
  const Rgb c = pixelAt(*image, x, y);
  rgb[0] = c.r;
  rgb[1] = c.g;
  rgb[2] = c.b;
  return true;
}

void IKGetRowRuns(IKHandle handle, std::int32_t y, std::vector<PixelRun>& runs) {
  // Cleared before the checks, so a bad handle or row leaves no runs from an earlier call.
  runs.clear();
  const StoredImage* image = images().find(handle);
  if (!image || y < 0 || y >= image->height()) return;
  findRowRuns(*image, y, runs);
}

bool IKImageOut(QPainter& painter, IKHandle handle, const IKRect& rect) {
  StoredImage* image = images().find(handle);
  return image && renderImage(painter, *image, rect);
}

void IKPrepareDisplay(IKHandle handle) {
  StoredImage* image = images().find(handle);
  if (!image) return;
  // The levels stay with the image, so a repeated call does not construct them again.
  if (!image->reduced) image->reduced = std::make_unique<ReducedLevels>(*image);
  for (int k = 1; k <= image->reduced->topLevel(); ++k) image->reduced->level(k);
}

ImageSize MeasureImage(IKHandle handle) {
  std::int32_t dpiX = 0;
  std::int32_t dpiY = 0;
  IKImageInfo info;
  // Both calls fail only for an unknown handle, which is what -1 by -1 reports.
  if (!IKGetDpi(handle, dpiX, dpiY) || !IKGetImageType(handle, info)) return {-1, -1};
  return measureFromRecord(dpiX, dpiY, info);
}

}  // namespace rl
