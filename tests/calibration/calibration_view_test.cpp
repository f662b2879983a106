#include "calibration/calibration_view.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "settings/number_text.h"
#include "tests/calibration/table_fixture.h"

namespace rl {
namespace {

constexpr ViewRectangle kWhole{0, 0, 569, 569};

// A view opened on a 2000 x 1000 image, as the settings button leaves it.
CalibrationView Opened(std::int32_t width = 2000, std::int32_t height = 1000) {
  CalibrationView view;
  view.setImageSize(width, height);
  view.resetViewRect(569, 569);
  return view;
}

using testing::tableWith;

// Collects the boxes in drawing order. The view is not const because painting also renews its
// mapping, which later left presses use.
std::vector<ViewRectangle> Paint(CalibrationView& view, const ControlPointTable& table,
                                 ViewLabels* labels = nullptr) {
  std::vector<ViewRectangle> drawn;
  const ViewLabels l = view.paintMarkers(table, [&](const ViewRectangle& r) { drawn.push_back(r); });
  if (labels) *labels = l;
  return drawn;
}

TEST(CalibrationView, StartsIdleWithWholeBoxesAndNoMapping) {
  const CalibrationView view;
  EXPECT_EQ(view.ViewRect(), kWhole);
  EXPECT_EQ(view.OverviewRect(), (ViewRectangle{0, 0, 151, 151}));
  EXPECT_EQ(view.Mapping().ViewScale, 0.0);
  EXPECT_FALSE(view.ViewBusy());
  EXPECT_FALSE(view.Dragging());
}

TEST(CalibrationView, PaintDrawsMarkersAndReportsLabels) {
  CalibrationView view = Opened();
  const ControlPointTable table = tableWith({{0, 0}, {1999, 999}});
  ViewLabels labels;
  // The scale is 2000 / 569 = 3.51494 image pixels per view pixel. The image is then 284.5 high,
  // leaving 142.25 above it, so (0, 0) lands on (0, 142) and (1999, 999) on (569, 426); a marker
  // reaches 4 to each side.
  EXPECT_EQ(Paint(view, table, &labels),
            (std::vector<ViewRectangle>{{-4, 138, 4, 146}, {565, 422, 573, 430}}));
  EXPECT_EQ(labels, (ViewLabels{"0", "569", "0", "569"}));
  EXPECT_NEAR(view.Mapping().ViewScale, 3.51494, 1e-5);
}

TEST(CalibrationView, WheelZoomsUnlessAButtonIsHeld) {
  CalibrationView view = Opened();
  EXPECT_TRUE(view.wheelNotch(ZoomDirection::In));
  EXPECT_EQ(view.ViewRect(), (ViewRectangle{-29, -29, 597, 597}));

  view.leftPress(10, 10);
  EXPECT_FALSE(view.wheelNotch(ZoomDirection::Out));
  EXPECT_EQ(view.ViewRect(), (ViewRectangle{-29, -29, 597, 597}));
  view.release(MouseButton::Left, 10, 10);

  ControlPointTable table;
  view.rightPress(10, 10, table);
  EXPECT_FALSE(view.wheelNotch(ZoomDirection::Out));
  EXPECT_FALSE(view.release(MouseButton::Right, 10, 10));
  EXPECT_TRUE(view.wheelNotch(ZoomDirection::Out));
  EXPECT_EQ(view.ViewRect(), (ViewRectangle{2, 2, 566, 566}));

  view.resetViewRect(569, 569);
  EXPECT_EQ(view.ViewRect(), kWhole);
}

TEST(CalibrationView, DragPreviewsAndShiftsOnLeftRelease) {
  CalibrationView view = Opened();
  EXPECT_EQ(view.mouseMove(5, 5), std::nullopt);
  view.leftPress(100, 100);
  EXPECT_TRUE(view.Dragging());
  EXPECT_TRUE(view.ViewBusy());
  const auto offset = view.mouseMove(130, 90);
  ASSERT_TRUE(offset);
  EXPECT_EQ(offset->dx, 30);
  EXPECT_EQ(offset->dy, -10);
  EXPECT_EQ(view.ViewRect(), kWhole);  // the preview does not move the view

  EXPECT_TRUE(view.release(MouseButton::Left, 130, 90));
  EXPECT_EQ(view.ViewRect(), (ViewRectangle{30, -10, 599, 559}));
  EXPECT_FALSE(view.Dragging());
  EXPECT_FALSE(view.ViewBusy());

  view.leftPress(200, 200);
  EXPECT_TRUE(view.release(MouseButton::Left, 200, 200));
  EXPECT_EQ(view.ViewRect(), (ViewRectangle{30, -10, 599, 559}));
}

TEST(CalibrationView, OtherButtonEndsPreviewButLeftReleaseStillShifts) {
  CalibrationView view = Opened();
  view.leftPress(100, 100);
  EXPECT_FALSE(view.release(MouseButton::Other, 120, 120));
  EXPECT_FALSE(view.Dragging());
  EXPECT_FALSE(view.ViewBusy());
  EXPECT_EQ(view.mouseMove(140, 140), std::nullopt);
  EXPECT_TRUE(view.release(MouseButton::Left, 150, 80));
  EXPECT_EQ(view.ViewRect(), (ViewRectangle{50, -20, 619, 549}));
  // A second left release has no press behind it.
  EXPECT_FALSE(view.release(MouseButton::Left, 300, 300));
  EXPECT_EQ(view.ViewRect(), (ViewRectangle{50, -20, 619, 549}));
}

TEST(CalibrationView, LeftPressLeavesTheWholeImageInTheOverview) {
  CalibrationView view;
  view.setImageSize(2000, 1000);
  view.resetViewRect(2000, 2000);  // scale 1: view (x, y) is image (x, y - 500)
  const ControlPointTable table;
  Paint(view, table);
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{{100, 550}, {1900, 1400}, {-3, 400}}) {
    view.leftPress(x, y);
    view.release(MouseButton::Left, x, y);
    EXPECT_EQ(view.OverviewRect(), (ViewRectangle{0, 0, 151, 151})) << x << "," << y;
  }
}

TEST(CalibrationView, RightPressPreparesNewPointOrOpensTheNearOne) {
  CalibrationView view = Opened();
  ControlPointTable table;
  // No paint has run, so the right press works out the mapping itself: 284 * 3.51494 gives 998 and
  // (284 - 142.25) * 3.51494 gives 498. The title is the point count plus one.
  CalibrationView::Pick pick = view.rightPress(284, 284, table);
  EXPECT_FALSE(pick.showDialog);
  EXPECT_EQ(pick.fields.title, "1");
  EXPECT_EQ(pick.fields.inX, "998");
  EXPECT_EQ(pick.fields.inY, "498");
  EXPECT_TRUE(pick.fields.outX.isEmpty());
  EXPECT_TRUE(pick.fields.outY.isEmpty());
  view.release(MouseButton::Right, 284, 284);

  // Point 2 lies 14 image pixels off in both directions, which is 14 / 3.51494 = 3.98 view pixels
  // and just inside the marker's 4; point 3 is hit exactly. Row order decides, not distance.
  table = tableWith({{2000, 0}, {1012, 484}, {998, 498}});
  pick = view.rightPress(284, 284, table);
  EXPECT_TRUE(pick.showDialog);
  EXPECT_EQ(pick.fields.title, "2");  // first of rows 2 and 3 in reach
  EXPECT_EQ(pick.fields.inX, "1012");
  EXPECT_EQ(pick.fields.outX, "w2");

  // A click beside the image is handed over as it is.
  pick = view.rightPress(0, 0, table);
  EXPECT_EQ(pick.fields.title, "4");
  EXPECT_EQ(pick.fields.inX, "0");
  EXPECT_EQ(pick.fields.inY, "-500");
}

TEST(CalibrationView, BadCellStopsPaintAfterEarlierMarkersAndStopsPick) {
  CalibrationView view = Opened();
  ControlPointTable table = tableWith({{1000, 500}, {10, 10}});
  // A position that is no number stops the paint (one with decimals, from a
  // points file, is a position: ControlPointTable rounds it).
  table.setCell(2, Column::IX, "12x5");
  std::vector<ViewRectangle> drawn;
  EXPECT_THROW(view.paintMarkers(table, [&](const ViewRectangle& r) { drawn.push_back(r); }),
               ConversionError);
  ASSERT_EQ(drawn.size(), 1u);
  const auto v = ImageToView(view.Mapping(), view.ViewRect(), 1000, 500);
  EXPECT_EQ(drawn[0], markerBox(v));

  // Rows are read only until one is hit: this click misses row 1 and so meets the bad cell in row
  // 2.
  EXPECT_THROW(view.rightPress(0, 0, table), ConversionError);
  EXPECT_NO_THROW(view.rightPress(284, 284, table));  // row 1 is hit first
}

TEST(CalibrationView, EmptyImageDrawsNothingAndPicksTheOrigin) {
  CalibrationView view = Opened(0, 0);
  const ControlPointTable table = tableWith({{0, 0}});
  ViewLabels labels;
  EXPECT_TRUE(Paint(view, table, &labels).empty());
  EXPECT_EQ(labels, (ViewLabels{"0", "569", "0", "569"}));
  EXPECT_EQ(view.BringPointIntoView(0, 0), std::nullopt);
  EXPECT_EQ(view.ViewRect(), kWhole);
  const CalibrationView::Pick pick = view.rightPress(400, 100, table);
  EXPECT_TRUE(pick.showDialog);  // every click maps to (0, 0), where the point is
  EXPECT_EQ(pick.fields.title, "1");
}

TEST(CalibrationView, BringPointIntoViewPansToTheBoxCentreAndHighlightsThere) {
  CalibrationView view = Opened();
  const ViewMapping opening = UpdateViewMapping(kWhole, 2000, 1000);
  EXPECT_EQ(view.BringPointIntoView(1000, 500), highlightBox(ImageToView(opening, kWhole, 1000, 500)));
  EXPECT_EQ(view.ViewRect(), kWhole);

  for (int i = 0; i < 10; ++i) view.wheelNotch(ZoomDirection::In);
  view.leftPress(0, 0);
  view.release(MouseButton::Left, 250, -40);
  const ViewRectangle before = view.ViewRect();
  const auto box = view.BringPointIntoView(1990, 990);
  ASSERT_TRUE(box);
  EXPECT_NE(view.ViewRect(), before);
  const auto marker = markerBox(ImageToView(view.Mapping(), view.ViewRect(), 1990, 990));
  EXPECT_EQ(box, marker);
  EXPECT_LE(std::abs(box->Left - 280), 1);
  EXPECT_LE(std::abs(box->Top - 280), 1);
}

}  // namespace
}  // namespace rl
