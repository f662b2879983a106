/*
 * Decides from a directory's tags how its pixels are read and become rows. readTiffLayout comes
 * first: it refuses unusable sizes and sample forms, then fills a TiffLayout whose rule says where
 * a pixel's samples lie, or marks the image as one for libtiff's RGBA interface. tiffRasterInfo
 * takes the same directory and that layout and derives row format, palette and resolution, relying
 * on checks already made, such as the colormap being present.
 */
#include "imaging/tiff/tiff_layout.h"

#include <array>
#include <limits>
#include <string>

#include "imaging/image_error.h"

namespace rl {

namespace {

[[noreturn]] void unsupported(const std::string& what) {
  throw ImageError(ImageFault::UnsupportedFormat, -1, what);
}

std::string describe(int photometric, int bits, int samples) {
  return "photometric " + std::to_string(photometric) + ", " + std::to_string(bits) + " bits, " +
         std::to_string(samples) + " samples";
}

// A stored tag wins. Otherwise the number of colour samples decides, and for a single one the
// compression: fax data counts 0 as white.
int defaultPhotometric(TIFF* tif, int colourSamples, std::uint16_t compression) {
  std::uint16_t photometric = 0;
  if (TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric)) return photometric;
  // libtiff's guesses for files without the tag.
  if (colourSamples == 3) return PHOTOMETRIC_RGB;
  if (colourSamples != 1) throw ImageError(ImageFault::Corrupt, -1, "no photometric interpretation");
  const bool fax = compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTFAX3 ||
                   compression == COMPRESSION_CCITTFAX4 || compression == COMPRESSION_CCITTRLEW;
  return fax ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK;
}

void requireRgbaInterface(TIFF* tif) {
  // libtiff writes its reason for refusing into this buffer, which its interface requires to hold
  // 1024 characters.
  std::array<char, 1024> why{};
  if (!TIFFRGBAImageOK(tif, why.data())) unsupported(why.data());
}

}  // namespace

TiffLayout readTiffLayout(TIFF* tif) {
  std::uint16_t compression = COMPRESSION_NONE;
  TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
  // A libtiff build can lack codecs. Asking here gives a clear fault before any pixel is read.
  if (!TIFFIsCODECConfigured(compression))
    throw ImageError(ImageFault::UnsupportedCompression, -1, "compression " + std::to_string(compression));
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) ||
      width == 0 || height == 0)
    throw ImageError(ImageFault::Corrupt, -1, "no image size");
  // The tags are unsigned but the layer keeps sides as int32_t: a width of 3000000000 would turn
  // negative.
  constexpr std::uint32_t kMaxSide = std::numeric_limits<std::int32_t>::max();
  if (width > kMaxSide || height > kMaxSide) throw ImageError(ImageFault::TooLarge);

  std::uint16_t bits = 1;
  std::uint16_t samples = 1;
  std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::uint16_t extraCount = 0;
  // Will point into memory that libtiff owns; it must not be freed.
  std::uint16_t* extraKinds = nullptr;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &sampleFormat);
  TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
  TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
  if (sampleFormat == SAMPLEFORMAT_IEEEFP) unsupported("floating-point samples");
  // Leaves at least one colour sample after the subtraction below.
  if (extraCount >= samples) throw ImageError(ImageFault::Corrupt, -1, "no colour samples");
  const int colourSamples = samples - extraCount;
  // Only the first extra sample can be alpha; -1 matches no kind of extra sample.
  const int extraKind = extraCount > 0 ? extraKinds[0] : -1;
  const int photometric = defaultPhotometric(tif, colourSamples, compression);

  TiffLayout layout;
  layout.width = static_cast<std::int32_t>(width);
  layout.height = static_cast<std::int32_t>(height);
  layout.samples = samples;
  // With one sample a pixel both arrangements are the same, so such a file is treated as
  // contiguous.
  layout.separatePlanes = planar == PLANARCONFIG_SEPARATE && samples > 1;
  layout.tiled = TIFFIsTiled(tif) != 0;
  layout.wholeStrips = compression == COMPRESSION_JBIG;
  TiffPixelRule& rule = layout.rule;
  rule.bits = bits;
  // Counts unused extra samples too, so that stepping from pixel to pixel passes over them: RGB
  // with one unspecified extra has stride 4 but uses 3.
  rule.stride = samples;
  int channels = 1;
  bool withAlpha = false;
  switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      rule.minIsWhite = photometric == PHOTOMETRIC_MINISWHITE;
      if (bits == 1 && samples == 1) {
        rule.colour = TiffColour::Bilevel;
      } else if ((bits == 2 || bits == 4) && samples == 1) {
        rule.colour = TiffColour::Gray;
      } else if (bits == 8 || bits == 16) {
        rule.colour = TiffColour::Gray;
        // An unspecified extra sample is no alpha.
        withAlpha = extraKind == EXTRASAMPLE_ASSOCALPHA || extraKind == EXTRASAMPLE_UNASSALPHA;
      } else {
        unsupported(describe(photometric, bits, samples));
      }
      break;
    case PHOTOMETRIC_PALETTE: {
      if ((bits != 1 && bits != 2 && bits != 4 && bits != 8) || samples != 1)
        unsupported(describe(photometric, bits, samples));
      // Fetched only to prove that the colormap exists; tiffRasterInfo fetches it again for the
      // palette.
      std::uint16_t* red = nullptr;
      std::uint16_t* green = nullptr;
      std::uint16_t* blue = nullptr;
      if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue))
        throw ImageError(ImageFault::Corrupt, -1, "palette image without a colormap");
      rule.colour = TiffColour::Palette;
      break;
    }
    case PHOTOMETRIC_RGB:
      if ((bits != 8 && bits != 16) || colourSamples < 3) unsupported(describe(photometric, bits, samples));
      rule.colour = TiffColour::Rgb;
      channels = 3;
      // An unspecified extra sample is no alpha (TIFF 6.0), as for gray.
      withAlpha = extraKind == EXTRASAMPLE_ASSOCALPHA || extraKind == EXTRASAMPLE_UNASSALPHA;
      break;
    case PHOTOMETRIC_SEPARATED: {
      std::uint16_t inkSet = INKSET_CMYK;
      TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkSet);
      if (inkSet != INKSET_CMYK || bits != 8 || samples < 4)
        unsupported(describe(photometric, bits, samples));
      rule.colour = TiffColour::Cmyk;
      channels = 4;
      break;
    }
    case PHOTOMETRIC_YCBCR:
      if (compression == COMPRESSION_JPEG && !layout.separatePlanes && bits == 8 && samples == 3) {
        // The readers must act on this flag by setting JPEGCOLORMODE_RGB before they decode;
        // otherwise YCbCr samples would be converted as if they were RGB.
        layout.jpegToRgb = true;
        rule.colour = TiffColour::Rgb;
        rule.stride = 3;
        channels = 3;
        break;
      }
      [[fallthrough]];
    default:
      requireRgbaInterface(tif);
      // Returns with usedSamples empty, so nothing may take planes or channels from this layout.
      layout.samplesDirect = false;
      return layout;
  }
  for (int c = 0; c < channels; ++c) layout.usedSamples.push_back(static_cast<std::uint16_t>(c));
  if (withAlpha) {
    // Alpha follows all colour samples, including those beyond the channels used.
    rule.alphaIndex = colourSamples;
    rule.premultiplied = extraKind == EXTRASAMPLE_ASSOCALPHA;
    layout.usedSamples.push_back(static_cast<std::uint16_t>(colourSamples));
  }
  // Only the used planes are read and interleaved, so stored positions no longer hold. Five
  // separate samples, four of colour and one alpha, give usedSamples 0, 1, 2, 4: stride goes from
  // 5 to 4 and alphaIndex from 4 to 3.
  if (layout.separatePlanes) {
    rule.stride = static_cast<int>(layout.usedSamples.size());
    if (withAlpha) rule.alphaIndex = rule.stride - 1;
  }
  return layout;
}

