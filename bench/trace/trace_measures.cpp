#include "bench/trace/trace_measures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <numbers>
#include <set>

#include "bench/trace/curve_index.h"

namespace rl::bench {

namespace {

using testing::Arc;
using testing::Chain;
using testing::Circle;
using testing::FilledPolygon;
using testing::Segment;

constexpr double kPi = std::numbers::pi;
// Failure texts kept for each kind, also after the figures of several sheets are added up.
constexpr int kFailuresKept = 5;
constexpr double kStrayReach = 20;  // px within which a stray sample is put down to a primitive

// How far a traced point may lie from the centre line: a quarter of the width, but at least 1 px.
// Widths up to 4 get 1 px, width 8 gets 2 px.
double tau(double width) { return std::max(1.0, width / 4); }
double distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
// |a - b| as angles, modulo `period`.
double angleApart(double a, double b, double period) { return std::abs(std::remainder(a - b, period)); }

// Whether the shape has free ends. Recall asks for nothing close to them.
bool isOpen(const testing::Shape& shape) {
  return std::holds_alternative<Segment>(shape) || std::holds_alternative<Arc>(shape) ||
         (std::holds_alternative<Chain>(shape) && !std::get<Chain>(shape).closed);
}

// A stroke under 2 px wide: the wide figures leave it out. Filled areas
// (width 0) are not strokes.
bool narrow(const testing::Primitive& p) {
  // The shape has to be tested too, since a filled area's width of 0 would otherwise pass for a
  // thin stroke.
  return p.width < 2 && !std::holds_alternative<FilledPolygon>(p.shape);
}

// Adds up within each part only, so the jump from one part to the next is not counted.
double curveLength(const Polylines& parts) {
  double length = 0;
  for (const auto& part : parts)
    for (std::size_t i = 1; i < part.size(); ++i) length += distance(part[i - 1], part[i]);
  return length;
}

const char* entityName(const Entity& e) {
  // The order must match the alternatives of the entity variant, whose index picks the name.
  static const char* const kNames[] = {"LINE", "ARC", "CIRCLE", "POLYLINE", "POINT"};
  return kNames[e.index()];
}

// All four numbers are passed whatever the pattern uses, and snprintf ignores the surplus. They
// are doubles, so patterns must use %f conversions even for counts. Text beyond 159 characters is
// cut off.
std::string format(const char* pattern, double a, double b = 0, double c = 0, double d = 0) {
  char text[160];
  std::snprintf(text, sizeof text, pattern, a, b, c, d);
  return text;
}

// The primitives' curves and what every measure needs of them.
struct Truth {
  // Held by reference, so the sheet must outlive this object.
  const TestSheet& sheet;
  std::vector<Polylines> curves;
  CurveIndex index;
  // Sizes the index searches, which must reach far enough for the widest primitive before the
  // exact test with each one's own width.
  double widest = 0;

