// The centre-line trace on sheets that are no drawing, where work could grow
// with the square of the ink: 50 % noise on A0 at 400 dpi, a photo-like
// patch of 1500² dithered by Floyd and Steinberg on a sheet with line work,
// a checkerboard of single pixels 14032² and a spiral of 400 turns. The ink
// rows are made as they are read, so that the process holds nothing but
// what the stage under test holds.
//
// Usage: trace_pathology SHEET MODE [DIVISOR]
//   SHEET   noise | dither | checkerboard | spiral
//   MODE    runs (every run of ink found, as the runs output does) or
//           centerline (the trace, its entities counted)
//   DIVISOR makes the sheet's sides that many times smaller (default 1)
// Prints one line: sheet, mode, size, seconds, peak resident MiB, entities
// and, for the trace, the entities by kind (in the order of rl::Entity:
// lines, arcs, circles, polylines, points) and the longest time between two
// of its checkpoints, which bounds how long a stop waits.
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "ink/ink_rows.h"
#include "trace/centerline_trace.h"

namespace {

using Clock = std::chrono::steady_clock;

// Rows made by a function of the row number, one bit a pixel.
class MadeRows final : public rl::InkRows {
 public:
  using Maker = std::function<void(std::int32_t y, rl::InkWord* row)>;
  MadeRows(std::int32_t width, std::int32_t height, Maker make)
      : make_(std::move(make)), row_(rl::inkWordCount(width)) {
    width_ = width;
    height_ = height;
  }
  const rl::InkWord* next() override {
    if (next_ >= height_) return nullptr;
    std::fill(row_.begin(), row_.end(), 0);
    make_(next_++, row_.data());
    return row_.data();
  }

 private:
  Maker make_;
  std::vector<rl::InkWord> row_;
  std::int32_t next_ = 0;
};

void setPixel(rl::InkWord* row, std::int32_t x) { row[x >> 6] |= rl::InkWord{1} << (x & 63); }

// Half the pixels ink, at random, the same for every run.
std::unique_ptr<rl::InkRows> noiseSheet(int divisor) {
  const std::int32_t width = 14032 / divisor, height = 19866 / divisor;
  return std::make_unique<MadeRows>(width, height, [width](std::int32_t y, rl::InkWord* row) {
    std::mt19937_64 bits(0x5eed0000u + static_cast<unsigned>(y));
    const std::size_t words = rl::inkWordCount(width);
    for (std::size_t i = 0; i < words; ++i) row[i] = bits();
    if (width % 64 != 0) row[words - 1] &= (rl::InkWord{1} << (width % 64)) - 1;
  });
}

std::unique_ptr<rl::InkRows> checkerboardSheet(int divisor) {
  const std::int32_t side = 14032 / divisor;
  return std::make_unique<MadeRows>(side, side, [side](std::int32_t y, rl::InkWord* row) {
    for (std::int32_t x = y & 1; x < side; x += 2) setPixel(row, x);
  });
}

// An Archimedean spiral of 400 turns 8 px apart, 3 px wide.
std::unique_ptr<rl::InkRows> spiralSheet(int divisor) {
  const int turns = 400 / divisor;
  const double pitch = 8.0, halfWidth = 1.5;
  const double reach = pitch * turns + 20.0;
  const auto side = static_cast<std::int32_t>(2 * reach);
  return std::make_unique<MadeRows>(side, side, [=](std::int32_t y, rl::InkWord* row) {
    for (std::int32_t x = 0; x < side; ++x) {
      const double dx = x - reach, dy = y - reach;
      const double r = std::hypot(dx, dy);
      const double turn = std::atan2(dy, dx) / (2.0 * std::numbers::pi);  // -½ .. ½
      // Radius pitch · (k + turn + ½) of turn k.
      const double k = std::round(r / pitch - turn - 0.5);
      if (k < 0 || k >= turns) continue;
      if (std::abs(r - pitch * (k + turn + 0.5)) <= halfWidth) setPixel(row, x);
    }
  });
}

// A photo-like patch of 1500² (soft blobs over a gradient), dithered by
// Floyd and Steinberg, on a sheet of 4000 × 3000 with a frame and lines
// that run up to the patch.
std::unique_ptr<rl::InkRows> ditherSheet(int divisor) {
  const std::int32_t width = 4000 / divisor, height = 3000 / divisor, patch = 1500 / divisor;
  const std::int32_t left = 1200 / divisor, top = 700 / divisor;
  auto error = std::make_shared<std::vector<double>>(2 * (patch + 2), 0.0);
  return std::make_unique<MadeRows>(width, height, [=](std::int32_t y, rl::InkWord* row) {
    const auto line = [&](std::int32_t from, std::int32_t to) {
      for (std::int32_t x = std::max(0, from); x < std::min(width, to); ++x) setPixel(row, x);
    };
    if (y < 3 || y >= height - 3) line(0, width);
    line(0, 3);
    line(width - 3, width);
    if (y % 97 < 2 && (y < top || y >= top + patch)) line(40, width - 40);
    if (y < top || y >= top + patch) return;
    const std::int32_t py = y - top;
    double* here = error->data() + (py & 1) * (patch + 2) + 1;
    double* below = error->data() + ((py + 1) & 1) * (patch + 2) + 1;
    std::fill(below - 1, below + patch + 1, 0.0);
    for (std::int32_t px = 0; px < patch; ++px) {
      const double u = double(px) / patch, v = double(py) / patch;
      double grey = 0.15 + 0.7 * u * v + 0.25 * std::sin(11.0 * u) * std::cos(7.0 * v) +
                    0.3 * std::exp(-40.0 * ((u - 0.3) * (u - 0.3) + (v - 0.6) * (v - 0.6)));
      grey = std::clamp(grey, 0.0, 1.0) + here[px];
      const double ink = grey >= 0.5 ? 1.0 : 0.0;
      if (ink > 0) setPixel(row, left + px);
      const double e = grey - ink;
      here[px + 1] += e * 7 / 16;
      below[px - 1] += e * 3 / 16;
      below[px] += e * 5 / 16;
      below[px + 1] += e * 1 / 16;
    }
  });
}

// Entities by kind, in the order of rl::Entity's alternatives.
class CountingSink final : public rl::DrawingSink {
 public:
  void add(const rl::Entity& entity) override { ++kinds[entity.index()]; }
  std::array<std::int64_t, std::variant_size_v<rl::Entity>> kinds{};
};

class TimedProgress final : public rl::TraceProgress {
 public:
  bool checkpoint(rl::TraceStage, std::int64_t, std::int64_t) override {
    const Clock::time_point now = Clock::now();
    longest = std::max(longest, std::chrono::duration<double>(now - last_).count());
    last_ = now;
    return true;
  }
  double longest = 0.0;

