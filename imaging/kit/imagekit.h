#pragma once
// The imaging layer: loads, measures, samples and draws images by 32-bit
// handles (0 = none). Each format is decoded by its own library (libtiff,
// libspng, giflib) or, for BMP, by the layer itself. Loading reads only the
// header; the pixels are decoded when first drawn or sampled and kept
// compact (bilevel at 1 bit per pixel, gray and palette at 8, colour at 24),
// while a conversion streams them row by row (IKTakeRows). The functions
// are to be called from the user-interface thread; the row sources they hand
// out may be read on any thread.
//
// Colour rules shared by every function below:
// - A pixel with alpha is composited over white: an 8-bit channel becomes
//   (c·a + 255·(255 − a)) / 255 rounded to nearest (no ties can occur), a
//   premultiplied one c + 255 − a; fully transparent is white.
// - 16-bit channels become 8 bits by v / 257 truncated, so only 65535 maps to
//   255: a 16-bit value just below white stays visible as ink.
// - White is exactly 255, 255, 255; everything else is ink.
#include <QString>
#include <cstdint>
#include <memory>

#include "imaging/row_source.h"

class QPainter;

namespace rl {

using IKHandle = std::uint32_t;

// Starts the layer. Every decoder is part of the program, so nothing can be
// missing.
void IKLoadLibrary();
// Frees every image still held.
void IKUnloadLibrary();

// Opens the first image (frame, page) of a BMP, GIF, PNG or TIFF file and
// reads its header; 0 when the file is missing, not a regular file, no image,
// unsupported or damaged in its header. IKLoadError then tells why.
IKHandle IKFileLoad(const QString& fileName);
// Why the last IKFileLoad returned 0: one line for the user, in Japanese.
QString IKLoadError();

// The image's rows, from the top, for a conversion: the source the load
// opened if nobody has read it yet, otherwise the file opened anew. Throws
// ImageError (also for an unknown handle).
std::unique_ptr<RowSource> IKTakeRows(IKHandle handle);
// Frees the image; unknown handles and 0 are ignored.
void IKFreeMemory(IKHandle handle);

// Resolutions the image reports, in whole dots per inch (nearest); 72 when the
// file gives none. Never 0. Returns false for an unknown handle.
bool IKGetDpi(IKHandle handle, std::int32_t& horizontal, std::int32_t& vertical);

// Whether the file states its resolution (IKGetDpi gives 72 when it does not).
bool IKHasResolution(IKHandle handle);

// The image-information record. r6 and r10 repeat the resolutions of IKGetDpi,
// r14 and r18 are the width and height in pixels, so that
// width = r14 / r6 * horizontal dpi and height = r18 / r10 * vertical dpi come
// out exact at any resolution. bitsPerPixel is 1, 8 or 24 as stored.
struct IKImageInfo {
  std::int32_t r6 = 0;
  std::int32_t r10 = 0;
  std::int32_t r14 = 0;
  std::int32_t r18 = 0;
  std::int32_t bitsPerPixel = 0;
};
// Returns false (and the record unchanged) for an unknown handle.
bool IKGetImageType(IKHandle handle, IKImageInfo& info);

// Colour of pixel (x, y), (0, 0) top-left, after compositing any alpha over
// white. White is 255, 255, 255. Returns false (and white) outside the image,
// for an unknown handle, or when the pixels cannot be decoded.
bool IKGetPixel(IKHandle handle, std::int32_t x, std::int32_t y, std::uint8_t rgb[3]);

// Destination rectangle, edges as integers (right and bottom exclusive).
struct IKRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};
// Draws the whole image into rect at one scale for both axes, the larger of
// width / rect width and height / rect height (image pixels per device pixel),
// centred on the axis it does not fill, clipped by the painter; each image
// pixel over the device pixels whose corner it holds when pixel (c, r) spans
// [c − ½, c + ½) × [r − ½, r + ½) (image_placement.h). Only the visible part
// is rendered; zoomed in, each device pixel shows one image pixel; zoomed out
// the image is reduced by area with a bias to the darkest pixels, so thin
// lines stay visible, and pixels the image only partly covers are blended
// with what lies beneath. Returns false (and
// draws nothing) for an unknown handle, an empty rectangle or pixels that
// cannot be decoded.
bool IKImageOut(QPainter& painter, IKHandle handle, const IKRect& rect);

// Decodes the pixels and builds the reduced copies that zoomed-out drawing
// uses, so that the first IKImageOut of a view opened on this image is as
// fast as the following ones. Drawing does both on first need otherwise.
void IKPrepareDisplay(IKHandle handle);

// Pixel size of a loaded image from its resolutions and information record,
// rounded half to even. {-1, -1} for an unknown handle; -1 on an axis whose
// resolution in the record is 0 or whose size does not fit 32 bits.
struct ImageSize {
  std::int32_t width = 0;
  std::int32_t height = 0;
};
ImageSize MeasureImage(IKHandle handle);

}  // namespace rl
