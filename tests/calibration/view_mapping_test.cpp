#include "calibration/view_mapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace rl {
namespace {

constexpr ViewRectangle kWhole{0, 0, 569, 569};
constexpr std::int32_t kMax32 = std::numeric_limits<std::int32_t>::max();

TEST(ViewMapping, FitsWideImageAndCentresItVertically) {
  // The scale is image pixels per view pixel, set by the tighter axis: 2000 / 569 = 3.51494.
  // Offsets are in image pixels: the square view spans 2000 rows, the image fills 1000, and half
  // the slack is 500.
  const ViewMapping m = UpdateViewMapping(kWhole, 2000, 1000);
  EXPECT_NEAR(m.ViewScale, 3.51494, 1e-5);
  EXPECT_EQ(m.ViewOffsetX, 0.0);
  EXPECT_NEAR(m.ViewOffsetY, 500.0, 1e-9);

  const RealPoint first = ImageToView(m, kWhole, 0, 0);
  EXPECT_NEAR(first.x, 0.0, 1e-9);
  // 500 / 3.51494 = 142.25 view pixels of blank space above the first row.
  EXPECT_NEAR(first.y, 142.25, 1e-9);
  const RealPoint last = ImageToView(m, kWhole, 1999, 999);
  EXPECT_NEAR(last.x, 568.72, 0.005);
  EXPECT_NEAR(last.y, 426.47, 0.005);

  EXPECT_EQ(markerBox(first), (ViewRectangle{-4, 138, 4, 146}));
  // The point rounds to (569, 426) before four pixels are taken to each side.
  EXPECT_EQ(markerBox(last), (ViewRectangle{565, 422, 573, 430}));
}

TEST(ViewMapping, FitsTallImageAndCentresItHorizontally) {
  const ViewRectangle rect{10, 20, 110, 120};
  const ViewMapping m = UpdateViewMapping(rect, 100, 400);
  // The numbers here are exact in binary, so equality is compared without a tolerance.
  EXPECT_EQ(m.ViewScale, 4.0);
  EXPECT_EQ(m.ViewOffsetX, 150.0);
  EXPECT_EQ(m.ViewOffsetY, 0.0);
  const RealPoint v = ImageToView(m, rect, 0, 0);
  EXPECT_EQ(v.x, 10 + 150.0 / 4);
  EXPECT_EQ(v.y, 20.0);
}

TEST(ViewMapping, ViewToImageInvertsImageToView) {
  const ViewRectangle rect{-37, 12, 700, 749};
  const ViewMapping m = UpdateViewMapping(rect, 1234, 567);
  const RealPoint v = ImageToView(m, rect, 321, 45);
  const RealPoint back = ViewToImage(m, rect, v.x, v.y);
  EXPECT_NEAR(back.x, 321.0, 1e-9);
  EXPECT_NEAR(back.y, 45.0, 1e-9);

  const ViewMapping opening = UpdateViewMapping(kWhole, 2000, 1000);
  // 284 * 3.51494 = 998.24 image pixels; the vertical result is that less the offset of 500.
  const RealPoint pick = ViewToImage(opening, kWhole, 284, 284);
  EXPECT_NEAR(pick.x, 998.24, 0.005);
  EXPECT_NEAR(pick.y, 498.24, 0.005);
}

TEST(ViewMapping, EmptyImageOrRectangleLeavesMappingUndefinedButPickable) {
  for (const auto& [rect, w, h] : std::vector<std::tuple<ViewRectangle, int, int>>{
           {kWhole, 0, 0}, {ViewRectangle{5, 5, 5, 100}, 10, 10}, {ViewRectangle{5, 5, 100, 5}, 10, 10}}) {
    const ViewMapping m = UpdateViewMapping(rect, w, h);
    EXPECT_FALSE(isDefined(m));
    const RealPoint p = ViewToImage(m, rect, 300, 300);
    // An undefined mapping must still turn a click into finite coordinates, so the inverse may not
    // divide by a zero scale or size.
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
  // One zero dimension is allowed, because the other still gives a positive scale.
  EXPECT_TRUE(isDefined(UpdateViewMapping(kWhole, 0, 10)));
  EXPECT_TRUE(isDefined(UpdateViewMapping(kWhole, 10, 0)));
}

// The range is judged after rounding: 2147483647.4 rounds down and fits, while 2147483647.5 ties
// to the even 2147483648 and is refused. At the lower end -2147483648.5 ties back into range.
TEST(ViewMapping, RoundingIsHalvesToEvenAndRangeChecked) {
  struct Case {
    long double value;
    std::optional<std::int32_t> expected;
  };
  const std::vector<Case> cases{{0.5L, 0},
                                {1.5L, 2},
                                {2.5L, 2},
                                {-0.5L, 0},
                                {-1.5L, -2},
                                {998.24L, 998},
                                {2147483647.4L, kMax32},
                                {2147483647.5L, std::nullopt},
                                {-2147483648.5L, std::numeric_limits<std::int32_t>::min()},
                                {-2147483649.0L, std::nullopt},
                                {std::numeric_limits<long double>::quiet_NaN(), std::nullopt},
                                {std::numeric_limits<long double>::infinity(), std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(roundToInt32(c.value), c.expected) << static_cast<double>(c.value);
  EXPECT_EQ(roundToInt64(1e19L), std::nullopt);
  EXPECT_EQ(roundToInt64(-9223372036854775808.0L), std::numeric_limits<std::int64_t>::min());
}

ViewRectangle zoomed(ViewRectangle rect, const std::vector<ZoomDirection>& notches) {
  // A notch that changes nothing still counts as success. EXPECT is needed here because ASSERT
  // works only in functions returning void.
  for (const ZoomDirection d : notches) EXPECT_TRUE(zoomStep(rect, d));
  return rect;
}

TEST(ZoomStep, WorkedSequences) {
  using enum ZoomDirection;
  struct Case {
    std::vector<ZoomDirection> notches;
    ViewRectangle expected;
  };
  // A notch scales the width by 1.1 or 0.9 about the integer centre, then rounds each edge. In:
  // 569 * 1.1 / 2 = 312.95, so 284 - 312.95 gives -29 and 284 + 312.95 gives 597. The rounded
  // result feeds the next notch, so In then Out ends 564 wide, not 569.
  const std::vector<Case> cases{
      {{In}, {-29, -29, 597, 597}},
      {{Out}, {28, 28, 540, 540}},
      {{In, Out}, {2, 2, 566, 566}},
      {std::vector<ZoomDirection>(37, Out), {279, 279, 289, 289}},
      {std::vector<ZoomDirection>(38, Out), {280, 280, 288, 288}},
      {std::vector<ZoomDirection>(45, Out), {280, 280, 288, 288}},
  };
  for (const Case& c : cases) EXPECT_EQ(zoomed(kWhole, c.notches), c.expected) << c.notches.size();
  // An 8-pixel rectangle stays at 8 pixels in both directions.
  EXPECT_EQ(zoomed({280, 280, 288, 288}, {In, In, In}), (ViewRectangle{280, 280, 288, 288}));
}

TEST(ZoomStep, CentreTruncatesTowardZero) {
  // (-5 + 0) / 2 is -2, not -3: half-width 2.25 gives -4.25 and -0.25.
  ViewRectangle rect{-5, -5, 0, 0};
  ASSERT_TRUE(zoomStep(rect, ZoomDirection::Out));
  // A centre of -3 would have given edges -5 and -1, so this tells the two ways of halving apart.
  EXPECT_EQ(rect, (ViewRectangle{-4, -4, 0, 0}));
}

TEST(ZoomStep, RefusesNotchesBeyond32Bits) {
  ViewRectangle rect = kWhole;
  int notches = 0;
  while (zoomStep(rect, ZoomDirection::In)) {
    ++notches;
    // Stops the test if zooming in is never refused.
    ASSERT_LT(notches, 1000);
    // Widths near the limit exceed 2^31, so the subtraction is done in 64 bits.
    ASSERT_GT(static_cast<std::int64_t>(rect.Right) - rect.Left, 0);
  }
  EXPECT_GT(notches, 150);
  const ViewRectangle stuck = rect;
  EXPECT_FALSE(zoomStep(rect, ZoomDirection::In));
  EXPECT_EQ(rect, stuck);
  // Zooming out from the limit still works.
  EXPECT_TRUE(zoomStep(rect, ZoomDirection::Out));
  EXPECT_LT(static_cast<std::int64_t>(rect.Right) - rect.Left,
            static_cast<std::int64_t>(stuck.Right) - stuck.Left);
}

TEST(ShiftRect, MovesBothEdgesOrRefusesBeyond32Bits) {
  EXPECT_EQ(shiftRect(kWhole, 30, -10), (ViewRectangle{30, -10, 599, 559}));
  EXPECT_EQ(shiftRect(kWhole, 0, 0), kWhole);
  const ViewRectangle edge{kMax32 - 100, 0, kMax32 - 10, 90};
  // 11 would put the right edge one past the maximum, so neither edge moves; 10 lands exactly on
  // it.
  EXPECT_EQ(shiftRect(edge, 11, 0), edge);
  EXPECT_EQ(shiftRect(edge, 10, 0), (ViewRectangle{kMax32 - 90, 0, kMax32, 90}));
  EXPECT_EQ(shiftRect(kWhole, 0, std::numeric_limits<std::int64_t>::min()), kWhole);
  // The sum overflows even 64 bits here, so adding first and checking the range afterwards would
  // not be enough.
  EXPECT_FALSE(tryShiftRect(edge, std::numeric_limits<std::int64_t>::max(), 0));
}

TEST(BringIntoView, LeavesVisiblePointAndHighlightsItUnrounded) {
  const ViewMapping m = UpdateViewMapping(kWhole, 2000, 1000);
  const auto b = BringPointIntoView(m, kWhole, 569, 569, 1000, 500);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->rect, kWhole);
  const RealPoint p = ImageToView(m, kWhole, 1000, 500);
  // The highlight keeps the exact position; rounding is left to highlightBox.
  EXPECT_EQ(b->highlight.x, p.x);
  EXPECT_EQ(b->highlight.y, p.y);
}

TEST(BringIntoView, PansOffScreenPointToPaintBoxCentreEvenAfterADrag) {
  // zoomed in and dragged aside, so the rectangle's centre is not the box's.
  const ViewRectangle rect{-3000, -2500, 4000, 4500};
  const ViewMapping m = UpdateViewMapping(rect, 2000, 1000);
  ASSERT_GE(ImageToView(m, rect, 1900, 900).x, 569.0);
  const auto b = BringPointIntoView(m, rect, 569, 569, 1900, 900);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->rect.Right - b->rect.Left, rect.Right - rect.Left);
  EXPECT_EQ(b->rect.Bottom - b->rect.Top, rect.Bottom - rect.Top);
  // The old mapping still serves the moved rectangle, because panning keeps its size.
  const RealPoint now = ImageToView(m, b->rect, 1900, 900);
  EXPECT_NEAR(now.x, b->highlight.x, 1e-9);
  EXPECT_NEAR(now.y, b->highlight.y, 1e-9);
  // The rectangle moves by whole pixels, so the point can miss the centre, 284.5, by up to half a
  // pixel.
  EXPECT_LE(std::fabs(now.x - 284.5), 0.5);
  EXPECT_LE(std::fabs(now.y - 284.5), 0.5);
}

TEST(BringIntoView, GivesUpWhenUndefinedOrBeyond32Bits) {
  EXPECT_FALSE(BringPointIntoView(ViewMapping{}, kWhole, 569, 569, 10, 10));
  // A rectangle almost 2^31 wide whose left edge lies just off the box: moving
  // its corner pixel to the centre would push the right edge past 32 bits.
  const ViewRectangle huge{-100, -100, kMax32 - 200, kMax32 - 200};
  const ViewMapping m = UpdateViewMapping(huge, 1000, 1000);
  EXPECT_FALSE(BringPointIntoView(m, huge, 569, 569, 0, 0));
}

TEST(Boxes, MarkerAndHighlightAreEightPixelsAcrossOrAbsentWhenFarOut) {
  // Ties go to the even number: 284.5 becomes 284 and 285.5 becomes 286.
  EXPECT_EQ(markerBox({284.5, 285.5}), (ViewRectangle{280, 282, 288, 290}));
  EXPECT_EQ(highlightBox({284.5, 285.5}), (ViewRectangle{280, 282, 288, 290}));
  EXPECT_EQ(highlightBox({10.2, -3.7}), (ViewRectangle{6, -8, 14, 0}));
  EXPECT_EQ(markerBox({1e12, 0}), std::nullopt);
  // The centre itself fits in 32 bits, but the right edge four pixels further on does not.
  EXPECT_EQ(markerBox({kMax32 - 2.0, 0}), std::nullopt);
  EXPECT_EQ(highlightBox({0, -1e300}), std::nullopt);
}

}  // namespace
}  // namespace rl
