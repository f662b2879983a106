// Where the trace's imprecise length lies on sheets of real drawings: every
// entity sample of the clean reading that no measured primitive's centre
// curve is within tau of (the precision measure's misses), by the kind of
// entity and the cause, then the symbols with the most of it, each drawn as
// a small picture: the ink in gray, the primitives' centre curves in black,
// the entities in colour (LINE blue, ARC red, CIRCLE green, POLYLINE
// purple, a fill's outline orange, POINT brown), the stray samples marked.
//
//   stray_dump SHEETS OUT_DIR [WORST [READING]]   WORST symbols a sheet (8),
//                                                 READING as sheet_readings.h names it (clean)
#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iterator>
#include <map>
#include <string>

#include "bench/trace/curve_index.h"
#include "bench/trace/curve_samples.h"
#include "bench/trace/real_sheets.h"
#include "bench/trace/sheet_readings.h"
#include "bench/trace/trace_run.h"

namespace {

using namespace rl;
using namespace rl::bench;

constexpr double kStrayReach = 20;  // px: farther than this from every primitive is "far"
constexpr int kMargin = 12;         // px round a symbol's picture
constexpr int kZoom = 2;

double tau(double width) { return std::max(1.0, width / 4); }

// A fill's outline is the tracer's only POLYLINE of width 0.
std::string entityKind(const Entity& e) {
  static const char* const kNames[] = {"LINE", "ARC", "CIRCLE", "POLYLINE", "POINT"};
  if (const auto* p = std::get_if<PolylineEntity>(&e); p && p->width == 0) return "fill outline";
  return kNames[e.index()];
}

QColor colourOf(const Entity& e) {
  if (const auto* p = std::get_if<PolylineEntity>(&e); p && p->width == 0) return QColor(240, 140, 0);
  static const QColor kColours[] = {QColor(0, 90, 200), QColor(210, 30, 30), QColor(0, 150, 60),
                                    QColor(150, 60, 170), QColor(130, 80, 30)};
  return kColours[e.index()];
}

// Why a stray sample is off, from the nearest primitive and how far.
std::string causeOf(Kind kind, double width, double d) {
  if (d > kStrayReach) return "far from every primitive";
  if (kind == Kind::Filled) return "off a fill's boundary";
  const std::string near = std::string(" near ") + kindName(kind);
  if (kind != Kind::Filled && std::abs(d - width / 2) <= std::max(1.0, width / 4))
    return "at the ink's edge (w/2 off)" + near;
  if (d < width) return "within w" + near;
  return "beyond w" + near;
}

struct Stray {
  Vec2 at;
  int symbol;
};

void drawSymbol(const FolderSheet& fs, const testing::BitSheet& ink, const std::vector<Entity>& entities,
                const std::vector<Stray>& strays, int symbol, const std::string& path) {
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (std::size_t i = 0; i < fs.sheet.drawn.size(); ++i) {
    if (fs.symbolOf[i] != symbol) continue;
    for (const auto& part : sampleShape(fs.sheet.drawn[i].primitive.shape))
      for (const Vec2 p : part) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
      }
  }
  const int left = std::max(0, static_cast<int>(x0) - kMargin),
            top = std::max(0, static_cast<int>(y0) - kMargin);
  const int right = std::min(fs.sheet.width, static_cast<int>(x1) + kMargin);
  const int bottom = std::min(fs.sheet.height, static_cast<int>(y1) + kMargin);
  QImage picture((right - left) * kZoom, (bottom - top) * kZoom, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (ink.get(x, y))
        painter.fillRect((x - left) * kZoom, (y - top) * kZoom, kZoom, kZoom, QColor(200, 200, 200));
  painter.setRenderHint(QPainter::Antialiasing);
  painter.scale(kZoom, kZoom);
  painter.translate(-left + 0.5, -top + 0.5);  // pixel x's centre is x
  const auto drawParts = [&](const Polylines& parts) {
    for (const auto& part : parts) {
      if (part.size() == 1) painter.drawEllipse(QPointF(part[0].x, part[0].y), 1.0, 1.0);
      for (std::size_t k = 1; k < part.size(); ++k)
        painter.drawLine(QPointF(part[k - 1].x, part[k - 1].y), QPointF(part[k].x, part[k].y));
    }
  };
  painter.setPen(QPen(Qt::black, 0.3));
  for (const DrawnPrimitive& d : fs.sheet.drawn) drawParts(sampleShape(d.primitive.shape));
  for (const Entity& e : entities) {
    painter.setPen(QPen(colourOf(e), 0.6));
    drawParts(sampleEntity(e));
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(255, 0, 200, 90));
  for (const Stray& s : strays)
    if (s.symbol == symbol) painter.drawEllipse(QPointF(s.at.x, s.at.y), 0.8, 0.8);
  painter.end();
  if (!picture.save(QString::fromStdString(path))) throw std::runtime_error("cannot write " + path);
}

constexpr std::uint32_t kSeed = 20270104;  // real_bench's

void dumpSheet(const FolderSheet& fs, const std::string& dir, int worst, Reading reading) {
  const TestSheet& sheet = fs.sheet;
  const testing::BitSheet clean = testing::renderSheet(sheet.width, sheet.height, sheet.primitives());
  const testing::BitSheet ink = readSheet(sheet, clean, reading, kSeed).ink;
  double seconds = 0;
  const std::vector<Entity> entities = traceInk(ink, seconds);
  CurveIndex truth(sheet.width, sheet.height);
  double widest = 1;
  for (int i = 0; i < static_cast<int>(sheet.drawn.size()); ++i) {
    truth.add(sampleShape(sheet.drawn[i].primitive.shape), i);
    widest = std::max(widest, sheet.drawn[i].primitive.width);
  }
  std::map<std::string, std::int64_t> byEntity, byCause, samplesByEntity;
  std::map<int, std::int64_t> bySymbol;
  std::vector<Stray> strays;
  std::int64_t total = 0, off = 0;
  for (const Entity& e : entities)
    for (const auto& part : sampleEntity(e))
      for (const Vec2 p : part) {
        ++total;
        ++samplesByEntity[entityKind(e)];
        bool hit = false, nearText = false;
        int nearest = -1;
        double nearestDistance = INFINITY;
        truth.near(p, std::max(kStrayReach, widest), [&](const Piece& piece, double d) {
          const DrawnPrimitive& prim = sheet.drawn[piece.owner];
          if (!prim.primitive.measured) {
            nearText = nearText || d <= prim.primitive.width / 2 + 2;
            return;
          }
          if (d <= tau(prim.primitive.width)) hit = true;
          if (d < nearestDistance) nearest = piece.owner, nearestDistance = d;
        });
        if (hit || nearText) continue;
        ++off;
        ++byEntity[entityKind(e)];
        const int symbol = nearest >= 0 ? fs.symbolOf[nearest] : -1;
        const Kind kind = nearest >= 0 ? sheet.drawn[nearest].kind : Kind::Stroke;
        ++byCause[causeOf(kind, nearest >= 0 ? sheet.drawn[nearest].primitive.width : 0, nearestDistance)];
        if (symbol >= 0) ++bySymbol[symbol];
        strays.push_back({p, symbol});
      }
  std::printf("\n== %s, %s: %lld of %lld entity samples stray (%.2f %%), %.0f px\n", sheet.name.c_str(),
              readingName(reading), (long long)off, (long long)total,
              100.0 * off / std::max<std::int64_t>(1, total), off * kSampleStep);
  std::printf("by entity kind (stray px / px written):\n");
  for (const auto& [kind, n] : byEntity)
    std::printf("  %-14s %9.0f / %9.0f\n", kind.c_str(), n * kSampleStep,
                samplesByEntity[kind] * kSampleStep);
  std::printf("by cause (px):\n");
  for (const auto& [cause, n] : byCause) std::printf("  %-44s %9.0f\n", cause.c_str(), n * kSampleStep);
  std::vector<std::pair<std::int64_t, int>> ranked;
  for (const auto& [symbol, n] : bySymbol) ranked.push_back({n, symbol});
  std::sort(ranked.rbegin(), ranked.rend());
  std::printf("worst symbols (stray px):\n");
  std::string stem = sheet.name + "_" + readingName(reading);
  std::replace(stem.begin(), stem.end(), ' ', '_');
  for (int k = 0; k < worst && k < static_cast<int>(ranked.size()); ++k) {
    const int symbol = ranked[k].second;
    const std::string path = dir + "/" + stem + "_" + std::to_string(k + 1) + ".png";
    std::printf("  %7.0f  %-40s %s\n", ranked[k].first * kSampleStep, fs.symbolPaths[symbol].c_str(),
                path.c_str());
    drawSymbol(fs, ink, entities, strays, symbol, path);
  }
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: stray_dump SHEETS OUT_DIR [WORST]\n");
    return 2;
  }
  const int worst = argc > 3 ? std::atoi(argv[3]) : 8;
  Reading reading = Reading::Clean;
  if (argc > 4) {
    const auto named = std::find_if(std::begin(kReadings), std::end(kReadings),
                                    [&](Reading r) { return std::string(readingName(r)) == argv[4]; });
    if (named == std::end(kReadings)) {
      std::fprintf(stderr, "stray_dump: no reading %s\n", argv[4]);
      return 2;
    }
    reading = *named;
  }
  try {
    QDir().mkpath(QString::fromLocal8Bit(argv[2]));
    for (const FolderSheet& sheet : readFolderSheets(argv[1])) dumpSheet(sheet, argv[2], worst, reading);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