  explicit Truth(const TestSheet& s) : sheet(s), index(s.width, s.height) {
    for (int i = 0; i < static_cast<int>(s.drawn.size()); ++i) {
      curves.push_back(sampleShape(s.drawn[i].primitive.shape));
      index.add(curves.back(), i);
      widest = std::max(widest, s.drawn[i].primitive.width);
    }
  }
  const testing::Primitive& primitive(int i) const { return sheet.drawn[i].primitive; }
  bool measured(int i) const { return primitive(i).measured; }
  double half(int i) const { return primitive(i).width / 2; }
};

struct Contacts {
  std::vector<std::set<int>> touching;  // the other primitives whose ink meets each one's
  std::vector<bool> interiorTouched;    // an arc met by other ink away from its ends
};

// Whether other ink meets an arc's samples other than in a run from one of
// its ends; an arc met everywhere has no free interior and counts as met.
bool interiorMet(const std::vector<bool>& met) {
  const auto first = std::find(met.begin(), met.end(), false);
  const auto last = std::find(met.rbegin(), met.rend(), false).base();
  return first == met.end() || std::find(first, last, true) != last;
}

// Recall over every measured primitive, and what meets each one.
void recall(const Truth& truth, const CurveIndex& traced, Figures& f, Contacts& contacts) {
  for (int i = 0; i < static_cast<int>(truth.curves.size()); ++i) {
    if (!truth.measured(i)) continue;
    const testing::Primitive& prim = truth.primitive(i);
    const double h = truth.half(i);
    const bool open = isOpen(prim.shape);
    const double length = curveLength(truth.curves[i]);
    const bool wide = !narrow(prim);
    // A sampled free curve has no corners: its pieces are one curve.
    const bool smooth = truth.sheet.drawn[i].kind == Kind::Curve;
    std::vector<bool> met;
    double along = 0;
    for (int part = 0; part < static_cast<int>(truth.curves[i].size()); ++part) {
      const auto& points = truth.curves[i][part];
      for (std::size_t s = 0; s < points.size(); ++s) {
        if (s > 0) along += distance(points[s - 1], points[s]);
        const Vec2 p = points[s];
        bool left = open && (along < h + 1 || length - along < h + 1);
        bool other = false;
        truth.index.near(p, h + truth.widest / 2 + 1, [&](const Piece& piece, double d) {
          if (piece.owner == i && (smooth || piece.part == part)) return;
          if (d > h + truth.half(piece.owner) + 1) return;
          left = true;
          if (piece.owner != i) {
            contacts.touching[i].insert(piece.owner);
            other = true;
          }
        });
        met.push_back(other);
        if (left) continue;
        bool hit = false;
        traced.near(p, tau(prim.width), [&](const Piece&, double) { hit = true; });
        f.recall.add(hit);
        if (wide) f.recallWide.add(hit);
        f.kinds[static_cast<int>(truth.sheet.drawn[i].kind)].recall.add(hit);
      }
    }
    if (std::holds_alternative<Arc>(prim.shape)) contacts.interiorTouched[i] = interiorMet(met);
  }
}

// One entity's samples by where they lie: primitives holds counts by index into sheet.drawn, text
// those near glyph strokes only. Stray samples appear in the total alone.
struct Votes {
  std::int64_t samples = 0;
  std::int64_t text = 0;
  std::map<int, std::int64_t> primitives;
};

// Precision, and which primitive each entity's samples lie nearest.
std::vector<Votes> precision(const Truth& truth, const std::vector<Polylines>& traced, Figures& f) {
  std::vector<Votes> votes(traced.size());
  const double reach = std::max(tau(truth.widest), truth.widest / 2 + 2);
  for (std::size_t j = 0; j < traced.size(); ++j)
    for (const auto& part : traced[j])
      for (const Vec2 p : part) {
        ++votes[j].samples;
        int best = -1;
        double bestDistance = INFINITY;
        double textDistance = INFINITY;
        truth.index.near(p, reach, [&](const Piece& piece, double d) {
          const int k = piece.owner;
          if (!truth.measured(k)) {
            if (d <= truth.half(k) + 2) textDistance = std::min(textDistance, d);
          } else if (d <= tau(truth.primitive(k).width) && d < bestDistance) {
            best = k;
            bestDistance = d;
          }
        });
        const bool nearText = textDistance < INFINITY;
        if (best >= 0 && bestDistance <= textDistance) {
          f.precision.add(true);
          ++votes[j].primitives[best];
        } else if (nearText) {
          ++votes[j].text;
        } else {
          f.precision.add(false);
          int nearest = -1;
          double nearestDistance = INFINITY;
          truth.index.near(p, kStrayReach, [&](const Piece& piece, double d) {
            if (truth.measured(piece.owner) && d < nearestDistance) {
              nearest = piece.owner;
              nearestDistance = d;
            }
          });
          if (nearest < 0)
            ++f.strayFar;
          else
            ++f.kinds[static_cast<int>(truth.sheet.drawn[nearest].kind)].strayOutput;
        }
      }
  return votes;
}

std::string listEntities(const std::vector<int>& on, const std::vector<Entity>& entities) {
  std::string text = std::to_string(on.size()) + (on.size() == 1 ? " entity" : " entities");
  // Names at most six entities, though the count before them is complete.
  for (std::size_t n = 0; n < on.size() && n < 6; ++n)
    text += std::string(n ? ", " : ": ") + entityName(entities[on[n]]);
  return text;
}

class Economy {
 public:
  Economy(const Truth& truth, const std::vector<Entity>& entities, const std::vector<Votes>& votes,
          Figures& f)
      : truth_(truth), entities_(entities), votes_(votes), f_(f) {}

