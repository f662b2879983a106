// Sheets of known primitives for the pen layers and the linetypes: strokes,
// circles and arcs in two to four pens, and dashed, dash-dot, long-short-short
// and dotted lines and circles at three scales. Each sheet is written as an
// exact drawing (NAME-clean.png) and as a gray scan (NAME-scan.png: ink
// coverage of 4 x 4 points a pixel, blurred, paper 235 and ink 60 with noise),
// both at 400 dpi, beside its truth (NAME.json: every object's pen, width,
// linetype and centre curve, in pixels).
//
//   linetype_sheets DIR
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <random>
#include <vector>

#include "tests/support/drawing_sheet.h"

namespace {

using namespace rl;
using rl::testing::Primitive;

constexpr double kPi = std::numbers::pi;
constexpr int kCell = 460;
constexpr int kColumns = 4;
constexpr int kRows = 3;
constexpr int kWidth = kCell * kColumns;
constexpr int kHeight = kCell * kRows;
constexpr int kDpi = 400;

enum class Type { Continuous, Dashed, Center, Phantom, Dot };
const char* typeName(Type t) {
  switch (t) {
    case Type::Continuous:
      return "CONTINUOUS";
    case Type::Dashed:
      return "DASHED";
    case Type::Center:
      return "CENTER";
    case Type::Phantom:
      return "PHANTOM";
    case Type::Dot:
      return "DOT";
  }
  return "";
}

// One object of the truth: a straight line or a circle (or arc), drawn
// continuous or as the pieces of its linetype.
struct Object {
  bool round = false;
  Vec2 a, b;  // a line's ends
  Vec2 centre;
  double radius = 0.0;
  int pen = 0;
  double width = 0.0;
  Type type = Type::Continuous;
  double scale = 1.0;
};

// The pattern of a type at a scale for a pen: dash lengths (0 a dot) and one gap,
// the gaps wide enough that the pens' round ends leave paper between them.
struct Pattern {
  std::vector<double> dashes;
  double gap;
};
Pattern patternOf(Type type, double scale, double width) {
  const double gap = std::max(8.0, 2.5 * width) * scale;
  switch (type) {
    case Type::Dashed:
      return {{16 * scale}, gap};
    // As CAD programs' own: the short dashes a fifth of the long ones.
    case Type::Center:
      return {{40 * scale, 8 * scale}, gap};
    case Type::Phantom:
      return {{40 * scale, 8 * scale, 8 * scale}, gap};
    case Type::Dot:
      return {{0}, std::max(10.0, 4.0 * width) * scale};
    default:
      return {{}, 0};
  }
}

// The pieces of an object along its curve, from arc length 0 to length;
// returns the length from the first piece's start to the last one's end.
double addPieces(const Object& o, std::vector<Primitive>& out) {
  if (o.type == Type::Continuous) {
    if (o.round)
      out.push_back({testing::Circle{o.centre, o.radius}, o.width});
    else
      out.push_back({testing::Segment{o.a, o.b}, o.width});
    return o.round ? 2 * kPi * o.radius : std::hypot(o.b.x - o.a.x, o.b.y - o.a.y);
  }
  const Pattern p = patternOf(o.type, o.scale, o.width);
  const double length = o.round ? 2 * kPi * o.radius : std::hypot(o.b.x - o.a.x, o.b.y - o.a.y);
  double period = 0;
  for (double d : p.dashes) period += d + p.gap;
  // A circle holds a whole number of periods, stretched to fit; a line ends on a long dash.
  const double stretch = o.round ? length / (std::max(3.0, std::floor(length / period)) * period) : 1.0;
  const auto at = [&](double s) {
    if (o.round) {
      const double t = s / o.radius;
      return Vec2{o.centre.x + o.radius * std::cos(t), o.centre.y + o.radius * std::sin(t)};
    }
    const double f = s / length;
    return Vec2{o.a.x + f * (o.b.x - o.a.x), o.a.y + f * (o.b.y - o.a.y)};
  };
  double s = 0, end = 0;
  for (int i = 0;; ++i) {
    const double dash = p.dashes[i % p.dashes.size()] * stretch;
    if (o.round ? s + dash > length - 0.5 * p.gap * stretch : s + dash > length) break;
    // A line ends on a long dash.
    if (!o.round && i % p.dashes.size() != 0 && s + p.gap + p.dashes[0] > length) break;
    end = s + dash;
    if (dash == 0)
      out.push_back({testing::Dot{at(s)}, o.width});
    else if (o.round)
      out.push_back({testing::Arc{o.centre, o.radius, s / o.radius, dash / o.radius}, o.width});
    else
      out.push_back({testing::Segment{at(s), at(s + dash)}, o.width});
    s += dash + p.gap * stretch;
  }
  return o.round ? length : end;
}

Vec2 cellCentre(int cell) { return {(cell % kColumns + 0.5) * kCell, (cell / kColumns + 0.5) * kCell}; }

// A sheet of the pens alone: in each cell a circle and two lines, pens in turn.
std::vector<Object> pensSheet(const std::vector<double>& pens) {
  std::vector<Object> objects;
  for (int cell = 0; cell < kColumns * kRows; ++cell) {
    const Vec2 c = cellCentre(cell);
    const int pen = cell % static_cast<int>(pens.size());
    const int other = (cell + 1) % static_cast<int>(pens.size());
    Object circle{true, {}, {}, c, 60.0 + 12 * (cell % 5), pen, pens[pen]};
    objects.push_back(circle);
    const double t = cell * 0.37;
    const Vec2 d{std::cos(t), std::sin(t)};
    objects.push_back({false,
                       {c.x - 200 * d.x, c.y - 200 * d.y},
                       {c.x - 100 * d.x, c.y - 100 * d.y},
                       {},
                       0,
                       other,
                       pens[other]});
    objects.push_back({false,
                       {c.x + 110 * d.x, c.y + 110 * d.y},
                       {c.x + 210 * d.x, c.y + 210 * d.y},
                       {},
                       0,
                       pen,
                       pens[pen]});
  }
  return objects;
}

// A sheet of the linetypes: each cell one type at one scale, as a line
// across the top of the cell and a circle below it, in the pens in turn.
std::vector<Object> linetypeSheet(const std::vector<double>& pens, double scale) {
  std::vector<Object> objects;
  const Type types[] = {Type::Dashed, Type::Center, Type::Phantom, Type::Dot};
  int n = 0;
  for (int cell = 0; cell < kColumns * kRows; ++cell) {
    const Type type = types[cell % 4];
    const double s = scale * (1.0 + 0.4 * (cell / 4));
    const Vec2 c = cellCentre(cell);
    // The pens up to 5 px: the dashes of heavier ones are short against them.
    const int light =
        static_cast<int>(std::count_if(pens.begin(), pens.end(), [](double p) { return p <= 5; }));
    const int pen = n++ % light;
    const double w = pens[pen];
    objects.push_back({false, {c.x - 220, c.y - 175}, {c.x + 220, c.y - 150}, {}, 0, pen, w, type, s});
    objects.push_back({true, {}, {}, {c.x, c.y + 40}, 150, pen, w, type, s});
  }
  return objects;
}

QJsonObject toJson(const Object& o) {
  QJsonObject j;
  j["round"] = o.round;
  if (o.round) {
    j["centre"] = QJsonArray{o.centre.x, o.centre.y};
    j["radius"] = o.radius;
  } else {
    j["a"] = QJsonArray{o.a.x, o.a.y};
    j["b"] = QJsonArray{o.b.x, o.b.y};
  }
  j["pen"] = o.pen;
  j["width"] = o.width;
  j["linetype"] = typeName(o.type);
  return j;
}

void writeSheet(const QString& dir, const QString& name, const std::vector<double>& pens,
                const std::vector<Object>& objects, std::uint32_t seed) {
  std::vector<Primitive> primitives;
  std::vector<double> spans;
  for (const Object& o : objects) spans.push_back(addPieces(o, primitives));
  const testing::BitSheet clean = testing::renderSheet(kWidth, kHeight, primitives);
  QImage image(kWidth, kHeight, QImage::Format_Grayscale8);
  image.setDotsPerMeterX(static_cast<int>(std::lround(kDpi / 0.0254)));
  image.setDotsPerMeterY(static_cast<int>(std::lround(kDpi / 0.0254)));
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) image.scanLine(y)[x] = clean.get(x, y) ? 0 : 255;
  image.save(dir + "/" + name + "-clean.png");

