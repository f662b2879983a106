#pragma once
// The one place where a conversion's entities leave pixel coordinates: each
// entity is mapped through the correction and handed on in world units, in
// the same frame conventions (angles and bulges now turn from +X towards +Y,
// that is counter-clockwise with Y up).
//
// What a map keeps exact stays one entity: every LINE under an affine or a
// projective map (and rows and columns under the bilinear one), ARC and
// CIRCLE under a similarity (a mirror reverses an arc's turn). The rest becomes a POLYLINE
// within a quarter of the stroke's tolerance max(1, w/4) pixels, times the
// map's local scale. TEXT keeps its place, its baseline's direction and its
// height scaled by the local scale (exact under a similarity).
#include "geometry/correction.h"
#include "geometry/drawing_sink.h"

namespace rl {

class WorldMapping final : public DrawingSink {
 public:
  WorldMapping(const Correction& correction, DrawingSink& world) : correction_(correction), world_(world) {}
  void add(const Entity& entity) override;
  void addText(const TextEntity& text) override;

 private:
  void addLine(const LineEntity& line);
  void addArc(const ArcEntity& arc);
  void addCircle(const CircleEntity& circle);
  void addPolyline(const PolylineEntity& polyline);
  // Points along a pixel-frame curve, mapped one by one, as a polyline.
  void addMappedPoints(const std::vector<Vec2>& pixels, bool closed, double width);
  double scaleAt(Vec2 pixel) const;
  // Pieces a segment needs to stay within tolerance under the bilinear map.
  int bentPieces(Vec2 a, Vec2 b, double width) const;

  Correction correction_;
  DrawingSink& world_;
};

}  // namespace rl
