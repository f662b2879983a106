#include "calibration/calibration_view.h"

#include <algorithm>
#include <limits>

namespace rl {

namespace {

// Difference of two mouse coordinates as a drawing offset, kept in 32 bits.
std::int32_t Offset(std::int32_t to, std::int32_t from) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  // The subtraction is done in 64 bits so that it cannot overflow: 2000000000 - (-2000000000)
  // gives 4000000000, which is then clamped to 2147483647.
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{to} - from, lo, hi));
}

// Rounded image position clamped into 64 bits; only a degenerate mapping gets
// anywhere near the limits.
std::int64_t roundClamped(double value) {
  if (const auto r = roundToInt64(value)) return *r;
  if (value > 0) return std::numeric_limits<std::int64_t>::max();
  if (value < 0) return std::numeric_limits<std::int64_t>::min();
  // Reached by NaN, which fails both comparisons above.
  return 0;
}

}  // namespace

ViewLabels labelsOf(const ViewRectangle& rect) {
  return {QString::number(rect.Left), QString::number(rect.Right), QString::number(rect.Top),
          QString::number(rect.Bottom)};
}

CalibrationView::CalibrationView(std::int32_t paintWidth, std::int32_t paintHeight)
    : paintWidth_(paintWidth),
      paintHeight_(paintHeight),
      viewRect_{0, 0, paintWidth, paintHeight},
      overviewRect_{0, 0, kDefaultOverviewSize, kDefaultOverviewSize} {}

void CalibrationView::setImageSize(std::int32_t width, std::int32_t height) {
  imageWidth_ = width;
  imageHeight_ = height;
}

void CalibrationView::resetViewRect(std::int32_t paintWidth, std::int32_t paintHeight) {
  paintWidth_ = paintWidth;
  paintHeight_ = paintHeight;
  viewRect_ = {0, 0, paintWidth, paintHeight};
}

void CalibrationView::resetOverviewRect(std::int32_t width, std::int32_t height) {
  overviewRect_ = {0, 0, width, height};
}

bool CalibrationView::wheelNotch(ZoomDirection direction) {
  // A zoom during a press would change the rectangle that the drag is about to shift.
  if (viewBusy_) return false;
  return zoomStep(viewRect_, direction);
}

void CalibrationView::leftPress(std::int32_t x, std::int32_t y) {
  viewBusy_ = true;
  dragStartX_ = x;
  dragStartY_ = y;
  dragging_ = true;
  leftHeld_ = true;
}

std::optional<DragOffset> CalibrationView::mouseMove(std::int32_t x, std::int32_t y) const {
  if (!dragging_) return std::nullopt;
  return DragOffset{Offset(x, dragStartX_), Offset(y, dragStartY_)};
}

bool CalibrationView::release(MouseButton button, std::int32_t x, std::int32_t y) {
  dragging_ = false;
  viewBusy_ = false;
  // leftHeld_ outlives dragging_: releasing another button during a left drag ends the preview,
  // yet the later left release still shifts the view by the whole distance from the press.
  if (button != MouseButton::Left || !leftHeld_) return false;
  leftHeld_ = false;
  // The shift takes the full 64-bit distance, not the clamped offset of the preview.
  viewRect_ = shiftRect(viewRect_, std::int64_t{x} - dragStartX_, std::int64_t{y} - dragStartY_);
  return true;
}

CalibrationView::Pick CalibrationView::rightPress(std::int32_t x, std::int32_t y,
                                                  const ControlPointTable& table) {
  viewBusy_ = true;
  mapping_ = UpdateViewMapping(viewRect_, imageWidth_, imageHeight_);
  const RealPoint f = ViewToImage(mapping_, viewRect_, x, y);
  const std::int64_t ix = roundClamped(f.x);
  const std::int64_t iy = roundClamped(f.y);
  if (const auto row = table.FindPointNear(ix, iy, mapping_.ViewScale)) {
    return {table.entryForRow(*row), true};
  }
  return {table.entryForNewPoint(ix, iy), false};
}

ViewLabels CalibrationView::paintMarkers(const ControlPointTable& table,
                                         const std::function<void(const ViewRectangle&)>& draw) {
  mapping_ = UpdateViewMapping(viewRect_, imageWidth_, imageHeight_);
  const bool defined = isDefined(mapping_);
  const std::int32_t count = table.PointCount();
  for (std::int32_t r = 1; r <= count; ++r) {
    // The cells are read before the mapping is tested, so a bad one throws even when no marker
    // could be drawn.
    const auto [ix, iy] = table.pointPosition(r);
    if (!defined) continue;
    if (const auto box = markerBox(ImageToView(mapping_, viewRect_, ix, iy))) draw(*box);
  }
  return labelsOf(viewRect_);
}

std::optional<ViewRectangle> CalibrationView::BringPointIntoView(std::int32_t ix, std::int32_t iy) {
  mapping_ = UpdateViewMapping(viewRect_, imageWidth_, imageHeight_);
  // The rl:: prefix is needed, since the member of the same name hides the free function here.
  const auto brought = rl::BringPointIntoView(mapping_, viewRect_, paintWidth_, paintHeight_, ix, iy);
  if (!brought) return std::nullopt;
  // mapping_ still comes from the rectangle before the pan; the next paint recomputes it.
  viewRect_ = brought->rect;
  return highlightBox(brought->highlight);
}

}  // namespace rl
