#include "calibration/view_mapping.h"

#include <cmath>
#include <limits>

namespace rl {

namespace {

// Held in 64 bits so that expressions such as kMax32 + 1 do not overflow.
constexpr std::int64_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMax32 = std::numeric_limits<std::int32_t>::max();

bool fits32(std::int64_t v) { return v >= kMin32 && v <= kMax32; }

// A rectangle from 64-bit edges, when the edges and the extents all fit 32 bits.
std::optional<ViewRectangle> narrow(std::int64_t left, std::int64_t top, std::int64_t right,
                                    std::int64_t bottom) {
  // The edges are tested before the extents: two arbitrary 64-bit edges could overflow when
  // subtracted, two that fit 32 bits cannot. The extents need their own test, since edges of -2^31
  // and 2^31 - 1 fit but lie 2^32 - 1 apart.
  if (!fits32(left) || !fits32(top) || !fits32(right) || !fits32(bottom) || !fits32(right - left) ||
      !fits32(bottom - top)) {
    return std::nullopt;
  }
  return ViewRectangle{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                       static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
}

}  // namespace

ViewMapping UpdateViewMapping(const ViewRectangle& rect, std::int32_t imageWidth, std::int32_t imageHeight) {
  // Widened before subtracting, because the distance between two 32-bit edges may not fit 32 bits.
  const long double w = static_cast<long double>(rect.Right) - rect.Left;
  const long double h = static_cast<long double>(rect.Bottom) - rect.Top;
  if (w == 0 || h == 0) return {};
  const double sx = static_cast<double>(imageWidth / w);
  const double sy = static_cast<double>(imageHeight / h);
  ViewMapping m;
  // The larger ratio wins, since fewer image pixels per view pixel would push the other axis out
  // of the rectangle. A 400 x 100 image in a 200 x 100 rectangle has ratios 2 and 1: the scale is
  // 2, ViewOffsetY is 100 * 2 / 2 - 50 = 50, and the image fills view rows 25 to 75.
  if (sx >= sy) {
    m.ViewScale = sx;
    m.ViewOffsetY = static_cast<double>(h * m.ViewScale / 2 - imageHeight / 2.0L);
  } else {
    m.ViewScale = sy;
    m.ViewOffsetX = static_cast<double>(w * m.ViewScale / 2 - imageWidth / 2.0L);
  }
  return m;
}

// A rectangle with both axes reversed gives a negative scale, which is refused here as well as
// zero.
bool isDefined(const ViewMapping& mapping) {
  return std::isfinite(mapping.ViewScale) && mapping.ViewScale > 0.0 && std::isfinite(mapping.ViewOffsetX) &&
         std::isfinite(mapping.ViewOffsetY);
}

RealPoint ImageToView(const ViewMapping& mapping, const ViewRectangle& rect, double ix, double iy) {
  const long double s = mapping.ViewScale;
  return {static_cast<double>((ix + static_cast<long double>(mapping.ViewOffsetX)) / s + rect.Left),
          static_cast<double>((iy + static_cast<long double>(mapping.ViewOffsetY)) / s + rect.Top)};
}

RealPoint ViewToImage(const ViewMapping& mapping, const ViewRectangle& rect, double x, double y) {
  // The scale is only multiplied by, so a scale of 0 is harmless here, whereas ImageToView divides
  // by it.
  const long double s = mapping.ViewScale;
  return {static_cast<double>((x - static_cast<long double>(rect.Left)) * s - mapping.ViewOffsetX),
          static_cast<double>((y - static_cast<long double>(rect.Top)) * s - mapping.ViewOffsetY)};
}

std::optional<std::int64_t> roundToInt64(long double value) {
  if (!std::isfinite(value)) return std::nullopt;
  // nearbyint follows the current rounding mode; under the default one 2.5 becomes 2 and 3.5
  // becomes 4.
  const long double r = std::nearbyint(value);
  // 2^63 is exact in long double; the range is [-2^63, 2^63).
  constexpr long double kLimit = 9223372036854775808.0L;
  // The bounds differ because -2^63 is a valid 64-bit value and 2^63 is not.
  if (r < -kLimit || r >= kLimit) return std::nullopt;
  return static_cast<std::int64_t>(r);
}

std::optional<std::int32_t> roundToInt32(long double value) {
  const auto r = roundToInt64(value);
  if (!r || !fits32(*r)) return std::nullopt;
  return static_cast<std::int32_t>(*r);
}

bool zoomStep(ViewRectangle& rect, ZoomDirection direction) {
  // Zooming in enlarges the rectangle the image is drawn into. Edges 0 and 100 have centre 50 and
  // half extent 55, so they become -5 and 105.
  const long double k = direction == ZoomDirection::In ? 1.1L : 0.9L;
  const std::int64_t w = static_cast<std::int64_t>(rect.Right) - rect.Left;
  const std::int64_t h = static_cast<std::int64_t>(rect.Bottom) - rect.Top;
  // Integer halving truncates toward zero, as C++ division does.
  const std::int64_t cx = (static_cast<std::int64_t>(rect.Right) + rect.Left) / 2;
  const std::int64_t cy = (static_cast<std::int64_t>(rect.Bottom) + rect.Top) / 2;
  const long double a = w * k * 0.5L;
  const long double b = h * k * 0.5L;
  const auto left = roundToInt64(cx - a);
  const auto right = roundToInt64(cx + a);
  const auto top = roundToInt64(cy - b);
  const auto bottom = roundToInt64(cy + b);
  // rect is assigned only after every edge has passed, so a refused step cannot leave it half
  // changed.
  if (!left || !right || !top || !bottom) return false;
  const auto next = narrow(*left, *top, *right, *bottom);
  if (!next) return false;
  rect = *next;
  return true;
}

std::optional<ViewRectangle> tryShiftRect(const ViewRectangle& rect, std::int64_t dx, std::int64_t dy) {
  // Shifts beyond 32 bits cannot succeed; rejecting them first keeps the sums
  // below in range.
  if (dx < -2 * (kMax32 + 1) || dx > 2 * (kMax32 + 1) || dy < -2 * (kMax32 + 1) || dy > 2 * (kMax32 + 1)) {
    return std::nullopt;
  }
  // The 64-bit dx and dy make these sums 64-bit too. A rectangle whose own extent does not fit is
  // refused even for a shift of 0.
  return narrow(rect.Left + dx, rect.Top + dy, rect.Right + dx, rect.Bottom + dy);
}

ViewRectangle shiftRect(const ViewRectangle& rect, std::int64_t dx, std::int64_t dy) {
  return tryShiftRect(rect, dx, dy).value_or(rect);
}

std::optional<BroughtIntoView> BringPointIntoView(const ViewMapping& mapping, const ViewRectangle& rect,
                                                  std::int32_t paintWidth, std::int32_t paintHeight,
                                                  std::int32_t ix, std::int32_t iy) {
  if (!isDefined(mapping)) return std::nullopt;
  const RealPoint p = ImageToView(mapping, rect, ix, iy);
  if (p.x >= 0 && p.x < paintWidth && p.y >= 0 && p.y < paintHeight) {
    return BroughtIntoView{rect, p};
  }
  // In a paint box 400 wide, a point at x 500.3 gives dx = round(-300.3) = -300 and a highlight at
  // 200.3. Adding the rounded shift, not the exact distance, keeps the highlight on the point.
  const auto dx = roundToInt64(paintWidth * 0.5L - p.x);
  const auto dy = roundToInt64(paintHeight * 0.5L - p.y);
  if (!dx || !dy) return std::nullopt;
  // shiftRect would hide a refusal by returning the old rectangle, and the highlight would then be
  // reported for a pan that never happened.
  const auto moved = tryShiftRect(rect, *dx, *dy);
  if (!moved) return std::nullopt;
  return BroughtIntoView{*moved,
                         {static_cast<double>(p.x + static_cast<long double>(*dx)),
                          static_cast<double>(p.y + static_cast<long double>(*dy))}};
}

std::optional<ViewRectangle> markerBox(const RealPoint& v) {
  const auto vx = roundToInt32(v.x);
  const auto vy = roundToInt32(v.y);
  if (!vx || !vy) return std::nullopt;
  // Widened first, as a rounded position near the 32-bit limits would overflow when 4 is added or
  // subtracted.
  return narrow(std::int64_t{*vx} - 4, std::int64_t{*vy} - 4, std::int64_t{*vx} + 4, std::int64_t{*vy} + 4);
}

std::optional<ViewRectangle> highlightBox(const RealPoint& h) {
  // Each edge is rounded by itself; they lie about 8 pixels apart, so the extents need no check of
  // their own.
  const auto left = roundToInt32(h.x - 4.0L);
  const auto top = roundToInt32(h.y - 4.0L);
  const auto right = roundToInt32(h.x + 4.0L);
  const auto bottom = roundToInt32(h.y + 4.0L);
  if (!left || !top || !right || !bottom) return std::nullopt;
  return ViewRectangle{*left, *top, *right, *bottom};
}

}  // namespace rl