  void judge(int i, const std::vector<int>& on, int touching, bool interiorTouched) {
    primitive_ = i;
    on_ = &on;
    const testing::Primitive& prim = truth_.primitive(i);
    where_ =
        format("w %.0f at (%.0f, %.0f)", prim.width, anchor(truth_.curves[i]).x, anchor(truth_.curves[i]).y);
    kind_ = &f_.kinds[static_cast<int>(truth_.sheet.drawn[i].kind)];
    if (const auto* s = std::get_if<Segment>(&prim.shape)) {
      if (truth_.sheet.drawn[i].kind == Kind::Stroke && touching == 0) stroke(*s, prim.width, on);
      if (touching > 0) {
        const bool ok = !on.empty() && static_cast<int>(on.size()) <= 1 + touching;
        note(f_.joined, ok, format("%.0f junctions: ", touching) + listEntities(on, entities_));
      }
    } else if (const auto* c = std::get_if<Circle>(&prim.shape)) {
      circle(*c, prim.width, on);
    } else if (const auto* a = std::get_if<Arc>(&prim.shape); a && !interiorTouched) {
      arc(*a, prim.width, on);
    }
  }

 private:
  // The curve must hold at least one point.
  static Vec2 anchor(const Polylines& parts) { return parts.front().front(); }

  void note(Share& share, bool ok, const std::string& why) {
    share.add(ok);
    kind_->economy.add(ok);
    if (ok) return;
    if (kind_->failures.size() < kFailuresKept) kind_->failures.push_back(where_ + ": " + why);
    f_.misses.push_back({primitive_, *on_, where_ + ": " + why});
  }

  const Entity* single(const std::vector<int>& on) const {
    return on.size() == 1 ? &entities_[on[0]] : nullptr;
  }

  void stroke(const Segment& s, double w, const std::vector<int>& on) {
    const double length = distance(s.a, s.b);
    const double direction = std::atan2(s.b.y - s.a.y, s.b.x - s.a.x);
    where_ += format(", %.0f px at %.1f deg", length, direction * 180 / kPi);
    const auto* line = single(on) ? std::get_if<LineEntity>(single(on)) : nullptr;
    if (length >= 40) {
      std::string why = listEntities(on, entities_);
      bool ok = false;
      if (line) {
        const double off = std::min(std::max(distance(line->start, s.a), distance(line->end, s.b)),
                                    std::max(distance(line->start, s.b), distance(line->end, s.a)));
        ok = off <= w / 2 + 1;
        // How far each end lies past the stroke's (negative: short of it).
        const auto along = [&](Vec2 from, Vec2 to) {
          return ((to.x - from.x) * (s.b.x - s.a.x) + (to.y - from.y) * (s.b.y - s.a.y)) / length;
        };
        const bool turned = along(line->start, line->end) < 0;
        const Vec2 first = turned ? line->end : line->start, last = turned ? line->start : line->end;
        why = format("LINE ends off by %.1f px (%+.1f, %+.1f px along)", off, along(first, s.a),
                     along(s.b, last));
      }
      note(f_.oneLine, ok, why);
    }
    if (length >= 200) {
      double apart = INFINITY;
      if (line)
        apart =
            angleApart(std::atan2(line->end.y - line->start.y, line->end.x - line->start.x), direction, kPi);
      const bool ok = apart <= 0.2 * kPi / 180;
      f_.direction.add(ok);
      if (!ok && line && kind_->failures.size() < kFailuresKept)
        kind_->failures.push_back(where_ + format(": LINE direction off by %.2f deg", apart * 180 / kPi));
    }
  }