RasterInfo tiffRasterInfo(TIFF* tif, const TiffLayout& layout) {
  RasterInfo info;
  info.width = layout.width;
  info.height = layout.height;
  const TiffPixelRule& rule = layout.rule;
  // samplesDirect is tested first because the rule has no meaning without it.
  if (!layout.samplesDirect || rule.colour == TiffColour::Rgb || rule.colour == TiffColour::Cmyk) {
    info.format = RowFormat::Rgb24;
  } else if (rule.colour == TiffColour::Bilevel) {
    info.format = RowFormat::Bilevel;
    const Rgb black{0, 0, 0};
    const Rgb white{};
    // Polarity is expressed by the palette: with minIsWhite, a stored 0 shows white and a 1 black.
    info.palette[0] = rule.minIsWhite ? white : black;
    info.palette[1] = rule.minIsWhite ? black : white;
  } else if (rule.colour == TiffColour::Gray) {
    info.format = RowFormat::Indexed8;
    // The ramp takes no account of bit depth or minIsWhite; both are left to the row conversion,
    // which is given the rule.
    for (int i = 0; i < 256; ++i) {
      const auto v = static_cast<std::uint8_t>(i);
      info.palette[i] = {v, v, v};
    }
  } else {
    info.format = RowFormat::Indexed8;
    std::uint16_t* red = nullptr;
    std::uint16_t* green = nullptr;
    std::uint16_t* blue = nullptr;
    // The result needs no test: readTiffLayout has refused palette images without a colormap.
    TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue);
    info.palette = tiffPalette(red, green, blue, rule.bits);
  }
  float xResolution = 0;
  float yResolution = 0;
  std::uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
  // Both directions must be present, or both stay 0.
  if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xResolution) &&
      TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yResolution)) {
    info.dotsPerMeterX = tiffDotsPerMeter(xResolution, unit);
    info.dotsPerMeterY = tiffDotsPerMeter(yResolution, unit);
  }
  // Measured on the output row, not the stored one: RGB may be at most 16777216 / 3 = 5592405
  // pixels wide.
  if (rowBytes(info) > kMaxRowBytes) throw ImageError(ImageFault::TooLarge);
  return info;
}

}  // namespace rl
