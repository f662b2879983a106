#pragma once
// Glyphs grouped into strings, one line of text each, at any angle:
// - glyphs whose boxes lie within kLinkShare of the larger one's side of
//   each other belong together (the letters of a word, the parts of a kanji);
// - the direction of such a piece is where the band of its glyphs is
//   thinnest, snapped to an axis within 1° or where the axis's band is
//   hardly wider (kAxisBandShare; within kQuarterTryDegrees the axis is
//   read too);
// - the words of a line then join (kWordGapShare), and the marks between them;
// - a piece of one glyph has no direction: each quarter turn is tried on reading.
#include <vector>

#include "geometry/entities.h"
#include "text/glyph_components.h"

namespace rl::text {

inline constexpr double kLinkShare = 0.4;
// Words join when they stand on one baseline, about as high, at most this
// share of the height apart along it.
inline constexpr double kWordGapShare = 1.0;
// A band along an axis at most this much wider than the thinnest is taken.
inline constexpr double kAxisBandShare = 1.15;
// A direction within this of a quarter turn is also read along the turn.
inline constexpr double kQuarterTryDegrees = 10.0;
// A bar (longer than kBarElongation times its width) across a group's run
// and more than kOutstandingShare larger than its median glyph is line work
// beside the string; bars alone are strokes, not text.
inline constexpr double kOutstandingShare = 1.6;
// A glyph around all the others of its string and this much higher than
// they are is a cell's frame.
inline constexpr double kFrameShare = 1.7;
inline constexpr double kBarElongation = 5.0;
// A string's largest glyph is at least this many stroke widths high or
// wide, and so is the string; it runs at most kMaxStringHeights heights.
inline constexpr double kMinGlyphStrokes = 3.0;
// A string of one glyph at most this many stroke widths thin is a stroke.
inline constexpr double kLoneStrokeWidths = 1.5;
inline constexpr double kMaxStringHeights = 60.0;
// A character at least this share of the tallest one's height counts to
// the string's cap height.
inline constexpr double kCapShare = 0.75;

struct TextString {
  std::vector<std::int32_t> glyphs;  // indices into GlyphSet::glyphs
  std::vector<double> angles;        // the directions to try, radians (pixel frame)
};

// The strings, each with a glyph of at least kMinGlyphStrokes stroke widths
// and no wider across its baseline than one line.
std::vector<TextString> groupStrings(const GlyphSet& set);

// A string seen along a direction: u along the baseline, v downwards across
// it, both in pixels from the sheet's origin.
struct StringFrame {
  double angle = 0.0;
  double uMin = 0.0, uMax = 0.0;  // the ink's extent along the baseline
  double top = 0.0;               // the ink's top
  double baseline = 0.0;          // where the glyphs stand (median of their bottoms)
  double bottom = 0.0;            // the lowest ink (descenders)
  // The median height of its characters near the tallest (kCapShare): a
  // tall kanji or a bracket does not raise it.
  double capHeight = 0.0;
  double height() const { return baseline - top; }
  // The left end of the baseline, in pixel coordinates.
  Vec2 insertion() const;
};
StringFrame frameOf(const GlyphSet& set, const TextString& string, double angle);

}  // namespace rl::text