  void circle(const Circle& c, double w, const std::vector<int>& on) {
    // Allowed for centre and radius alike: 1 px at width 2, 2.5 px at width 8.
    const double tolerance = 0.5 + w / 4;
    where_ += format(", r %.1f", c.radius);
    const auto* got = single(on) ? std::get_if<CircleEntity>(single(on)) : nullptr;
    if (!got) return note(f_.oneCircle, false, listEntities(on, entities_));
    const double centreOff = distance(got->centre, c.centre);
    const double radiusOff = std::abs(got->radius - c.radius);
    note(f_.oneCircle, centreOff <= tolerance && radiusOff <= tolerance,
         format("CIRCLE centre off by %.2f px, radius by %.2f px", centreOff, radiusOff));
  }

  // One ARC, or one POLYLINE with a bulge piece, that matches the arc.
  void arc(const Arc& a, double w, const std::vector<int>& on) {
    where_ += format(", r %.1f, sweep %.0f deg", a.radius, a.sweep * 180 / kPi);
    const Entity* got = single(on);
    if (const auto* one = got ? std::get_if<ArcEntity>(got) : nullptr) {
      const auto [ok, why] = arcMatches(a, w, *one);
      return note(f_.oneArc, ok, "ARC " + why);
    }
    if (const auto* whole = got ? std::get_if<CircleEntity>(got) : nullptr) {
      // An arc that is part of a circle drawn in pieces (two half circles)
      // is matched by that circle, when the rest of it lies on the others.
      const double tolerance = 0.5 + w / 4;
      const double centreOff = distance(whole->centre, a.centre),
                   radiusOff = std::abs(whole->radius - a.radius);
      const Votes& v = votes_[on[0]];
      std::int64_t onPrimitives = 0;
      for (const auto& [k, count] : v.primitives) onPrimitives += count;
      const bool ok = centreOff <= tolerance && radiusOff <= tolerance && onPrimitives >= 0.95 * v.samples;
      return note(f_.oneArc, ok,
                  format("CIRCLE centre off by %.2f px, radius by %.2f px, %.1f %% of it on the drawing",
                         centreOff, radiusOff, v.samples ? 100.0 * onPrimitives / v.samples : 0.0));
    }
    if (const auto* p = got ? std::get_if<PolylineEntity>(got) : nullptr) {
      std::string why = "POLYLINE without a bulge";
      double nearest = INFINITY;
      const auto& v = p->vertices;
      for (std::size_t k = 0; k < v.size(); ++k) {
        if (k + 1 == v.size() && !p->closed) break;
        const auto piece = bulgeArc(v[k].at, v[(k + 1) % v.size()].at, v[k].bulge);
        if (!piece) continue;
        const auto [ok, text] = arcMatches(a, w, *piece);
        if (ok) return note(f_.oneArc, true, "");
        const double off = distance(piece->centre, a.centre) + std::abs(piece->radius - a.radius);
        if (off < nearest) {
          nearest = off;
          why = "POLYLINE, no bulge matching; the nearest: " + text;
        }
      }
      return note(f_.oneArc, false, why);
    }
    note(f_.oneArc, false, listEntities(on, entities_));
  }

  // Whether another arc of the drawing on a's circle ends where a ends at
  // angle `at`: a traced arc may run on through both.
  bool continued(const Arc& a, double w, double at) const {
    const double tolerance = 0.5 + w / 4;
    const double angleTolerance = 2 * kPi / 180 + (w / 2 + 1) / a.radius;
    for (const DrawnPrimitive& d : truth_.sheet.drawn) {
      const auto* b = std::get_if<Arc>(&d.primitive.shape);
      if (!b || !d.primitive.measured || (b->startAngle == a.startAngle && b->sweep == a.sweep)) continue;
      if (distance(b->centre, a.centre) > tolerance || std::abs(b->radius - a.radius) > tolerance) continue;
      if (angleApart(b->startAngle, at, 2 * kPi) <= angleTolerance ||
          angleApart(b->startAngle + b->sweep, at, 2 * kPi) <= angleTolerance)
        return true;
    }
    return false;
  }

