#include "layers/pen_classes.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace rl::layers {
namespace {

// Widths are binned this finely (px); the clustering then runs over bins.
constexpr double kBinWidth = 0.25;

struct Bin {
  double weight = 0.0;
  double sum = 0.0;     // weight · width
  double square = 0.0;  // weight · width²
};

double strokeWidth(const Entity& entity) {
  return std::visit([](const auto& e) { return e.width; }, entity);
}

double bulgedLength(Vec2 a, Vec2 b, double bulge) {
  const double chord = std::hypot(b.x - a.x, b.y - a.y);
  if (bulge == 0.0) return chord;
  const double half = 2.0 * std::atan(std::fabs(bulge));  // half the sweep
  return chord * half / std::sin(half);
}

// Optimal clustering of the bins into k classes (each a run of bins): the
// classes' mean widths, or empty when fewer than k bins carry weight.
std::vector<double> clusterBins(const std::vector<Bin>& bins, int k) {
  const std::size_t n = bins.size();
  std::vector<Bin> prefix(n + 1);
  for (std::size_t i = 0; i < n; ++i) {
    prefix[i + 1] = {prefix[i].weight + bins[i].weight, prefix[i].sum + bins[i].sum,
                     prefix[i].square + bins[i].square};
  }
  const auto cost = [&](std::size_t from, std::size_t to) {  // bins [from, to)
    const double w = prefix[to].weight - prefix[from].weight;
    if (w <= 0.0) return std::numeric_limits<double>::infinity();
    const double s = prefix[to].sum - prefix[from].sum;
    return prefix[to].square - prefix[from].square - s * s / w;
  };
  constexpr double kNone = std::numeric_limits<double>::infinity();
  std::vector<std::vector<double>> best(k + 1, std::vector<double>(n + 1, kNone));
  std::vector<std::vector<std::size_t>> cut(k + 1, std::vector<std::size_t>(n + 1, 0));
  best[0][0] = 0.0;
  for (int c = 1; c <= k; ++c) {
    for (std::size_t to = 1; to <= n; ++to) {
      for (std::size_t from = 0; from < to; ++from) {
        if (best[c - 1][from] == kNone) continue;
        const double total = best[c - 1][from] + cost(from, to);
        if (total < best[c][to]) {
          best[c][to] = total;
          cut[c][to] = from;
        }
      }
    }
  }
  if (best[k][n] == kNone) return {};
  std::vector<double> means(k);
  std::size_t to = n;
  for (int c = k; c >= 1; --c) {
    const std::size_t from = cut[c][to];
    means[c - 1] = (prefix[to].sum - prefix[from].sum) / (prefix[to].weight - prefix[from].weight);
    to = from;
  }
  return means;
}

}  // namespace

double drawnLength(const Entity& entity) {
  return std::visit(
      [](const auto& e) -> double {
        using T = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<T, LineEntity>) {
          return std::hypot(e.end.x - e.start.x, e.end.y - e.start.y);
        } else if constexpr (std::is_same_v<T, ArcEntity>) {
          return e.radius * std::fabs(e.sweep);
        } else if constexpr (std::is_same_v<T, CircleEntity>) {
          return 2.0 * std::numbers::pi * e.radius;
        } else if constexpr (std::is_same_v<T, PolylineEntity>) {
          double length = 0.0;
          const std::size_t n = e.vertices.size();
          const std::size_t stretches = e.closed ? n : n - 1;
          for (std::size_t i = 0; i < stretches; ++i)
            length += bulgedLength(e.vertices[i].at, e.vertices[(i + 1) % n].at, e.vertices[i].bulge);
          return length;
        } else {
          return 0.0;
        }
      },
      entity);
}

std::vector<double> penWidths(const std::vector<Entity>& entities) {
  std::vector<Bin> bins;
  double total = 0.0;
  for (const Entity& entity : entities) {
    const double width = strokeWidth(entity);
    const double length = drawnLength(entity);
    if (width <= 0.0 || length <= 0.0) continue;
    const auto bin = static_cast<std::size_t>(width / kBinWidth);
    if (bin >= bins.size()) bins.resize(bin + 1);
    bins[bin].weight += length;
    bins[bin].sum += length * width;
    bins[bin].square += length * width * width;
    total += length;
  }
  if (total <= 0.0) return {};
  std::vector<double> pens;
  for (int k = 1; k <= kMostPens; ++k) {
    std::vector<double> means = clusterBins(bins, k);
    if (means.empty()) break;
    bool distinct = true;
    for (int c = 1; c < k; ++c) distinct = distinct && means[c] >= kLeastPenRatio * means[c - 1];
    // Each class's share, from the bins nearest its mean.
    std::vector<double> shares(k, 0.0);
    for (std::size_t b = 0; b < bins.size(); ++b) {
      if (bins[b].weight > 0.0) shares[nearestPen(means, bins[b].sum / bins[b].weight)] += bins[b].weight;
    }
    for (double share : shares) distinct = distinct && share >= kLeastPenShare * total;
    if (distinct) pens = std::move(means);
  }
  return pens;
}

int nearestPen(const std::vector<double>& pens, double width) {
  int nearest = 0;
  double distance = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < pens.size(); ++i) {
    const double d = std::fabs(std::log(std::max(width, 1e-9) / pens[i]));
    if (d < distance) {
      distance = d;
      nearest = static_cast<int>(i);
    }
  }
  return nearest;
}

}  // namespace rl::layers
