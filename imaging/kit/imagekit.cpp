#include "imaging/kit/imagekit.h"

#include <QFile>

#include "imaging/kit/handle_table.h"
#include "imaging/kit/image_renderer.h"
#include "imaging/kit/image_store.h"
#include "imaging/kit/measure.h"
#include "imaging/kit/reduced_levels.h"

namespace rl {

namespace {

HandleTable& images() {
  static HandleTable table;
  return table;
}

QString& loadError() {
  static QString text;
  return text;
}

void setWhite(std::uint8_t rgb[3]) { rgb[0] = rgb[1] = rgb[2] = 255; }

// The whole image, decoded on first need; null when it cannot be.
StoredImage* pixelsOf(IKHandle handle) {
  LoadedImage* image = images().find(handle);
  if (!image || image->undecodable) return nullptr;
  if (!image->pixels) {
    try {
      // If a conversion has already taken the source opened by the load, this opens the file again
      // by its path, so the file must still be there.
      std::unique_ptr<RowSource> rows = IKTakeRows(handle);
      image->pixels = storeRows(*rows);
    } catch (const ImageError&) {
      // Later repaints then return at once instead of reading the file again; IKTakeRows does not
      // look at this flag.
      image->undecodable = true;
      return nullptr;
    } catch (const std::bad_alloc&) {
      image->undecodable = true;
      return nullptr;
    }
  }
  return image->pixels.get();
}

}  // namespace

void IKLoadLibrary() { loadError().clear(); }

void IKUnloadLibrary() { images().clear(); }

IKHandle IKFileLoad(const QString& fileName) {
  auto image = std::make_unique<LoadedImage>();
  image->path = QFile::encodeName(fileName).toStdString();
  try {
    image->fresh = openRowSource(image->path);
  } catch (const ImageError& e) {
    loadError() = QString::fromStdString(e.userText());
    return 0;
  } catch (const std::bad_alloc&) {
    loadError() = QString::fromStdString(ImageError(ImageFault::OutOfMemory).userText());
    return 0;
  }
  image->info = image->fresh->info();
  loadError().clear();
  return images().add(std::move(image));
}

QString IKLoadError() { return loadError(); }

std::unique_ptr<RowSource> IKTakeRows(IKHandle handle) {
  LoadedImage* image = images().find(handle);
  if (!image) throw ImageError(ImageFault::CannotOpen);
  // Moving leaves fresh null, so the next caller opens the file anew and two readers never share
  // one source.
  if (image->fresh) return std::move(image->fresh);
  return openRowSource(image->path);
}

void IKFreeMemory(IKHandle handle) { images().remove(handle); }

bool IKGetDpi(IKHandle handle, std::int32_t& horizontal, std::int32_t& vertical) {
  const LoadedImage* image = images().find(handle);
  if (!image) return false;
  horizontal = dpiFromDotsPerMeter(image->info.dotsPerMeterX);
  vertical = dpiFromDotsPerMeter(image->info.dotsPerMeterY);
  return true;
}

bool IKHasResolution(IKHandle handle) {
  const LoadedImage* image = images().find(handle);
  // Both axes must be stated; a resolution on one axis alone does not count.
  return image && image->info.dotsPerMeterX > 0 && image->info.dotsPerMeterY > 0;
}

bool IKGetImageType(IKHandle handle, IKImageInfo& info) {
  const LoadedImage* image = images().find(handle);
  if (!image) return false;
  const RasterInfo& r = image->info;
  info = makeImageInfo(r.width, r.height, bitsPerPixel(r.format), dpiFromDotsPerMeter(r.dotsPerMeterX),
                       dpiFromDotsPerMeter(r.dotsPerMeterY));
  return true;
}

bool IKGetPixel(IKHandle handle, std::int32_t x, std::int32_t y, std::uint8_t rgb[3]) {
  const StoredImage* image = pixelsOf(handle);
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

bool IKImageOut(QPainter& painter, IKHandle handle, const IKRect& rect) {
  StoredImage* image = pixelsOf(handle);
  return image && renderImage(painter, *image, rect);
}

void IKPrepareDisplay(IKHandle handle) {
  StoredImage* image = pixelsOf(handle);
  if (!image) return;
  if (!image->reduced) image->reduced = std::make_unique<ReducedLevels>(*image);
  // Level 0 is the full image, so building starts at 1. A null result can be ignored because
  // drawing falls back to finer levels.
  for (int k = 1; k <= image->reduced->topLevel(); ++k) image->reduced->level(k);
}

ImageSize MeasureImage(IKHandle handle) {
  std::int32_t dpiX = 0;
  std::int32_t dpiY = 0;
  IKImageInfo info;
  if (!IKGetDpi(handle, dpiX, dpiY) || !IKGetImageType(handle, info)) return {-1, -1};
  return measureFromRecord(dpiX, dpiY, info);
}

}  // namespace rl
