#include "layers/colour_classes.h"

#include <algorithm>
#include <limits>
#include <map>

#include "layers/colour_names.h"

namespace rl::layers {
namespace {

struct Point {
  Lab colour;
  double weight;
  int bin;
};

struct Clustering {
  std::vector<Lab> centres;
  std::vector<double> weights;
  std::vector<int> ofPoint;
};

int nearest(const std::vector<Lab>& centres, const Lab& colour) {
  int best = 0;
  double distance = std::numeric_limits<double>::infinity();
  for (std::size_t c = 0; c < centres.size(); ++c) {
    const double d = colourDistance(centres[c], colour);
    if (d < distance) {
      distance = d;
      best = static_cast<int>(c);
    }
  }
  return best;
}

// Lloyd's iterations from a deterministic start: the heaviest point, then
// each time the point that weighs most by its squared distance to the
// centres so far. Empty when a class is left without points.
Clustering cluster(const std::vector<Point>& points, int k) {
  Clustering result;
  result.centres.push_back(std::max_element(points.begin(), points.end(), [](auto& p, auto& q) {
                             return p.weight < q.weight;
                           })->colour);
  while (static_cast<int>(result.centres.size()) < k) {
    double most = 0.0;
    const Point* far = nullptr;
    for (const Point& p : points) {
      const double d = colourDistance(result.centres[nearest(result.centres, p.colour)], p.colour);
      if (p.weight * d * d > most) {
        most = p.weight * d * d;
        far = &p;
      }
    }
    if (!far) return {};
    result.centres.push_back(far->colour);
  }
  result.ofPoint.assign(points.size(), -1);
  for (int round = 0; round < 100; ++round) {
    bool moved = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
      const int c = nearest(result.centres, points[i].colour);
      moved = moved || c != result.ofPoint[i];
      result.ofPoint[i] = c;
    }
    std::vector<Lab> sums(k, Lab{0.0, 0.0, 0.0});
    result.weights.assign(k, 0.0);
    for (std::size_t i = 0; i < points.size(); ++i) {
      const int c = result.ofPoint[i];
      result.weights[c] += points[i].weight;
      sums[c].l += points[i].weight * points[i].colour.l;
      sums[c].a += points[i].weight * points[i].colour.a;
      sums[c].b += points[i].weight * points[i].colour.b;
    }
    for (int c = 0; c < k; ++c) {
      if (result.weights[c] <= 0.0) return {};
      const double w = result.weights[c];
      result.centres[c] = {sums[c].l / w, sums[c].a / w, sums[c].b / w};
    }
    if (!moved) break;
  }
  return result;
}

bool distinct(const Clustering& c, double total) {
  for (std::size_t i = 0; i < c.centres.size(); ++i) {
    if (c.weights[i] < kLeastColourShare * total) return false;
    for (std::size_t j = 0; j < i; ++j)
      if (colourDistance(c.centres[i], c.centres[j]) < kLeastColourDistance) return false;
  }
  return true;
}

}  // namespace

SheetColours sheetColours(const ColourTally& tally) {
  SheetColours sheet;
  std::vector<Point> points;
  double total = 0.0;
  for (int bin = 0; bin < kColourBins; ++bin) {
    const BinTally& t = tally[bin];
    if (t.weight <= 0.0) continue;
    points.push_back({{t.l / t.weight, t.a / t.weight, t.b / t.weight}, t.weight, bin});
    total += t.weight;
  }
  if (points.empty()) return sheet;
  Clustering best = cluster(points, 1);
  for (int k = 2; k <= std::min<int>(kMostColours, static_cast<int>(points.size())); ++k) {
    Clustering c = cluster(points, k);
    if (!c.centres.empty() && distinct(c, total)) best = std::move(c);
  }
  // Classes of one name are one ink, whatever the clustering told apart.
  std::map<std::string, ColourClass> byName;
  std::vector<std::string> nameOf;
  for (std::size_t c = 0; c < best.centres.size(); ++c) {
    const std::string name = colourName(best.centres[c]);
    nameOf.push_back(name);
    ColourClass& merged = byName[name];
    const double w = best.weights[c];
    const double sum = merged.weight + w;
    merged.name = name;
    merged.colour = {(merged.colour.l * merged.weight + best.centres[c].l * w) / sum,
                     (merged.colour.a * merged.weight + best.centres[c].a * w) / sum,
                     (merged.colour.b * merged.weight + best.centres[c].b * w) / sum};
    merged.weight = sum;
  }
  for (auto& [name, merged] : byName) {
    merged.aci = nearestAci(merged.colour);
    sheet.classes.push_back(merged);
  }
  std::stable_sort(sheet.classes.begin(), sheet.classes.end(),
                   [](const ColourClass& p, const ColourClass& q) { return p.weight > q.weight; });
  const auto indexOf = [&](const std::string& name) {
    for (std::size_t i = 0; i < sheet.classes.size(); ++i)
      if (sheet.classes[i].name == name) return static_cast<int>(i);
    return 0;
  };
  // Every bin, tallied or not (an edge pixel's), in the class of the nearest centre.
  std::vector<int> classOfCentre;
  for (const std::string& name : nameOf) classOfCentre.push_back(indexOf(name));
  for (int bin = 0; bin < kColourBins; ++bin) {
    const BinTally& t = tally[bin];
    const Lab colour = t.weight > 0.0 ? Lab{t.l / t.weight, t.a / t.weight, t.b / t.weight} : binCentre(bin);
    sheet.ofBin[bin] = classOfCentre[nearest(best.centres, colour)];
  }
  return sheet;
}

}  // namespace rl::layers
