#pragma once
// What a tracer's entities are worth against the primitives that made the
// ink. Centre curves and entities are sampled every 0.5 px; a stroke of
// width w is found within tau(w) = max(1, w / 4) px.
//
// - Recall: the share of centre-curve samples within tau of an entity.
//   Left out: within w / 2 + 1 px (along the curve) of an open curve's ends,
//   and every sample where the stroke's ink meets other ink — within
//   w / 2 + w' / 2 + 1 px of the centre curve of another primitive (width
//   w'), or of another piece of the same chain or outline (but for a
//   sampled free curve, Kind::Curve, whose pieces are one curve). A dot is one
//   sample, its centre; a filled area's curve is its outline (tau 1 px).
// - Precision: the share of entity samples within tau(w) of the centre curve
//   of a measured primitive of width w (a filled area's outline: 1 px).
//   Samples within w / 2 + 2 px of a primitive not measured (text) are left
//   out, unless a measured primitive is nearer.
// - An entity lies on a primitive when at least 10 of its samples, or half
//   of them, have that primitive as the nearest of those within their tau.
// - Economy, each a share of cases:
//   - one LINE: isolated straight strokes (Kind::Stroke, their ink meeting
//     no other) of 40 px or more on which lies exactly one entity, a LINE
//     whose ends are within w / 2 + 1 px of the stroke's;
//   - joined: straight strokes whose ink meets n > 0 other primitives, on
//     which lie 1 to 1 + n entities;
//   - one CIRCLE: circles on which lies exactly one entity, a CIRCLE with
//     centre and radius within 0.5 + w / 4 px; a circle whose ink is solid
//     is no case, as that ink holds no trace of where the pen's centre ran
//     (counted apart, solidCircles): round a solid fill (a filled area
//     inside it, out to its centre curve), with no hole of 2 px, or run
//     together with a concentric circle's ink (no pixel between);
//   - one ARC: arcs whose interior no other ink meets (other ink may meet
//     them in a run of samples from an end), the same with an ARC, or a
//     POLYLINE one of whose bulge pieces is such an arc, whose ends (as
//     angles) are within 2° + (w / 2 + 1) / r rad, turning the same way round
//     (or past an end, where another arc of the drawing on the same circle
//     goes on and the traced arc runs on through it),
//     or one CIRCLE of that centre and radius, 95 % of its samples on the
//     drawing (the arc a piece of a circle drawn as two half circles);
//   - direction: isolated straight strokes of 200 px or more on which lies
//     exactly one entity, a LINE within 0.2° of the stroke's direction;
//   - entities per primitive: entities over measured primitives, less the
//     entities of text (half their samples near it).
// An entity is put down to the primitive that most of its samples lie on.
// Figures of a part of a sheet: mark the rest not measured, as text is.
// With wideOnly (the scans' former figures), strokes under 2 px wide, and the
// entities put down to them, are left out of the economy as they are of the
// wide recall.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "bench/trace/test_sheets.h"
#include "geometry/entities.h"

namespace rl::bench {

struct Share {
  std::int64_t hits = 0;
  std::int64_t cases = 0;
  void add(bool hit) {
    hits += hit;
    ++cases;
  }
  void add(const Share& other) {
    hits += other.hits;
    cases += other.cases;
  }
  double percent() const { return cases ? 100.0 * double(hits) / double(cases) : 100.0; }
};

// What went wrong, by the kind of primitive it was on or near.
struct KindFigures {
  Share recall;                       // samples
  std::int64_t strayOutput = 0;       // entity samples off every curve, this kind the nearest
  Share economy;                      // the kind's economy cases
  std::int64_t entities = 0;          // put down to primitives of this kind
  std::vector<std::string> failures;  // the first few economy failures, described
};

// An economy case missed: the primitive (index into the sheet's drawn),
// the entities that lie on it and why it failed.
struct Miss {
  int primitive = -1;
  std::vector<int> entities;
  std::string why;
};

struct Figures {
  Share recall;
  Share recallWide;  // strokes of 2 px and wider, filled areas and dots
  Share precision;
  Share oneLine;
  Share joined;
  Share oneCircle;
  Share oneArc;
  Share direction;
  std::int64_t entities = 0;
  std::int64_t primitives = 0;
  std::int64_t strayFar = 0;      // entity samples off every curve, nothing within 20 px
  std::int64_t solidCircles = 0;  // circles of solid ink: no one CIRCLE case
  std::array<KindFigures, kKindCount> kinds;
  std::vector<Miss> misses;  // every case missed; of this sheet only, add() keeps none
  void add(const Figures& other);
};

Figures measureTrace(const TestSheet& sheet, const std::vector<Entity>& entities, bool wideOnly = false);

}  // namespace rl::bench
