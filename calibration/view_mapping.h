#pragma once
// Geometry of the calibration view: the destination rectangle into which the
// whole image is drawn, the mapping between view pixels and image pixels, wheel
// zoom, panning, the overview rectangle, bringing a point into view, and the
// integer boxes of the point markers. Pure functions; no state, no Qt.
//
// Arithmetic runs in long double and is stored as double; "round" is to the
// nearest integer with halves to even. Results that would not fit 32 bits are
// refused (the operation leaves its input unchanged or returns nullopt), so no
// out-of-range value ever reaches an integer conversion.
#include <cstdint>
#include <optional>

namespace rl {

// A rectangle in paint-box pixels (right and bottom exclusive). May extend past
// the paint box on any side and hold negative coordinates.
struct ViewRectangle {
  std::int32_t Left = 0;
  std::int32_t Top = 0;
  std::int32_t Right = 0;
  std::int32_t Bottom = 0;
  friend bool operator==(const ViewRectangle&, const ViewRectangle&) = default;
};

// Image pixels per view pixel, and the slack (in image pixels) on the axis the
// image does not fill. ViewScale 0 (an image of 0 x 0 pixels, or a degenerate
// rectangle) means the view-to-image direction still works but image-to-view
// is undefined; see isDefined.
struct ViewMapping {
  double ViewScale = 0.0;
  double ViewOffsetX = 0.0;
  double ViewOffsetY = 0.0;
};

struct RealPoint {
  double x = 0.0;
  double y = 0.0;
};

// The fit of the whole image into rect at one scale, centred on the axis it
// does not fill; ties go to the horizontal axis. A rectangle without width or
// height gives the all-zero (undefined) mapping.
ViewMapping UpdateViewMapping(const ViewRectangle& rect, std::int32_t imageWidth, std::int32_t imageHeight);

// True when ImageToView may be used: ViewScale is finite and above 0.
bool isDefined(const ViewMapping& mapping);

// ((ix + ViewOffsetX) / ViewScale + Left, (iy + ViewOffsetY) / ViewScale + Top).
// Requires isDefined(mapping).
RealPoint ImageToView(const ViewMapping& mapping, const ViewRectangle& rect, double ix, double iy);

// ((x - Left) * ViewScale - ViewOffsetX, (y - Top) * ViewScale - ViewOffsetY).
RealPoint ViewToImage(const ViewMapping& mapping, const ViewRectangle& rect, double x, double y);

// Round-half-even of value when the result fits 64 bits, else nullopt (also
// for NaN and infinities).
std::optional<std::int64_t> roundToInt64(long double value);
// The same for 32 bits.
std::optional<std::int32_t> roundToInt32(long double value);

enum class ZoomDirection { In, Out };

// One wheel notch about the rectangle's centre (integer centre truncated toward
// zero; half extents w * k * 0.5 with k = 1.1 in, 0.9 out). Returns false and
// leaves rect unchanged when a coordinate, the width or the height of the result
// would not fit 32 bits. Rounding keeps an 8-pixel rectangle at 8 pixels.
bool zoomStep(ViewRectangle& rect, ZoomDirection direction);

// rect moved by (dx, dy). When any resulting coordinate, the width or the height
// would not fit 32 bits the shift is refused and rect is returned unchanged
// (clamping would bend the square rectangle out of shape).
ViewRectangle shiftRect(const ViewRectangle& rect, std::int64_t dx, std::int64_t dy);
// As shiftRect, telling whether the shift was applied.
std::optional<ViewRectangle> tryShiftRect(const ViewRectangle& rect, std::int64_t dx, std::int64_t dy);

struct BroughtIntoView {
  ViewRectangle rect;   // the view rectangle after any pan
  RealPoint highlight;  // where the point now lies in the paint box
};

// Brings image point (ix, iy) into a paintWidth x paintHeight paint box. A point
// already inside (0 <= px < paintWidth, 0 <= py < paintHeight) leaves rect as it
// is and is highlighted where it lies. Otherwise the view pans by the rounded
// distance from the point to the paint box's centre, and the highlight is the
// point's new position (the centre, within half a pixel), so highlight and point
// always coincide. nullopt (view unchanged, nothing to highlight) when the
// mapping is undefined or the pan would not fit 32 bits.
std::optional<BroughtIntoView> BringPointIntoView(const ViewMapping& mapping, const ViewRectangle& rect,
                                                  std::int32_t paintWidth, std::int32_t paintHeight,
                                                  std::int32_t ix, std::int32_t iy);

// Ellipse bounding box of a control-point marker at view position v:
// (vx - 4, vy - 4, vx + 4, vy + 4) with vx, vy = Round(v). nullopt when v lies
// too far out for 32 bits (such a marker is far off the paint box anyway).
std::optional<ViewRectangle> markerBox(const RealPoint& v);

// Bounding box of the highlight circle: (Round(hx - 4), Round(hy - 4),
// Round(hx + 4), Round(hy + 4)); nullopt as for markerBox.
std::optional<ViewRectangle> highlightBox(const RealPoint& h);

}  // namespace rl
