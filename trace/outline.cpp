#include "trace/outline.h"

#include <algorithm>
#include <bit>
#include <unordered_set>

namespace rl::centerline {
namespace {

struct Corner {
  std::int32_t x;  // the point (x − ½, y − ½)
  std::int32_t y;
};

constexpr Corner kHeadings[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};  // E, S, W, N (y down)
constexpr int kNorth = 3;

// The pixels right and left of the edge leaving `c` by heading h.
bool inkRightOf(const BitRaster& mask, Corner c, int h) {
  const Corner d = kHeadings[h], r = kHeadings[(h + 1) & 3];
  return mask.at(std::min({c.x, c.x + d.x, c.x + r.x}), std::min({c.y, c.y + d.y, c.y + r.y}));
}
bool inkLeftOf(const BitRaster& mask, Corner c, int h) {
  const Corner d = kHeadings[h], l = kHeadings[(h + 3) & 3];
  return mask.at(std::min({c.x, c.x + d.x, c.x + l.x}), std::min({c.y, c.y + d.y, c.y + l.y}));
}

class OutlineWalker {
 public:
  explicit OutlineWalker(const BitRaster& mask) : mask_(mask) {}

  // The ring starting up the west edge of pixel (x, y), ink kept on the right.
  std::vector<Vec2> walkFrom(std::int32_t x, std::int32_t y) {
    std::vector<Vec2> ring;
    const Corner start{x, y + 1};
    Corner at = start;
    int heading = kNorth;
    for (;;) {
      if (heading == kNorth) seen_.insert(key(at.x, at.y - 1));
      ring.push_back({at.x - 0.5 + 0.5 * kHeadings[heading].x, at.y - 0.5 + 0.5 * kHeadings[heading].y});
      at = {at.x + kHeadings[heading].x, at.y + kHeadings[heading].y};
      // Left first: through a corner where ink pixels touch diagonally.
      int next = heading;
      for (const int turn : {3, 0, 1}) {
        const int h = (heading + turn) & 3;
        if (inkRightOf(mask_, at, h) && !inkLeftOf(mask_, at, h)) {
          next = h;
          break;
        }
      }
      heading = next;
      if (at.x == start.x && at.y == start.y && heading == kNorth) break;
    }
    return ring;
  }

  bool seen(std::int32_t x, std::int32_t y) const { return seen_.count(key(x, y)) != 0; }

 private:
  std::int64_t key(std::int32_t x, std::int32_t y) const { return std::int64_t{y} * (mask_.width() + 1) + x; }

  const BitRaster& mask_;
  std::unordered_set<std::int64_t> seen_;
};

}  // namespace

std::vector<std::vector<Vec2>> traceOutlines(const BitRaster& mask, TraceGate& gate,
                                             std::int64_t progressBase) {
  std::vector<std::vector<Vec2>> rings;
  OutlineWalker walker(mask);
  for (std::int32_t y = 0; y < mask.height(); ++y) {
    gate.poll(progressBase + y);
    const InkWord* row = mask.row(y);
    for (std::int32_t i = 0; i < mask.stride(); ++i) {
      const InkWord west = (row[i] << 1) | (i > 0 ? row[i - 1] >> 63 : 0);
      for (InkWord starts = row[i] & ~west; starts != 0; starts &= starts - 1) {
        const std::int32_t x = i * 64 + std::countr_zero(starts);
        if (!walker.seen(x, y)) rings.push_back(walker.walkFrom(x, y));
      }
    }
  }
  return rings;
}

}  // namespace rl::centerline