  // Coverage from a drawing four times as fine, blurred over its neighbours.
  std::vector<Primitive> fine = primitives;
  for (Primitive& p : fine) {
    p.width *= 4;
    std::visit(
        [](auto& s) {
          using T = std::decay_t<decltype(s)>;
          const auto up = [](Vec2& v) { v = {4 * v.x + 1.5, 4 * v.y + 1.5}; };
          if constexpr (std::is_same_v<T, testing::Segment>) {
            up(s.a);
            up(s.b);
          } else if constexpr (std::is_same_v<T, testing::Circle> || std::is_same_v<T, testing::Arc>) {
            up(s.centre);
            s.radius *= 4;
          } else if constexpr (std::is_same_v<T, testing::Dot>) {
            up(s.centre);
          }
        },
        p.shape);
  }
  const testing::BitSheet big = testing::renderSheet(4 * kWidth, 4 * kHeight, fine);
  std::vector<float> cover(static_cast<std::size_t>(kWidth) * kHeight, 0.0f);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      int n = 0;
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx) n += big.get(4 * x + dx, 4 * y + dy);
      cover[static_cast<std::size_t>(y) * kWidth + x] = n / 16.0f;
    }
  std::vector<float> blurred = cover;
  for (int y = 1; y + 1 < kHeight; ++y)
    for (int x = 1; x + 1 < kWidth; ++x) {
      float sum = 0, weight = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          const float w = (dx == 0 ? 2.0f : 1.0f) * (dy == 0 ? 2.0f : 1.0f);
          sum += w * cover[static_cast<std::size_t>(y + dy) * kWidth + x + dx];
          weight += w;
        }
      blurred[static_cast<std::size_t>(y) * kWidth + x] = sum / weight;
    }
  std::mt19937 rng(seed);
  std::normal_distribution<float> noise;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const float c = blurred[static_cast<std::size_t>(y) * kWidth + x];
      const float v = 235 + (60 - 235) * c + (4 + 16 * c) * noise(rng);
      image.scanLine(y)[x] = static_cast<uchar>(std::clamp(std::lround(v), 0L, 255L));
    }
  image.save(dir + "/" + name + "-scan.png");

  // The box of the pieces' centre curves, as the drawing's extents should be.
  double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
  const auto include = [&](Vec2 p) {
    lo[0] = std::min(lo[0], p.x), lo[1] = std::min(lo[1], p.y);
    hi[0] = std::max(hi[0], p.x), hi[1] = std::max(hi[1], p.y);
  };
  for (const Primitive& p : primitives)
    std::visit(
        [&](const auto& s) {
          using T = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<T, testing::Segment>) {
            include(s.a);
            include(s.b);
          } else if constexpr (std::is_same_v<T, testing::Circle>) {
            include({s.centre.x - s.radius, s.centre.y - s.radius});
            include({s.centre.x + s.radius, s.centre.y + s.radius});
          } else if constexpr (std::is_same_v<T, testing::Arc>) {
            for (int i = 0; i <= 64; ++i) {
              const double t = s.startAngle + s.sweep * i / 64;
              include({s.centre.x + s.radius * std::cos(t), s.centre.y + s.radius * std::sin(t)});
            }
          } else if constexpr (std::is_same_v<T, testing::Dot>) {
            include(s.centre);
          }
        },
        p.shape);
  QJsonObject truth;
  truth["box"] = QJsonArray{lo[0], lo[1], hi[0], hi[1]};
  truth["width"] = kWidth;
  truth["height"] = kHeight;
  truth["dpi"] = kDpi;
  QJsonArray penArray, objectArray;
  for (double p : pens) penArray.append(p);
  for (std::size_t i = 0; i < objects.size(); ++i) {
    QJsonObject o = toJson(objects[i]);
    o["span"] = spans[i];
    objectArray.append(o);
  }
  truth["pens"] = penArray;
  truth["objects"] = objectArray;
  QFile file(dir + "/" + name + ".json");
  if (!file.open(QIODevice::WriteOnly) || file.write(QJsonDocument(truth).toJson()) < 0 || !file.flush()) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: linetype_sheets DIR\n");
    return 2;
  }
  const QString dir = QString::fromLocal8Bit(argv[1]);
  const std::vector<std::vector<double>> penSets = {{2.5, 5}, {2, 4, 7}, {2, 3.5, 6, 10}};
  std::uint32_t seed = 32;
  for (std::size_t i = 0; i < penSets.size(); ++i) {
    const QString n = QString::number(penSets[i].size());
    writeSheet(dir, "pens" + n, penSets[i], pensSheet(penSets[i]), seed++);
    writeSheet(dir, "linetypes" + n, penSets[i], linetypeSheet(penSets[i], 1.0 + 0.2 * i), seed++);
  }
  return 0;
}
