#include "imaging/kit/image_renderer.h"

#include <QPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "imaging/kit/image_placement.h"
#include "imaging/kit/reduced_levels.h"

namespace rl {

namespace {

// Pixels of the rendered target are squares of a grid; grid pixel g covers
// image edges [alpha·g + beta, alpha·(g + 1) + beta) on each axis, where image
// pixel i spans the edges [i, i + 1) (its image positions [i − ½, i + ½)).
struct AxisMap {
  long double alpha = 1;
  long double beta = 0;
  // The same map as the view's pick computes it: grid g is view position
  // (g − shift) / ratio, whose image position (view − left) · scale − offset
  // is rounded to double.
  long double ratio = 1;
  long double shift = 0;
  long double left = 0;
  long double scale = 1;
  long double offset = 0;
  long double edgeAt(int g) const {
    return static_cast<double>(((g - shift) / ratio - left) * scale - offset) + 0.5L;
  }
};

// The box filter of one axis: for each target pixel, its source taps.
struct AxisTaps {
  std::vector<int> start;       // first tap of pixel i in index / weight
  std::vector<int> index;       // source pixel
  std::vector<float> weight;    // covered share of the target pixel
  std::vector<float> coverage;  // sum of the pixel's weights
  int lowest = 0;               // smallest and one past the largest source pixel used
  int highest = 0;
};

// Source extent is `extent` level pixels (fractional at the far edge).
AxisTaps makeTaps(const AxisMap& map, long double levelFactor, long double extent, int levelSize, int g0,
                  int g1) {
  AxisTaps taps;
  taps.lowest = levelSize;
  taps.start.reserve(static_cast<std::size_t>(g1 - g0) + 1);
  // Zoomed in, a grid pixel shows the one image pixel under its leading
  // edge, the pixel a pick there finds; no pixel is blended with its
  // neighbour across a boundary that the pick does not see.
  const bool nearest = map.alpha <= 1 && levelFactor == 1;
  for (int g = g0; g < g1; ++g) {
    taps.start.push_back(static_cast<int>(taps.index.size()));
    if (nearest) {
      const long double e = map.edgeAt(g);
      const bool inside = e >= 0 && e < extent;
      if (inside) {
        const int i = std::min(levelSize - 1, static_cast<int>(std::floor(e)));
        taps.index.push_back(i);
        taps.weight.push_back(1.0f);
        taps.lowest = std::min(taps.lowest, i);
        taps.highest = std::max(taps.highest, i + 1);
      }
      taps.coverage.push_back(inside ? 1.0f : 0.0f);
      continue;
    }
    const long double a = (map.alpha * g + map.beta) / levelFactor;
    const long double b = (map.alpha * (g + 1.0L) + map.beta) / levelFactor;
    const long double lo = std::max(a, 0.0L);
    const long double hi = std::min(b, extent);
    float sum = 0;
    if (hi > lo) {
      const int i0 = static_cast<int>(std::floor(lo));
      const int i1 = std::min(levelSize, static_cast<int>(std::ceil(hi)));
      for (int i = i0; i < i1; ++i) {
        const long double share = (std::min<long double>(hi, i + 1) - std::max<long double>(lo, i)) / (b - a);
        if (share <= 0) continue;
        taps.index.push_back(i);
        taps.weight.push_back(static_cast<float>(share));
        sum += static_cast<float>(share);
      }
      taps.lowest = std::min(taps.lowest, i0);
      taps.highest = std::max(taps.highest, i1);
    }
    taps.coverage.push_back(sum);
  }
  taps.start.push_back(static_cast<int>(taps.index.size()));
  if (taps.highest <= taps.lowest) taps.lowest = taps.highest = 0;
  return taps;
}

// Reads rows of level k as bytes of `channels` per pixel, columns from `lowest`.
class LevelRows {
 public:
  LevelRows(const StoredImage& image, const ReducedLevel* level, int channels, int lowest, int highest)
      : image_(image), level_(level), channels_(channels), lowest_(lowest), highest_(highest) {}
  const std::uint8_t* row(int y) {
    if (level_) return level_->row(y) + static_cast<std::size_t>(lowest_) * channels_;
    return sourceRowSpan(image_, y, lowest_, highest_, scratch_);
  }

