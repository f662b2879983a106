#include "bench/trace/real_sheets.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

#include "bench/trace/curve_index.h"
#include "bench/trace/curve_samples.h"

namespace rl::bench {

namespace {

using testing::Arc;
using testing::Chain;
using testing::Circle;
using testing::Dot;
using testing::FilledPolygon;
using testing::Segment;

int folderIndex(FolderSheet& sheet, const std::string& name) {
  const auto at = std::find(sheet.folders.begin(), sheet.folders.end(), name);
  if (at != sheet.folders.end()) return static_cast<int>(at - sheet.folders.begin());
  sheet.folders.push_back(name);
  sheet.symbols.push_back(0);
  return static_cast<int>(sheet.folders.size()) - 1;
}

std::vector<Vec2> points(std::istringstream& in) {
  int n = 0;
  in >> n;
  std::vector<Vec2> all(std::max(n, 0));
  for (Vec2& p : all) in >> p.x >> p.y;
  return all;
}

}  // namespace

std::vector<FolderSheet> readFolderSheets(const std::string& path) {
  std::ifstream file(path);
  if (!file) throw std::runtime_error(path + ": cannot be read");
  std::vector<FolderSheet> sheets;
  std::string line;
  for (int number = 1; std::getline(file, line); ++number) {
    std::istringstream in(line);
    std::string code;
    std::string folder;
    in >> code;
    const auto fail = [&] { return std::runtime_error(path + ":" + std::to_string(number) + ": " + line); };
    if (code == "sheet") {
      FolderSheet s;
      in >> s.sheet.name >> s.sheet.width >> s.sheet.height >> s.sheet.dpi;
      std::replace(s.sheet.name.begin(), s.sheet.name.end(), '_', ' ');
      if (!in) throw fail();
      sheets.push_back(std::move(s));
      continue;
    }
    if (sheets.empty()) throw fail();
    FolderSheet& s = sheets.back();
    in >> folder;
    const int f = folderIndex(s, folder);
    if (code == "symbol") {
      ++s.symbols[f];
      std::string symbolPath;
      in >> symbolPath;
      s.symbolPaths.push_back(symbolPath);
      continue;
    }
    double w = 0;
    if (code != "F") in >> w;
    DrawnPrimitive d{{Dot{}, w}, Kind::Stroke};
    if (code == "L" || code == "T") {
      Segment seg;
      in >> seg.a.x >> seg.a.y >> seg.b.x >> seg.b.y;
      d = {{seg, w, code == "L"}, code == "L" ? Kind::Stroke : Kind::Text};
    } else if (code == "A") {
      Arc a;
      in >> a.centre.x >> a.centre.y >> a.radius >> a.startAngle >> a.sweep;
      d = {{a, w}, Kind::Arc};
    } else if (code == "C") {
      Circle c;
      in >> c.centre.x >> c.centre.y >> c.radius;
      d = {{c, w}, Kind::Circle};
    } else if (code == "P") {
      d = {{Chain{points(in), false}, w}, Kind::Curve};
    } else if (code == "F") {
      d = {{FilledPolygon{points(in)}, 0}, Kind::Filled};
    } else if (code == "D") {
      Dot dot;
      in >> dot.centre.x >> dot.centre.y;
      d = {{dot, w}, Kind::Dot};
    } else {
      throw fail();
    }
    if (!in) throw fail();
    s.sheet.drawn.push_back(d);
    s.folderOf.push_back(f);
    s.symbolOf.push_back(folder == "frame" ? -1 : static_cast<int>(s.symbolPaths.size()) - 1);
  }
  return sheets;
}

TestSheet folderPart(const FolderSheet& sheet, int folder) {
  TestSheet part = sheet.sheet;
  for (std::size_t i = 0; i < part.drawn.size(); ++i)
    if (sheet.folderOf[i] != folder) part.drawn[i].primitive.measured = false;
  return part;
}

std::vector<int> entityFolders(const FolderSheet& sheet, const std::vector<Entity>& entities) {
  constexpr double kReach = 20;
  CurveIndex index(sheet.sheet.width, sheet.sheet.height);
  for (int i = 0; i < static_cast<int>(sheet.sheet.drawn.size()); ++i)
    index.add(sampleShape(sheet.sheet.drawn[i].primitive.shape), i);
  std::vector<int> folders;
  for (const Entity& e : entities) {
    std::map<int, int> votes;
    for (const auto& part : sampleEntity(e))
      for (const Vec2 p : part) {
        int nearest = -1;
        double nearestDistance = INFINITY;
        index.near(p, kReach, [&](const Piece& piece, double d) {
          if (d < nearestDistance) {
            nearest = piece.owner;
            nearestDistance = d;
          }
        });
        if (nearest >= 0) ++votes[sheet.folderOf[nearest]];
      }
    int best = -1;
    for (const auto& [folder, count] : votes)
      if (best < 0 || count > votes[best]) best = folder;
    folders.push_back(best);
  }
  return folders;
}

}  // namespace rl::bench
