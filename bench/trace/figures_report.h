#pragma once
// The benches' tables: one row a measure, one column a reading, each figure
// against its target; and what failed, by kind of primitive.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bench/trace/trace_measures.h"

namespace rl::bench {

struct Measure {
  const char* name;
  std::function<double(const Figures&)> value;
  std::optional<double> clean;  // targets for the clean sheets and for the scans
  std::optional<double> scans;
  bool atMost = false;
};

struct Column {
  std::string name;
  bool clean = false;
  Figures figures;
};

double entitiesPerPrimitive(const Figures& f);
// The share in per cent; NaN, shown as "-" and meeting any target, without cases.
double caseShare(const Share& share);

// The measures every bench shows; their targets those of the synthetic sheets.
std::vector<Measure> standardMeasures();

// Prints the table; true when every figure meets its target.
bool printMeasures(const std::vector<Column>& columns, const std::vector<Measure>& measures);
void printKinds(const std::vector<Column>& columns);

}  // namespace rl::bench
