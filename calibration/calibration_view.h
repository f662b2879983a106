#pragma once
// State of the calibration window's image view and overview, and the
// event-level operations its window calls: the window maps each Qt event to one
// call and draws what the call returns (snapshot, markers, highlight, labels).
// No widgets here; the image itself is drawn by the window into ViewRect().
#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include "calibration/point_table.h"
#include "calibration/view_mapping.h"

namespace rl {

enum class MouseButton { Left, Right, Other };

// Offset at which a drag preview draws the snapshot taken at the press.
struct DragOffset {
  std::int32_t dx = 0;
  std::int32_t dy = 0;
};

// The four label read-outs in the order Label1..Label4: Left, Right, Top, Bottom.
using ViewLabels = std::array<QString, 4>;

inline constexpr std::int32_t kDefaultPaintSize = 569;     // PaintBox1 is square
inline constexpr std::int32_t kDefaultOverviewSize = 151;  // PaintBox2 is square

class CalibrationView {
 public:
  CalibrationView(std::int32_t paintWidth = kDefaultPaintSize, std::int32_t paintHeight = kDefaultPaintSize);

  const ViewRectangle& ViewRect() const { return viewRect_; }
  const ViewRectangle& OverviewRect() const { return overviewRect_; }
  // The mapping as last computed (by a paint, a right press or
  // BringPointIntoView); all zero at start.
  const ViewMapping& Mapping() const { return mapping_; }
  std::int32_t ImageWidth() const { return imageWidth_; }
  std::int32_t ImageHeight() const { return imageHeight_; }
  bool ViewBusy() const { return viewBusy_; }
  bool Dragging() const { return dragging_; }
  std::int32_t DragStartX() const { return dragStartX_; }
  std::int32_t DragStartY() const { return dragStartY_; }

  // Settings button: the size of the image just opened (0 x 0 allowed: the view
  // then draws no markers and never moves to show a point).
  void setImageSize(std::int32_t width, std::int32_t height);
  // Settings button and "全体図面": the whole paint box, which becomes the size
  // later operations use for centring.
  void resetViewRect(std::int32_t paintWidth, std::int32_t paintHeight);
  // Window creation: the whole overview box, which it keeps.
  void resetOverviewRect(std::int32_t width, std::int32_t height);

  // One wheel notch. Returns true when the window must repaint the view now;
  // false (nothing changed) while ViewBusy or when the step would leave 32 bits.
  bool wheelNotch(ZoomDirection direction);

  // Left press in the view: ViewBusy, drag start, Dragging. The window takes
  // the drag snapshot. The overview keeps showing the whole image.
  void leftPress(std::int32_t x, std::int32_t y);
  // While dragging, where to draw the snapshot; nullopt otherwise.
  std::optional<DragOffset> mouseMove(std::int32_t x, std::int32_t y) const;
  // Any button released over the view: ends the preview and ViewBusy. Returns
  // true for the release of a left press: the view has been shifted by the drag
  // and the window frees the snapshot and repaints.
  bool release(MouseButton button, std::int32_t x, std::int32_t y);

  // Right press in the view: ViewBusy, the mapping recomputed, the point near
  // the rounded image position looked up. Returns the dialog's new content and
  // whether to show it now (a point was hit) or leave it for "新点追加".
  // Throws ConversionError from the table's lookup (ViewBusy stays set until
  // the release, as for any press).
  struct Pick {
    EntryFields fields;
    bool showDialog = false;
  };
  Pick rightPress(std::int32_t x, std::int32_t y, const ControlPointTable& table);

  // Paint of the view, after the image was drawn: recomputes the mapping and
  // hands each point's marker box to draw, rows 1..PointCount() in order.
  // Throws ConversionError at the first IX/IY cell that is no integer (the
  // markers before it are drawn, the labels not updated). Returns the label
  // texts. With an undefined mapping (0 x 0 image) no marker is drawn.
  ViewLabels paintMarkers(const ControlPointTable& table,
                          const std::function<void(const ViewRectangle&)>& draw);

  // Table double-click, after the row's IX/IY were converted: pans the view if
  // the point lies outside the paint box and returns the highlight's bounding
  // box for after the repaint; nullopt when there is nothing to highlight
  // (undefined mapping, or a pan beyond 32 bits, which leaves the view alone).
  // The window repaints the view in every case.
  std::optional<ViewRectangle> BringPointIntoView(std::int32_t ix, std::int32_t iy);

 private:
  std::int32_t paintWidth_;
  std::int32_t paintHeight_;
  ViewRectangle viewRect_;
  ViewRectangle overviewRect_;
  ViewMapping mapping_;
  std::int32_t imageWidth_ = 0;
  std::int32_t imageHeight_ = 0;
  bool viewBusy_ = false;
  bool dragging_ = false;
  bool leftHeld_ = false;
  std::int32_t dragStartX_ = 0;
  std::int32_t dragStartY_ = 0;
};

// Decimal text of a label value.
ViewLabels labelsOf(const ViewRectangle& rect);

}  // namespace rl