  std::pair<bool, std::string> arcMatches(const Arc& a, double w, const ArcEntity& got) const {
    const double tolerance = 0.5 + w / 4;
    const double angleTolerance = 2 * kPi / 180 + (w / 2 + 1) / a.radius;
    // Both turning the positive way, from the start.
    const auto positive = [](double start, double sweep) {
      return sweep < 0 ? std::pair{start + sweep, -sweep} : std::pair{start, sweep};
    };
    const auto [wantStart, wantSweep] = positive(a.startAngle, a.sweep);
    const auto [gotStart, gotSweep] = positive(got.startAngle, got.sweep);
    const double centreOff = distance(got.centre, a.centre);
    const double radiusOff = std::abs(got.radius - a.radius);
    const double endsOff = std::max(angleApart(wantStart, gotStart, 2 * kPi),
                                    angleApart(wantStart + wantSweep, gotStart + gotSweep, 2 * kPi));
    bool ok = centreOff <= tolerance && radiusOff <= tolerance && endsOff <= angleTolerance &&
              std::abs(wantSweep - gotSweep) <= 2 * angleTolerance;
    if (!ok && centreOff <= tolerance && radiusOff <= tolerance && gotSweep > wantSweep) {
      // Run on past an end into another arc of the same circle: each end
      // matched, or passed where that other arc goes on.
      double before = std::fmod(wantStart - gotStart, 2 * kPi);
      if (before < 0) before += 2 * kPi;
      if (before > 2 * kPi - angleTolerance) before -= 2 * kPi;
      const double after = before + wantSweep;
      const bool starts = std::abs(before) <= angleTolerance || (before > 0 && continued(a, w, wantStart));
      const bool ends = std::abs(after - gotSweep) <= angleTolerance ||
                        (after < gotSweep && continued(a, w, wantStart + wantSweep));
      ok = before > -angleTolerance && after < gotSweep + angleTolerance && starts && ends;
    }
    return {ok, format("centre off by %.2f px, radius by %.2f px, ends by %.2f deg (sweep %.0f deg)",
                       centreOff, radiusOff, endsOff * 180 / kPi, gotSweep * 180 / kPi)};
  }

