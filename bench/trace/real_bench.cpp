// The centre-line tracer on sheets of real drawings (real_sheets.h, made by
// librecad_sheets.py from LibreCAD's parts library), each read five ways
// (sheet_readings.h), against the measures of trace_measures.h: per sheet
// one table of every measure per reading with its target, one of the main
// measures per symbol folder (over the entities nearest its symbols;
// entities far from every symbol count on the whole sheet only), then what
// failed, by kind of primitive.
//
//   real_bench SHEETS            the tracer
//   real_bench SHEETS --clean    the clean readings only
//   real_bench SHEETS --perfect  the primitives themselves as entities
//   real_bench SHEETS --misses DIR  the clean readings, and a picture of
//                                each case missed in DIR (miss_pictures.h)
//
// Exit status 0 when every target is met, 2 when SHEETS cannot be read.
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iterator>
#include <map>
#include <string>

#include "bench/trace/figures_report.h"
#include "bench/trace/miss_pictures.h"
#include "bench/trace/real_sheets.h"
#include "bench/trace/sheet_readings.h"
#include "bench/trace/trace_measures.h"
#include "bench/trace/trace_run.h"

namespace {

using namespace rl;
using namespace rl::bench;

constexpr std::uint32_t kSeed = 20270104;

// The targets for real drawings: on the scans, recall, precision and entities
// per primitive only.
std::vector<Measure> realMeasures() {
  return {
      {"recall (%)", [](const Figures& f) { return f.recall.percent(); }, 99.8, 99},
      {"precision (%)", [](const Figures& f) { return f.precision.percent(); }, 99.8, 99},
      {"LINE >= 40 px touching nothing: one LINE (%)",
       [](const Figures& f) { return caseShare(f.oneLine); },
       98,
       {}},
      {"joined LINEs: <= 1 + junctions entities (%)",
       [](const Figures& f) { return caseShare(f.joined); },
       {},
       {}},
      {"CIRCLE: one CIRCLE (%)", [](const Figures& f) { return caseShare(f.oneCircle); }, 95, {}},
      {"ARC, interior free: one ARC or bulge (%)",
       [](const Figures& f) { return caseShare(f.oneArc); },
       90,
       {}},
      {"LINE within 0.2 deg, >= 200 px (%)", [](const Figures& f) { return caseShare(f.direction); }, {}, {}},
      {"entities per original primitive", entitiesPerPrimitive, 1.5, 1.3, true},
  };
}

// "LINE n, ARC n, ...": the entities by kind.
std::string entityKinds(const std::vector<Entity>& entities) {
  static const char* const kNames[] = {"LINE", "ARC", "CIRCLE", "POLYLINE", "POINT"};
  std::array<int, std::size(kNames)> counts{};
  for (const Entity& e : entities) ++counts[e.index()];
  std::string text;
  for (std::size_t k = 0; k < counts.size(); ++k)
    text += std::string(k ? ", " : "") + kNames[k] + " " + std::to_string(counts[k]);
  return text;
}

void printFolders(const FolderSheet& sheet, const std::map<Reading, std::vector<Figures>>& byFolder) {
  std::printf("\n%-8s %-13s %8s %9s %16s %16s %16s %9s\n", "folder", "reading", "recall", "precision",
              "one LINE (n)", "one CIRCLE (n)", "one ARC (n)", "ent/prim");
  for (std::size_t f = 0; f < sheet.folders.size(); ++f)
    for (const auto& [reading, folders] : byFolder) {
      const Figures& g = folders[f];
      std::printf("%-8s %-13s %8.2f %9.2f %9.2f %6lld %9.2f %6lld %9.2f %6lld %9.2f\n",
                  sheet.folders[f].c_str(), readingName(reading), g.recall.percent(), g.precision.percent(),
                  g.oneLine.percent(), (long long)g.oneLine.cases, g.oneCircle.percent(),
                  (long long)g.oneCircle.cases, g.oneArc.percent(), (long long)g.oneArc.cases,
                  entitiesPerPrimitive(g));
    }
}

bool measureSheet(const FolderSheet& folderSheet, bool perfectOnly, bool cleanOnly, const char* missDir) {
  const TestSheet& sheet = folderSheet.sheet;
  std::map<Kind, int> kinds;
  for (const DrawnPrimitive& d : sheet.drawn) ++kinds[d.kind];
  std::printf("\n== %s: %d x %d px at %d dpi; symbols:", sheet.name.c_str(), sheet.width, sheet.height,
              sheet.dpi);
  for (std::size_t f = 0; f < folderSheet.folders.size(); ++f)
    if (folderSheet.symbols[f] > 0)
      std::printf(" %s %d,", folderSheet.folders[f].c_str(), folderSheet.symbols[f]);
  std::printf(" primitives:");
  for (const auto& [kind, n] : kinds) std::printf(" %s %d,", kindName(kind), n);
  std::printf("\n");

  std::vector<TestSheet> parts;
  for (std::size_t f = 0; f < folderSheet.folders.size(); ++f)
    parts.push_back(folderPart(folderSheet, static_cast<int>(f)));
  const testing::BitSheet clean = testing::renderSheet(sheet.width, sheet.height, sheet.primitives());
  std::map<Reading, Figures> figures;
  std::map<Reading, std::vector<Figures>> byFolder;
  for (const Reading reading : kReadings) {
    if ((perfectOnly || cleanOnly) && reading != Reading::Clean) continue;
    const auto start = std::chrono::steady_clock::now();
    const SheetInk read = readSheet(sheet, clean, reading, kSeed);
    double seconds = 0;
    const std::vector<Entity> entities = perfectOnly ? perfectEntities(sheet) : traceInk(read.ink, seconds);
    figures[reading] = measureTrace(sheet, entities);
    if (missDir && reading == Reading::Clean) {
      std::string prefix = sheet.name.substr(0, sheet.name.find(' '));
      const auto partOf = [&](int i) {
        const int symbol = folderSheet.symbolOf[i];
        return folderSheet.folders[folderSheet.folderOf[i]] + "\t" +
               (symbol >= 0 ? folderSheet.symbolPaths[symbol] : std::string("-"));
      };
      std::printf("%d pictures of misses in %s\n",
                  writeMissPictures(missDir, prefix, sheet, partOf, clean, entities, figures[reading]),
                  missDir);
    }
    const std::vector<int> owners = entityFolders(folderSheet, entities);
    for (int f = 0; f < static_cast<int>(parts.size()); ++f) {
      std::vector<Entity> mine;
      for (std::size_t j = 0; j < entities.size(); ++j)
        if (owners[j] == f) mine.push_back(entities[j]);
      byFolder[reading].push_back(measureTrace(parts[f], mine));
    }
    std::printf("%-12s: ink %lld px, %lld px unlike the clean sheet, Otsu threshold %s; %zu entities (%s)\n",
                readingName(reading), (long long)read.ink.inkCount(), (long long)pixelsApart(read.ink, clean),
                read.threshold ? std::to_string(read.threshold).c_str() : "-", entities.size(),
                entityKinds(entities).c_str());
    std::printf("%-12s  traced in %.2f s, read, traced and measured in %.1f s\n", "", seconds,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::vector<Column> columns;
  for (const auto& [reading, f] : figures)
    columns.push_back({readingName(reading), reading == Reading::Clean, f});
  std::printf("\n%s", sheet.name.c_str());
  const bool met = printMeasures(columns, realMeasures());
  const Figures& c = figures.begin()->second;
  std::printf(
      "cases (clean): one LINE %lld, joined %lld, circles %lld (and %lld of solid ink, no case), arcs "
      "%lld, "
      "direction %lld, primitives %lld\n",
      (long long)c.oneLine.cases, (long long)c.joined.cases, (long long)c.oneCircle.cases,
      (long long)c.solidCircles, (long long)c.oneArc.cases, (long long)c.direction.cases,
      (long long)c.primitives);
  printFolders(folderSheet, byFolder);
  printKinds(columns);
  return met;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: real_bench SHEETS [--clean | --perfect | --misses DIR]\n");
    return 2;
  }
  const bool perfectOnly = argc > 2 && std::strcmp(argv[2], "--perfect") == 0;
  const char* missDir = argc > 3 && std::strcmp(argv[2], "--misses") == 0 ? argv[3] : nullptr;
  const bool cleanOnly = missDir || (argc > 2 && std::strcmp(argv[2], "--clean") == 0);
  std::vector<FolderSheet> sheets;
  try {
    sheets = readFolderSheets(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  bool met = true;
  for (const FolderSheet& sheet : sheets) met = measureSheet(sheet, perfectOnly, cleanOnly, missDir) && met;
  std::printf("whole run %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  return met ? 0 : 1;
}
