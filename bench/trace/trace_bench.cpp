// The centre-line tracer on drawings of known primitives (test_sheets.h),
// each read three ways (sheet_readings.h), against the measures of
// trace_measures.h: one table of every measure per reading with its target,
// then what failed, by kind of primitive.
//
//   trace_bench            the tracer
//   trace_bench --perfect  the primitives themselves as entities: checks the
//                          measures, which must then all be 100 %
//
// Exit status 0 when every target is met.
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <utility>

#include "bench/trace/curve_samples.h"
#include "bench/trace/sheet_readings.h"
#include "bench/trace/trace_measures.h"
#include "trace/centerline_trace.h"

namespace {

using namespace rl;
using namespace rl::bench;

// Seeds the sheets and, with the sheet's index added, the noise of its readings.
constexpr std::uint32_t kSeed = 20250611;
constexpr int kSheetSide = 2400;

class NeverStop final : public TraceProgress {
 public:
  // Answers true every time and does no work, so progress reports add next to nothing to the
  // measured time.
  bool checkpoint(TraceStage, std::int64_t, std::int64_t) override { return true; }
};

// Adds the time to seconds instead of setting it, so the caller can sum over sheets. The row
// source is made before the clock starts and is not part of the figure.
std::vector<Entity> trace(const testing::BitSheet& ink, double& seconds) {
  CollectingSink sink;
  NeverStop progress;
  auto rows = testing::sheetRows(ink);
  const auto start = std::chrono::steady_clock::now();
  traceCenterlines(*rows, sink, progress);
  seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A member of a local object is not moved by a plain return; without the move the whole list
  // would be copied.
  return std::move(sink.entities);
}

// Gives one entity per primitive, glyph strokes included. Run through the same measures as a
// trace, it shows whether the measures themselves hold.
std::vector<Entity> perfect(const TestSheet& sheet) {
  std::vector<Entity> entities;
  for (const DrawnPrimitive& d : sheet.drawn) entities.push_back(perfectEntity(d.primitive));
  return entities;
}

// Both sheets must have the same size, since the loops take their bounds from the first alone.
std::int64_t pixelsApart(const testing::BitSheet& a, const testing::BitSheet& b) {
  std::int64_t n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (std::int64_t w = 0; w < a.wordsPerRow(); ++w) n += std::popcount(a.row(y)[w] ^ b.row(y)[w]);
  return n;
}

// One line of the table. An empty target means the value is printed without a verdict; atMost
// turns the target from a lower bound into an upper one.
struct Row {
  const char* name;
  std::function<double(const Figures&)> value;
  std::optional<double> clean;  // targets
  std::optional<double> scans;
  bool atMost = false;
};

bool meets(double value, std::optional<double> target, bool atMost) {
  return !target || (atMost ? value <= *target : value >= *target);
}

// Returns true only when every reading meets every target it has. An unmet target does not stop
// the printing, so one run shows all the misses.
bool printTable(const std::map<Reading, Figures>& figures) {
  const std::vector<Row> rows = {
      {"recall, all strokes (%)", [](const Figures& f) { return f.recall.percent(); }, 99.8, {}},
      {"recall, strokes of 2 px and wider (%)",
       [](const Figures& f) { return f.recallWide.percent(); },
       {},
       99},
      {"precision (%)", [](const Figures& f) { return f.precision.percent(); }, 99.8, 99},
      {"isolated strokes >= 40 px: one LINE (%)", [](const Figures& f) { return f.oneLine.percent(); }, 98,
       95},
      {"joined strokes: <= 1 + junctions entities (%)", [](const Figures& f) { return f.joined.percent(); },
       95, 95},
      {"isolated circles: one CIRCLE (%)", [](const Figures& f) { return f.oneCircle.percent(); }, 95, 95},
      {"isolated arcs: one ARC (%)", [](const Figures& f) { return f.oneArc.percent(); }, 90, 90},
      {"LINE within 0.2 deg, strokes >= 200 px (%)", [](const Figures& f) { return f.direction.percent(); },
       95, 95},
      {"entities per drawn primitive",
       [](const Figures& f) { return f.primitives ? double(f.entities) / double(f.primitives) : 0; }, 1.5,
       1.5, true},
  };
  bool all = true;
  std::printf("\n%-48s", "measure");
  for (const auto& [reading, f] : figures) std::printf("  %14s", readingName(reading));
  std::printf("   target clean / scans\n");
  for (const Row& row : rows) {
    std::printf("%-48s", row.name);
    for (const auto& [reading, f] : figures) {
      const double v = row.value(f);
      // The specks reading shares the targets of the scan.
      const auto target = reading == Reading::Clean ? row.clean : row.scans;
      const bool ok = meets(v, target, row.atMost);
      all = all && ok;
      std::printf("  %8.2f %-5s", v, !target ? "" : ok ? "pass" : "MISS");
    }
    const auto show = [&](std::optional<double> t) {
      // std::to_string writes six decimals, so four characters give 99.8 for 99.8, 98.0 for 98 and
      // 1.50 for 1.5.
      return t ? std::string(row.atMost ? "<= " : ">= ") + std::to_string(*t).substr(0, 4) : std::string("-");
    };
    std::printf("   %s / %s\n", show(row.clean).c_str(), show(row.scans).c_str());
  }
  // The map is ordered by the enum's values and Clean comes first, so begin() is the clean reading
  // as long as it was measured. The map must not be empty.
  const Figures& clean = figures.begin()->second;
  std::printf(
      "cases (clean): recall %lld samples (%lld of 2 px and wider), precision %lld samples, one LINE %lld, "
      "joined %lld, circles %lld, arcs %lld, direction %lld, primitives %lld\n",
      (long long)clean.recall.cases, (long long)clean.recallWide.cases, (long long)clean.precision.cases,
      (long long)clean.oneLine.cases, (long long)clean.joined.cases, (long long)clean.oneCircle.cases,
      (long long)clean.oneArc.cases, (long long)clean.direction.cases, (long long)clean.primitives);
  std::printf("scans: the economy counts strokes of 2 px and wider only, as the recall does.\n");
  std::printf("entities put down to no primitive (specks, stray bits):");
  for (const auto& [reading, f] : figures) {
    // An entity is counted under a kind only when some primitive owns it, so the total less the
    // sum over kinds is what belongs to nothing.
    std::int64_t owned = 0;
    for (const KindFigures& k : f.kinds) owned += k.entities;
    std::printf(" %s %lld", readingName(reading), (long long)(f.entities - owned));
  }
  std::printf("\n");
  return all;
}

void printKinds(const std::map<Reading, Figures>& figures) {
  for (const auto& [reading, f] : figures) {
    std::printf(
        "\nby kind, %s: recall (%%, samples), stray output (px), entities, economy (ok / cases); failures\n",
        readingName(reading));
    for (int k = 0; k < kKindCount; ++k) {
      const KindFigures& kind = f.kinds[k];
      // Passes over kinds with nothing to report. Text always falls here, as its strokes are
      // unmeasured and get neither recall, stray output nor economy cases.
      if (kind.recall.cases == 0 && kind.strayOutput == 0 && kind.economy.cases == 0) continue;
      // Stray output is counted in samples; multiplying by the sampling step turns it into px of
      // curve.
      std::printf("  %-9s %8.3f %% %8lld   %8.1f px  %6lld   %4lld / %-4lld\n",
                  kindName(static_cast<Kind>(k)), kind.recall.percent(), (long long)kind.recall.cases,
                  kind.strayOutput * kSampleStep, (long long)kind.entities, (long long)kind.economy.hits,
                  (long long)kind.economy.cases);
      for (const std::string& why : kind.failures) std::printf("      %s\n", why.c_str());
    }
    std::printf("  stray output far from everything: %.1f px\n", f.strayFar * kSampleStep);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Only the first argument is looked at; with any other the tracer runs as usual.
  const bool perfectOnly = argc > 1 && std::strcmp(argv[1], "--perfect") == 0;
  const auto start = std::chrono::steady_clock::now();
  const std::vector<TestSheet> sheets = makeTestSheets(kSeed, kSheetSide);
  std::map<Kind, int> kinds;
  for (const TestSheet& s : sheets)
    for (const DrawnPrimitive& d : s.drawn) ++kinds[d.kind];
  std::printf("%zu sheets of %d x %d px; primitives:", sheets.size(), kSheetSide, kSheetSide);
  for (const auto& [kind, n] : kinds) std::printf(" %s %d,", kindName(kind), n);
  std::printf("\n");

  std::map<Reading, Figures> figures;
  std::map<Reading, double> traceSeconds;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    const TestSheet& sheet = sheets[i];
    // Rendered once per sheet: it is both what the readings start from and what their ink is
    // compared with.
    const testing::BitSheet clean = testing::renderSheet(sheet.width, sheet.height, sheet.primitives());
    for (const Reading reading : kReadings) {
      // The perfect entities come from the sheet and not from its ink, so further readings would
      // only repeat the result.
      if (perfectOnly && reading != Reading::Clean) continue;
      // Each sheet gets a seed of its own, but its scan and specks readings share one.
      const SheetInk read = readSheet(sheet, clean, reading, kSeed + static_cast<std::uint32_t>(i));
      // Looking up traceSeconds creates the entry at zero on first use. With --perfect the lookup
      // is never evaluated, so the map stays empty and no tracing times are printed at the end.
      const std::vector<Entity> entities =
          perfectOnly ? perfect(sheet) : trace(read.ink, traceSeconds[reading]);
      // A threshold of 0 means none was set, as for the clean reading, and is shown as a dash.
      std::printf("%s, %-6s: ink %lld px, %lld px unlike the clean sheet, Otsu threshold %s; %zu entities\n",
                  sheet.name.c_str(), readingName(reading), (long long)read.ink.inkCount(),
                  (long long)pixelsApart(read.ink, clean),
                  read.threshold ? std::to_string(read.threshold).c_str() : "-", entities.size());
      // The first lookup makes empty figures, and each sheet adds to them. Readings other than the
      // clean one leave strokes under 2 px out of the economy.
      figures[reading].add(measureTrace(sheet, entities, reading != Reading::Clean));
    }
  }
  const bool met = printTable(figures);
  printKinds(figures);
  for (const auto& [reading, seconds] : traceSeconds)
    std::printf("tracing, %s: %.2f s\n", readingName(reading), seconds);
  std::printf("whole run %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return met ? 0 : 1;
}
