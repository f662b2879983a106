#include "bench/trace/figures_report.h"

#include <cmath>
#include <cstdio>

#include "bench/trace/curve_samples.h"

namespace rl::bench {

namespace {

bool meets(double value, std::optional<double> target, bool atMost) {
  return !target || (atMost ? value <= *target : value >= *target);
}

}  // namespace

double entitiesPerPrimitive(const Figures& f) {
  return f.primitives ? double(f.entities) / double(f.primitives) : 0;
}

double caseShare(const Share& share) { return share.cases ? share.percent() : std::nan(""); }

std::vector<Measure> standardMeasures() {
  return {
      {"recall, all strokes (%)", [](const Figures& f) { return f.recall.percent(); }, 99.8, {}},
      {"recall, strokes of 2 px and wider (%)",
       [](const Figures& f) { return f.recallWide.percent(); },
       {},
       99},
      {"precision (%)", [](const Figures& f) { return f.precision.percent(); }, 99.8, 99},
      {"isolated strokes >= 40 px: one LINE (%)", [](const Figures& f) { return caseShare(f.oneLine); }, 98,
       95},
      {"joined strokes: <= 1 + junctions entities (%)", [](const Figures& f) { return caseShare(f.joined); },
       95, 95},
      {"circles: one CIRCLE (%)", [](const Figures& f) { return caseShare(f.oneCircle); }, 95, 90},
      {"arcs, interior free: one ARC (%)", [](const Figures& f) { return caseShare(f.oneArc); }, 90, 85},
      {"LINE within 0.2 deg, strokes >= 200 px (%)", [](const Figures& f) { return caseShare(f.direction); },
       95, 95},
      {"entities per drawn primitive", entitiesPerPrimitive, 1.5, 1.5, true},
  };
}

bool printMeasures(const std::vector<Column>& columns, const std::vector<Measure>& measures) {
  bool all = true;
  std::printf("\n%-48s", "measure");
  for (const Column& c : columns) std::printf("  %14s", c.name.c_str());
  std::printf("   target clean / scans\n");
  for (const Measure& row : measures) {
    std::printf("%-48s", row.name);
    for (const Column& c : columns) {
      const double v = row.value(c.figures);
      const auto target = c.clean ? row.clean : row.scans;
      if (std::isnan(v)) {
        std::printf("  %8s %-5s", "-", "");
        continue;
      }
      const bool ok = meets(v, target, row.atMost);
      all = all && ok;
      std::printf("  %8.2f %-5s", v, !target ? "" : ok ? "pass" : "MISS");
    }
    const auto show = [&](std::optional<double> t) {
      return t ? std::string(row.atMost ? "<= " : ">= ") + std::to_string(*t).substr(0, 4) : std::string("-");
    };
    std::printf("   %s / %s\n", show(row.clean).c_str(), show(row.scans).c_str());
  }
  return all;
}

void printKinds(const std::vector<Column>& columns) {
  for (const Column& c : columns) {
    const Figures& f = c.figures;
    std::printf(
        "\nby kind, %s: recall (%%, samples), stray output (px), entities, economy (ok / cases); failures\n",
        c.name.c_str());
    for (int k = 0; k < kKindCount; ++k) {
      const KindFigures& kind = f.kinds[k];
      if (kind.recall.cases == 0 && kind.strayOutput == 0 && kind.economy.cases == 0) continue;
      std::printf("  %-11s %8.3f %% %8lld   %8.1f px  %6lld   %4lld / %-4lld\n",
                  kindName(static_cast<Kind>(k)), kind.recall.percent(), (long long)kind.recall.cases,
                  kind.strayOutput * kSampleStep, (long long)kind.entities, (long long)kind.economy.hits,
                  (long long)kind.economy.cases);
      for (const std::string& why : kind.failures) std::printf("      %s\n", why.c_str());
    }
    std::printf("  stray output far from everything: %.1f px\n", f.strayFar * kSampleStep);
  }
}

}  // namespace rl::bench