 private:
  Clock::time_point last_ = Clock::now();
};

double peakMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: trace_pathology noise|dither|checkerboard|spiral runs|centerline [DIVISOR]\n");
    return 2;
  }
  const std::string sheet = argv[1], mode = argv[2];
  const int divisor = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
  std::unique_ptr<rl::InkRows> rows;
  if (sheet == "noise") rows = noiseSheet(divisor);
  if (sheet == "dither") rows = ditherSheet(divisor);
  if (sheet == "checkerboard") rows = checkerboardSheet(divisor);
  if (sheet == "spiral") rows = spiralSheet(divisor);
  if (!rows || (mode != "runs" && mode != "centerline")) {
    std::fprintf(stderr, "unknown sheet or mode\n");
    return 2;
  }
  const std::int32_t width = rows->width(), height = rows->height();
  const Clock::time_point start = Clock::now();
  std::int64_t entities = 0;
  double longest = 0.0;
  std::array<std::int64_t, std::variant_size_v<rl::Entity>> kinds{};
  if (mode == "runs") {
    std::vector<rl::PixelRun> runs;
    while (const rl::InkWord* row = rows->next()) {
      rl::findInkRuns(row, width, runs);
      entities += static_cast<std::int64_t>(runs.size());
    }
  } else {
    CountingSink sink;
    TimedProgress progress;
    rl::traceCenterlines(*rows, sink, progress);
    for (const std::int64_t n : sink.kinds) entities += n;
    kinds = sink.kinds;
    longest = progress.longest;
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("%-12s %-10s %6d x %-6d %8.2f s %8.1f MiB %10lld entities", sheet.c_str(), mode.c_str(), width,
              height, seconds, peakMiB(), static_cast<long long>(entities));
  if (mode == "centerline") {
    std::printf(" (");
    for (std::size_t k = 0; k < kinds.size(); ++k)
      std::printf("%s%lld", k ? " " : "", static_cast<long long>(kinds[k]));
    std::printf(")  longest gap %.3f s", longest);
  }
  std::printf("\n");
  return 0;
}
