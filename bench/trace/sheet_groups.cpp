#include "bench/trace/sheet_groups.h"

#include <algorithm>
#include <utility>

#include "bench/trace/curve_samples.h"

namespace rl::bench {

namespace {

constexpr int kGap = 16;  // px of paper between groups and around a sheet

struct Box {
  double left = INFINITY;
  double top = INFINITY;
  double right = -INFINITY;
  double bottom = -INFINITY;
};

Box inkBox(const Group& g) {
  Box box;
  for (const DrawnPrimitive& d : g) {
    const double h = d.primitive.width / 2;
    for (const auto& part : sampleShape(d.primitive.shape))
      for (const Vec2 p : part) {
        box.left = std::min(box.left, p.x - h);
        box.top = std::min(box.top, p.y - h);
        box.right = std::max(box.right, p.x + h);
        box.bottom = std::max(box.bottom, p.y + h);
      }
  }
  return box;
}

}  // namespace

std::vector<TestSheet> packGroups(std::vector<Group> groups, int side, const std::string& prefix) {
  // Shelves, tallest groups first; whole pixels of offset keep each group's
  // fractional placement.
  std::vector<std::pair<Box, Group*>> boxes;
  for (Group& g : groups) boxes.push_back({inkBox(g), &g});
  std::stable_sort(boxes.begin(), boxes.end(), [](const auto& a, const auto& b) {
    return a.first.bottom - a.first.top > b.first.bottom - b.first.top;
  });
  std::vector<TestSheet> sheets;
  double x = side;
  double y = side;
  double shelf = 0;
  for (auto& [box, group] : boxes) {
    const double w = box.right - box.left;
    const double h = box.bottom - box.top;
    if (x + w + kGap > side) {
      x = kGap;
      y += shelf + kGap;
      shelf = 0;
    }
    if (y + h + kGap > side) {
      sheets.push_back({prefix + " " + std::to_string(sheets.size() + 1), side, side, 400, {}});
      x = kGap;
      y = kGap;
      shelf = 0;
    }
    const Vec2 by{std::ceil(x - box.left), std::ceil(y - box.top)};
    for (DrawnPrimitive& d : *group) {
      d.primitive.shape = movedShape(d.primitive.shape, 1, by);
      sheets.back().drawn.push_back(d);
    }
    x += w + kGap + 1;
    shelf = std::max(shelf, h + 1);
  }
  return sheets;
}

}  // namespace rl::bench