  const Truth& truth_;
  const std::vector<Entity>& entities_;
  const std::vector<Votes>& votes_;
  Figures& f_;
  std::string where_;
  KindFigures* kind_ = nullptr;
  int primitive_ = -1;
  const std::vector<int>* on_ = nullptr;
};

}  // namespace

void Figures::add(const Figures& other) {
  for (auto [mine, theirs] : {std::pair{&recall, &other.recall},
                              {&recallWide, &other.recallWide},
                              {&precision, &other.precision},
                              {&oneLine, &other.oneLine},
                              {&joined, &other.joined},
                              {&oneCircle, &other.oneCircle},
                              {&oneArc, &other.oneArc},
                              {&direction, &other.direction}})
    mine->add(*theirs);
  entities += other.entities;
  solidCircles += other.solidCircles;
  primitives += other.primitives;
  strayFar += other.strayFar;
  for (int k = 0; k < kKindCount; ++k) {
    kinds[k].recall.add(other.kinds[k].recall);
    kinds[k].strayOutput += other.kinds[k].strayOutput;
    kinds[k].economy.add(other.kinds[k].economy);
    kinds[k].entities += other.kinds[k].entities;
    for (const std::string& why : other.kinds[k].failures)
      if (kinds[k].failures.size() < kFailuresKept) kinds[k].failures.push_back(why);
  }
}

// Whether a measured filled area fills the circle: its outline inside the
// circle's centre curve (within a pixel) and no nearer the centre than
// half the radius, round the centre.
bool filledInside(const TestSheet& sheet, const Circle& c) {
  for (const DrawnPrimitive& d : sheet.drawn) {
    const auto* fill = std::get_if<FilledPolygon>(&d.primitive.shape);
    if (!fill || !d.primitive.measured || fill->outline.size() < 3) continue;
    bool inside = true;
    double turn = 0;
    for (std::size_t k = 0; k < fill->outline.size() && inside; ++k) {
      const Vec2 p = fill->outline[k], q = fill->outline[(k + 1) % fill->outline.size()];
      const double r = distance(p, c.centre);
      inside = r <= c.radius + 1 && r >= c.radius / 2;
      turn += std::atan2((p.x - c.centre.x) * (q.y - c.centre.y) - (p.y - c.centre.y) * (q.x - c.centre.x),
                         (p.x - c.centre.x) * (q.x - c.centre.x) + (p.y - c.centre.y) * (q.y - c.centre.y));
    }
    if (inside && std::abs(turn) > kPi) return true;
  }
  return false;
}

// Whether a circle's ink is solid, holding no trace of its centre curve: a
// fill inside it, no hole (a dot), or concentric circles whose ink runs
// together with its own.
bool solidInk(const TestSheet& sheet, int i) {
  const testing::Primitive& prim = sheet.drawn[i].primitive;
  const Circle& c = std::get<Circle>(prim.shape);
  if (c.radius < prim.width / 2 + 1 || filledInside(sheet, c)) return true;
  for (int j = 0; j < static_cast<int>(sheet.drawn.size()); ++j) {
    const auto* other = std::get_if<Circle>(&sheet.drawn[j].primitive.shape);
    if (j == i || !other || distance(other->centre, c.centre) > 1) continue;
    if (std::abs(other->radius - c.radius) < (prim.width + sheet.drawn[j].primitive.width) / 2 + 1)
      return true;
  }
  return false;
}

Figures measureTrace(const TestSheet& sheet, const std::vector<Entity>& entities, bool wideOnly) {
  Figures f;
  const Truth truth(sheet);
  std::vector<Polylines> traced;
  CurveIndex tracedIndex(sheet.width, sheet.height);
  for (int j = 0; j < static_cast<int>(entities.size()); ++j) {
    traced.push_back(sampleEntity(entities[j]));
    tracedIndex.add(traced.back(), j);
  }
  Contacts contacts{std::vector<std::set<int>>(sheet.drawn.size()), std::vector<bool>(sheet.drawn.size())};
  recall(truth, tracedIndex, f, contacts);
  const std::vector<Votes> votes = precision(truth, traced, f);

  const auto leftOut = [&](int i) { return !truth.measured(i) || (wideOnly && narrow(truth.primitive(i))); };
  std::vector<std::vector<int>> on(sheet.drawn.size());
  for (int j = 0; j < static_cast<int>(entities.size()); ++j) {
    const Votes& v = votes[j];
    if (2 * v.text > v.samples) continue;
    int owner = -1;
    for (const auto& [k, count] : v.primitives) {
      if (count >= 10 || 2 * count >= v.samples) on[k].push_back(j);
      if (owner < 0 || count > v.primitives.at(owner)) owner = k;
    }
    if (owner >= 0 && leftOut(owner)) continue;
    ++f.entities;
    if (owner >= 0) ++f.kinds[static_cast<int>(sheet.drawn[owner].kind)].entities;
  }
  Economy economy(truth, entities, votes, f);
  for (int i = 0; i < static_cast<int>(sheet.drawn.size()); ++i) {
    if (leftOut(i)) continue;
    ++f.primitives;
    if (std::holds_alternative<Circle>(truth.primitive(i).shape) && solidInk(sheet, i)) {
      ++f.solidCircles;
      continue;
    }
    economy.judge(i, on[i], static_cast<int>(contacts.touching[i].size()), contacts.interiorTouched[i]);
  }
  return f;
}

}  // namespace rl::bench
