#pragma once
// What the first directory of a TIFF file holds, decided once from its tags:
// which reader takes the pixels and how their samples become rows.
#include <tiffio.h>

#include <cstdint>
#include <vector>

#include "imaging/row_source.h"
#include "imaging/tiff/tiff_samples.h"

namespace rl {

struct TiffLayout {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // False for what only libtiff's RGBA interface reads (YCbCr other than
  // through libjpeg, CIE L*a*b*, LogLuv...): then `rule` is unused.
  bool samplesDirect = true;
  TiffPixelRule rule;  // for contiguous samples, all `samples` of a pixel
  int samples = 1;     // samples a pixel as stored
  // The samples a pixel needs, colour channels first, then alpha if any.
  std::vector<std::uint16_t> usedSamples;
  bool separatePlanes = false;
  bool tiled = false;
  // YCbCr JPEG that libjpeg converts to RGB while decoding.
  bool jpegToRgb = false;
  // A codec that decodes whole strips only (JBIG).
  bool wholeStrips = false;
};

// Reads the layout of the current directory. Throws ImageError:
// UnsupportedCompression, UnsupportedFormat, TooLarge (sizes beyond the
// layer's limits), Corrupt (required tags missing).
TiffLayout readTiffLayout(TIFF* tif);

// Size, row format, palette and resolution for the source's info.
RasterInfo tiffRasterInfo(TIFF* tif, const TiffLayout& layout);

}  // namespace rl
