/*
 * Chooses a compact row format, palette and conversion from a PNG's header chunks, then applies
 * that choice to scanlines. pngLayout runs once per image and hands over to a helper for the
 * colour type; convertPngRow then needs just the resulting PngLayout, with no state between rows.
 * Transparency ends up in the palette where the format has one to carry it, and otherwise is
 * resolved pixel by pixel during conversion.
 */
#include "imaging/png/png_layout.h"

#include <cstring>

#include "imaging/compact_pixels.h"

namespace rl {

namespace {

constexpr Rgb kWhite{255, 255, 255};

// The sample is already in host order. memcpy avoids reading a 16-bit value through a pointer that
// may not be aligned.
std::uint16_t sample16(const std::uint8_t* p) {
  std::uint16_t v;
  std::memcpy(&v, p, 2);
  return v;
}

// Spreads the values over 0 to 255: 2 bits give 0, 85, 170 and 255. At 8 bits the ramp is the
// identity.
void grayRamp(PngLayout& layout, int bits) {
  const int top = (1 << bits) - 1;
  for (int i = 0; i <= top; ++i) {
    const auto v = static_cast<std::uint8_t>(i * 255 / top);
    layout.palette[i] = {v, v, v};
  }
}

PngLayout grayLayout(int bits, const spng_trns* trns) {
  PngLayout layout;
  if (bits == 16) {
    grayRamp(layout, 8);
    // A 16-bit key cannot become a palette entry: many samples reduce to the same byte, and
    // whitening that entry would whiten them all. The key is kept and compared before reduction.
    layout.format = trns ? RowFormat::Rgb24 : RowFormat::Indexed8;
    layout.conversion = trns ? PngConversion::Gray16Keyed : PngConversion::Gray16;
    if (trns) layout.key[0] = trns->gray;
    return layout;
  }
  grayRamp(layout, bits);
  layout.format = bits == 1 ? RowFormat::Bilevel : RowFormat::Indexed8;
  layout.conversion = bits == 2   ? PngConversion::Unpack2
                      : bits == 4 ? PngConversion::Unpack4
                                  : PngConversion::Copy;
  // The key indexes the palette directly, so it must fit the bit depth; callers pass a null trns
  // when it does not.
  if (trns) layout.palette[trns->gray] = kWhite;
  return layout;
}

PngLayout paletteLayout(int bits, const spng_plte* plte, const spng_trns* trns) {
  PngLayout layout;
  layout.format = bits == 1 ? RowFormat::Bilevel : RowFormat::Indexed8;
  layout.conversion = bits == 2   ? PngConversion::Unpack2
                      : bits == 4 ? PngConversion::Unpack4
                                  : PngConversion::Copy;
  const std::uint32_t entries = plte ? plte->n_entries : 0;
  // The second bound keeps the index inside the 256 palette entries.
  for (std::uint32_t i = 0; i < entries && i < 256; ++i) {
    const spng_plte_entry& e = plte->entries[i];
    // tRNS may list fewer alphas than there are colours; the remaining colours are opaque.
    const std::uint32_t alpha = trns && i < trns->n_type3_entries ? trns->type3_alpha[i] : 255;
    layout.palette[i] = {overWhite8(e.red, alpha), overWhite8(e.green, alpha), overWhite8(e.blue, alpha)};
  }
  return layout;
}

PngLayout trueColourLayout(int colourType, int bits, const spng_trns* trns) {
  PngLayout layout;
  layout.format = RowFormat::Rgb24;
  const bool wide = bits == 16;
  switch (colourType) {
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
      layout.conversion = wide ? PngConversion::GrayAlpha16 : PngConversion::GrayAlpha8;
      break;
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
      layout.conversion = wide ? PngConversion::Rgba16 : PngConversion::Rgba8;
      break;
    // Plain RGB. The alpha types above ignore trns, as each pixel brings its own alpha.
    default:
      if (trns) {
        layout.conversion = wide ? PngConversion::Rgb16Keyed : PngConversion::Rgb8Keyed;
        // libpng, under Qt, compared an 8-bit key's low 8 bits.
        const std::uint16_t mask = wide ? 0xFFFF : 0xFF;
        layout.key = {static_cast<std::uint16_t>(trns->red & mask),
                      static_cast<std::uint16_t>(trns->green & mask),
                      static_cast<std::uint16_t>(trns->blue & mask)};
      } else {
        layout.conversion = wide ? PngConversion::Rgb16 : PngConversion::Copy;
      }
  }
  return layout;
}

void unpack(const std::uint8_t* in, std::uint32_t pixels, int bits, std::uint8_t* out) {
  const int perByte = 8 / bits;
  const unsigned mask = (1u << bits) - 1;
  for (std::uint32_t x = 0; x < pixels; ++x) {
    // The first sample sits in the high bits. For 2-bit samples, x = 5 is the second sample of
    // byte 1, so the shift is 8 - 2 · 2 = 4.
    const int shift = 8 - bits * (static_cast<int>(x % perByte) + 1);
    out[x] = static_cast<std::uint8_t>((in[x / perByte] >> shift) & mask);
  }
}

// Bilevel rows round up to whole bytes: 10 pixels take 2 bytes, against 10 as Indexed8 and 30 as
// Rgb24.
std::size_t compactBytes(RowFormat format, std::uint32_t pixels) {
  const std::size_t n = pixels;
  return format == RowFormat::Bilevel ? (n + 7) / 8 : format == RowFormat::Indexed8 ? n : 3 * n;
}

void putRgb(std::uint8_t* out, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  out[0] = r;
  out[1] = g;
  out[2] = b;
}

}  // namespace

PngLayout pngLayout(const spng_ihdr& ihdr, const spng_plte* plte, const spng_trns* trns) {
  switch (ihdr.color_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
      return grayLayout(ihdr.bit_depth, trns);
    case SPNG_COLOR_TYPE_INDEXED:
      return paletteLayout(ihdr.bit_depth, plte, trns);
    // Gray with alpha, RGB and RGBA land here. A PLTE chunk in such a file is not used, since the
    // output is not indexed.
    default:
      return trueColourLayout(ihdr.color_type, ihdr.bit_depth, trns);
  }
}

// pixels may be the width of an interlace pass rather than of the image. in and out must be
// separate buffers, and out must hold the compact size of that many pixels.
void convertPngRow(const PngLayout& layout, const std::uint8_t* in, std::uint32_t pixels, std::uint8_t* out) {
  const auto& key = layout.key;
  switch (layout.conversion) {
    case PngConversion::Copy:
      // Whole bytes are copied, so for a bilevel row the unused low bits of the last byte come
      // along; PngRowSource clears them afterwards.
      std::memcpy(out, in, compactBytes(layout.format, pixels));
      return;
    case PngConversion::Unpack2:
      return unpack(in, pixels, 2, out);
    case PngConversion::Unpack4:
      return unpack(in, pixels, 4, out);
    case PngConversion::Gray16:
      for (std::uint32_t x = 0; x < pixels; ++x) out[x] = reduce16(sample16(in + 2 * x));
      return;
    case PngConversion::Gray16Keyed:
      for (std::uint32_t x = 0; x < pixels; ++x, out += 3) {
        const std::uint16_t v = sample16(in + 2 * x);
        // Compares all 16 bits, so a neighbouring sample that reduces to the same byte as the key
        // keeps its gray.
        const std::uint8_t c = v == key[0] ? 255 : reduce16(v);
        putRgb(out, c, c, c);
      }
      return;
    case PngConversion::GrayAlpha8:
      for (std::uint32_t x = 0; x < pixels; ++x, in += 2, out += 3) {
        const std::uint8_t c = overWhite8(in[0], in[1]);
        putRgb(out, c, c, c);
      }
      return;
    case PngConversion::GrayAlpha16:
      for (std::uint32_t x = 0; x < pixels; ++x, in += 4, out += 3) {
        const std::uint8_t c = overWhite16(sample16(in), sample16(in + 2));
        putRgb(out, c, c, c);
      }
      return;
    case PngConversion::Rgb8Keyed:
      for (std::uint32_t x = 0; x < pixels; ++x, in += 3, out += 3) {
        // A pixel is transparent when all three samples match; one equal channel is not enough.
        if (in[0] == key[0] && in[1] == key[1] && in[2] == key[2])
          putRgb(out, 255, 255, 255);
        else
          putRgb(out, in[0], in[1], in[2]);
      }
      return;
    case PngConversion::Rgb16:
      for (std::uint32_t x = 0; x < pixels; ++x, in += 6, out += 3)
        putRgb(out, reduce16(sample16(in)), reduce16(sample16(in + 2)), reduce16(sample16(in + 4)));
      return;
    case PngConversion::Rgb16Keyed:
      for (std::uint32_t x = 0; x < pixels; ++x, in += 6, out += 3) {
        const std::uint16_t r = sample16(in), g = sample16(in + 2), b = sample16(in + 4);
        if (r == key[0] && g == key[1] && b == key[2])
          putRgb(out, 255, 255, 255);
        else
          putRgb(out, reduce16(r), reduce16(g), reduce16(b));
      }
      return;
    case PngConversion::Rgba8:
      for (std::uint32_t x = 0; x < pixels; ++x, in += 4, out += 3)
        putRgb(out, overWhite8(in[0], in[3]), overWhite8(in[1], in[3]), overWhite8(in[2], in[3]));
      return;
    case PngConversion::Rgba16:
      for (std::uint32_t x = 0; x < pixels; ++x, in += 8, out += 3) {
        // Alpha is the fourth 16-bit sample, at byte 6, and is shared by the three colours.
        const std::uint16_t a = sample16(in + 6);
        putRgb(out, overWhite16(sample16(in), a), overWhite16(sample16(in + 2), a),
               overWhite16(sample16(in + 4), a));
      }
      return;
  }
}

}  // namespace rl