 private:
  const StoredImage& image_;
  const ReducedLevel* level_;
  int channels_;
  int lowest_;
  int highest_;
  std::vector<std::uint8_t> scratch_;
};

template <int channels>
void filter(LevelRows& rows, const AxisTaps& cols, const AxisTaps& lines, QImage& out) {
  const int width = out.width();
  std::vector<float> acc(static_cast<std::size_t>(width) * channels);
  for (int r = 0; r < out.height(); ++r) {
    std::fill(acc.begin(), acc.end(), 0.0f);
    for (int t = lines.start[r]; t < lines.start[r + 1]; ++t) {
      const std::uint8_t* src = rows.row(lines.index[t]);
      const float wv = lines.weight[t];
      for (int c = 0; c < width; ++c) {
        float sum[channels] = {};
        for (int k = cols.start[c]; k < cols.start[c + 1]; ++k) {
          const std::uint8_t* p = src + static_cast<std::size_t>(cols.index[k] - cols.lowest) * channels;
          for (int ch = 0; ch < channels; ++ch) sum[ch] += cols.weight[k] * p[ch];
        }
        for (int ch = 0; ch < channels; ++ch) acc[c * channels + ch] += wv * sum[ch];
      }
    }
    auto* o = reinterpret_cast<QRgb*>(out.scanLine(r));
    for (int c = 0; c < width; ++c) {
      const float coverage = cols.coverage[c] * lines.coverage[r];
      const int a = std::clamp(static_cast<int>(std::lround(255.0f * coverage)), 0, 255);
      auto channel = [&](int ch) {
        return std::clamp(static_cast<int>(std::lround(acc[c * channels + ch])), 0, a);
      };
      if constexpr (channels == 1) {
        const int v = channel(0);
        o[c] = qRgba(v, v, v, a);
      } else {
        o[c] = qRgba(channel(0), channel(1), channel(2), a);
      }
    }
  }
}

// Finest level whose pixels are no larger than a target pixel; falls back to
// finer levels when a coarser one cannot be made.
int chooseLevel(StoredImage& image, long double imagePixelsPerTarget, const ReducedLevel*& level) {
  level = nullptr;
  if (!image.reduced) image.reduced = std::make_unique<ReducedLevels>(image);
  int k = 0;
  while (k < image.reduced->topLevel() && std::ldexp(1.0L, k + 1) <= imagePixelsPerTarget) ++k;
  for (; k > 0; --k)
    if ((level = image.reduced->level(k))) break;
  return k;
}

}  // namespace

bool renderImage(QPainter& painter, StoredImage& image, const IKRect& rect) {
  QPaintDevice* device = painter.device();
  if (!painter.isActive() || !device) return false;
  ImagePlacement place;
  if (!placeImage(image.width(), image.height(), rect, place)) return false;

  // Render on the device's own pixel grid when the painter only scales and
  // shifts; otherwise on the logical grid, which the painter then maps.
  const QTransform transform = painter.combinedTransform();
  const bool deviceGrid =
      transform.type() <= QTransform::TxScale && transform.m11() > 0 && transform.m22() > 0;
  const QRectF deviceRect(0, 0, device->width(), device->height());
  QRectF visible;
  long double mx = 1, my = 1, dx = 0, dy = 0;
  if (deviceGrid) {
    mx = transform.m11();
    my = transform.m22();
    dx = transform.dx();
    dy = transform.dy();
    visible = deviceRect;
    if (painter.hasClipping()) visible &= transform.mapRect(painter.clipBoundingRect());
  } else {
    visible = transform.inverted().mapRect(deviceRect);
    if (painter.hasClipping()) visible &= painter.clipBoundingRect();
  }
  // grid g -> logical (g - d) / m -> image (logical - left) · scale - offset,
  // and half a pixel on to the edges of its pixels
  const AxisMap mapX{place.scale / mx,
                     (-dx / mx - rect.left) * place.scale - place.offsetX + 0.5L,
                     mx,
                     dx,
                     static_cast<long double>(rect.left),
                     place.scale,
                     place.offsetX};
  const AxisMap mapY{place.scale / my,
                     (-dy / my - rect.top) * place.scale - place.offsetY + 0.5L,
                     my,
                     dy,
                     static_cast<long double>(rect.top),
                     place.scale,
                     place.offsetY};
  const long double imageX0 = -mapX.beta / mapX.alpha;
  const long double imageX1 = (image.width() - mapX.beta) / mapX.alpha;
  const long double imageY0 = -mapY.beta / mapY.alpha;
  const long double imageY1 = (image.height() - mapY.beta) / mapY.alpha;
  constexpr long double kMaxGrid = 16384;
  const long double left = std::max<long double>(visible.left(), imageX0);
  const long double right = std::min<long double>({visible.right(), imageX1, left + kMaxGrid});
  const long double top = std::max<long double>(visible.top(), imageY0);
  const long double bottom = std::min<long double>({visible.bottom(), imageY1, top + kMaxGrid});
  if (!(right > left && bottom > top)) return true;
  const int gx0 = static_cast<int>(std::floor(left));
  const int gx1 = static_cast<int>(std::ceil(right));
  const int gy0 = static_cast<int>(std::floor(top));
  const int gy1 = static_cast<int>(std::ceil(bottom));

  const ReducedLevel* level = nullptr;
  const int k = chooseLevel(image, std::min(mapX.alpha, mapY.alpha), level);
  const long double factor = std::ldexp(1.0L, k);
  const int levelW = level ? level->width : image.width();
  const int levelH = level ? level->height : image.height();
  const AxisTaps cols = makeTaps(mapX, factor, image.width() / factor, levelW, gx0, gx1);
  const AxisTaps lines = makeTaps(mapY, factor, image.height() / factor, levelH, gy0, gy1);

  QImage out(gx1 - gx0, gy1 - gy0, QImage::Format_ARGB32_Premultiplied);
  if (out.isNull()) return false;
  const int channels = levelChannels(image);
  LevelRows rows(image, level, channels, cols.lowest, cols.highest);
  if (channels == 1)
    filter<1>(rows, cols, lines, out);
  else
    filter<3>(rows, cols, lines, out);

  if (deviceGrid) {
    painter.save();
    painter.setWorldMatrixEnabled(false);
    painter.setViewTransformEnabled(false);
    painter.drawImage(QPoint(gx0, gy0), out);
    painter.restore();
  } else {
    painter.drawImage(QPointF(gx0, gy0), out);
  }
  return true;
}

}  // namespace rl
