// The centre-line tracer on drawings of known primitives (test_sheets.h) and
// of what real drawings have (drawing_features.h), each read five ways
// (sheet_readings.h), against the measures of trace_measures.h: per set of
// sheets one table of every measure per reading with its target, then what
// failed, by kind of primitive.
//
//   trace_bench            the tracer
//   trace_bench --perfect  the primitives themselves as entities: checks the
//                          measures, which must then all be 100 %
//   trace_bench --misses DIR  the tracer, and a picture of each case missed
//                          in every reading in DIR (miss_pictures.h)
//
// Exit status 0 when every target is met.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "bench/trace/drawing_features.h"
#include "bench/trace/figures_report.h"
#include "bench/trace/miss_pictures.h"
#include "bench/trace/sheet_readings.h"
#include "bench/trace/trace_measures.h"
#include "bench/trace/trace_run.h"

namespace {

using namespace rl;
using namespace rl::bench;

// Seeds the sheets and, with the sheet's index added, the noise of its readings.
constexpr std::uint32_t kSeed = 20250611;
constexpr int kSheetSide = 2400;

void printCases(const Figures& clean, const std::vector<Column>& columns) {
  std::printf(
      "cases (clean): recall %lld samples (%lld of 2 px and wider), precision %lld samples, one LINE %lld, "
      "joined %lld, circles %lld, arcs %lld, direction %lld, primitives %lld\n",
      (long long)clean.recall.cases, (long long)clean.recallWide.cases, (long long)clean.precision.cases,
      (long long)clean.oneLine.cases, (long long)clean.joined.cases, (long long)clean.oneCircle.cases,
      (long long)clean.oneArc.cases, (long long)clean.direction.cases, (long long)clean.primitives);
  std::printf("entities put down to no primitive (specks, stray bits):");
  for (const Column& c : columns) {
    std::int64_t owned = 0;
    for (const KindFigures& k : c.figures.kinds) owned += k.entities;
    std::printf(" %s %lld", c.name.c_str(), (long long)(c.figures.entities - owned));
  }
  std::printf("\n");
}

// Every sheet of the set read every way, traced and measured; true when
// every target is met.
bool measureSet(const char* title, const std::vector<TestSheet>& sheets, bool perfectOnly,
                const char* missDir, std::map<Reading, double>& traceSeconds) {
  std::map<Kind, int> kinds;
  for (const TestSheet& s : sheets)
    for (const DrawnPrimitive& d : s.drawn) ++kinds[d.kind];
  std::printf("\n== %s: %zu sheets of %d x %d px; primitives:", title, sheets.size(), kSheetSide, kSheetSide);
  for (const auto& [kind, n] : kinds) std::printf(" %s %d,", kindName(kind), n);
  std::printf("\n");

  std::map<Reading, Figures> figures;
  // The scans' former figures, strokes under 2 px left out.
  std::map<Reading, Figures> wide;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const TestSheet& sheet = sheets[i];
    const testing::BitSheet clean = testing::renderSheet(sheet.width, sheet.height, sheet.primitives());
    for (const Reading reading : kReadings) {
      if (perfectOnly && reading != Reading::Clean) continue;
      const SheetInk read = readSheet(sheet, clean, reading, kSeed + static_cast<std::uint32_t>(i));
      const std::vector<Entity> entities =
          perfectOnly ? perfectEntities(sheet) : traceInk(read.ink, traceSeconds[reading]);
      std::printf("%s, %-12s: ink %lld px, %lld px unlike the clean sheet, Otsu threshold %s; %zu entities\n",
                  sheet.name.c_str(), readingName(reading), (long long)read.ink.inkCount(),
                  (long long)pixelsApart(read.ink, clean),
                  read.threshold ? std::to_string(read.threshold).c_str() : "-", entities.size());
      const Figures measured = measureTrace(sheet, entities);
      figures[reading].add(measured);
      if (missDir) {
        std::string prefix = std::string(title) + "_" + sheet.name + "_" + readingName(reading);
        std::replace(prefix.begin(), prefix.end(), ' ', '_');
        const auto partOf = [&](int i) { return std::string(kindName(sheet.drawn[i].kind)); };
        writeMissPictures(missDir, prefix, sheet, partOf, read.ink, entities, measured);
      }
      if (reading == Reading::Scan || reading == Reading::Specks)
        wide[reading].add(measureTrace(sheet, entities, true));
    }
  }
  std::vector<Column> columns;
  for (const auto& [reading, f] : figures) {
    columns.push_back({readingName(reading), reading == Reading::Clean, f});
    if (wide.count(reading))
      columns.push_back({std::string(readingName(reading)) + ", 2 px+", false, wide[reading]});
  }
  std::printf("\n%s", title);
  const bool met = printMeasures(columns, standardMeasures());
  printCases(figures.begin()->second, columns);
  printKinds(columns);
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  const bool perfectOnly = argc > 1 && std::strcmp(argv[1], "--perfect") == 0;
  const char* missDir = argc > 2 && std::strcmp(argv[1], "--misses") == 0 ? argv[2] : nullptr;
  const auto start = std::chrono::steady_clock::now();
  std::map<Reading, double> traceSeconds;
  const bool primitivesMet =
      measureSet("primitives", makeTestSheets(kSeed, kSheetSide), perfectOnly, missDir, traceSeconds);
  const bool featuresMet = measureSet("drawing features", makeDrawingSheets(kSeed + 1, kSheetSide),
                                      perfectOnly, missDir, traceSeconds);
  const bool met = primitivesMet && featuresMet;
  for (const auto& [reading, seconds] : traceSeconds)
    std::printf("tracing, %s: %.2f s\n", readingName(reading), seconds);
  std::printf("whole run %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return met ? 0 : 1;
}
