#pragma once
// The imaging layer: loads, measures, samples and draws images by 32-bit
// handles (0 = none). Decoding is done by Qt's image readers; images are kept
// compact (bilevel at 1 bit per pixel, gray and palette at 8, colour at 24).
// The rest of the program sees images only through these functions.
#include <cstdint>
#include <vector>

#include <QString>
#include <QStringList>

class QPainter;

namespace rl {

using IKHandle = std::uint32_t;

// Prepares the decoders (lifts Qt's allocation limit, registers nothing global
// that outlives IKUnloadLibrary). Returns the names of the formats among BMP,
// GIF, PNG and TIFF that cannot be read on this machine (empty when all can).
QStringList IKLoadLibrary();
// Frees every image still held.
void IKUnloadLibrary();

// Loads the file; 0 when it is missing, unreadable, no image, not a regular
// file, or would take more than 4 GiB of pixels.
IKHandle IKFileLoad(const QString& fileName);
void IKFreeMemory(IKHandle handle);

// Resolutions the image reports. Returns false for an unknown handle.
bool IKGetDpi(IKHandle handle, std::int32_t& horizontal, std::int32_t& vertical);

// The image-information record. Only r6, r10, r14, r18 are relied upon, by
// MeasureImage: width = r14 / r6 * horizontal dpi, height = r18 / r10 * vertical dpi.
struct IKImageInfo {
  std::int32_t r6 = 0;
  std::int32_t r10 = 0;
  std::int32_t r14 = 0;
  std::int32_t r18 = 0;
  std::int32_t bitsPerPixel = 0;
};
bool IKGetImageType(IKHandle handle, IKImageInfo& info);

// Colour of pixel (x, y), (0, 0) top-left, after compositing any alpha over
// white. White is 255, 255, 255. Returns false (and white) outside the image
// or for an unknown handle.
bool IKGetPixel(IKHandle handle, std::int32_t x, std::int32_t y, std::uint8_t rgb[3]);

// A run of non-white pixels of one row, columns first..last inclusive.
struct PixelRun {
  std::int32_t first;
  std::int32_t last;
};
// Replaces runs with the runs of non-white pixels of row y, left to right:
// exactly what IKGetPixel read column by column would give.
void IKGetRowRuns(IKHandle handle, std::int32_t y, std::vector<PixelRun>& runs);

// Destination rectangle, edges as integers (right and bottom exclusive).
struct IKRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};
// Draws the whole image into rect at one scale for both axes, the larger of
// width / rect width and height / rect height (image pixels per device pixel),
// centred on the axis it does not fill, clipped by the painter.
bool IKImageOut(QPainter& painter, IKHandle handle, const IKRect& rect);

// Pixel size of a loaded image from its resolutions and information record,
// rounded half to even. {-1, -1} for an unknown handle or unusable record.
struct ImageSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};
ImageSize MeasureImage(IKHandle handle);

}  // namespace rl
