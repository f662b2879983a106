#pragma once
// A centre line that is no one line or arc, split where its geometry
// changes into pieces that each fit one straight line or one circular arc
// within a tolerance: a line running into an arc, a fillet, a slot, an
// ellipse's arcs. The vertex between two pieces lies where their fits meet
// (their intersection nearest the split), not where the skeleton bends, so
// a long side takes its direction from all of its points.
#include <span>
#include <vector>

#include "geometry/entities.h"
#include "trace/trace_parameters.h"

namespace rl::centerline {

struct CurvePiece {
  bool arc = false;
  Vec2 centre;     // a line: a point on it; an arc: its circle's centre
  Vec2 direction;  // a line: unit
  double radius = 0.0;
  double sweep = 0.0;  // an arc: the signed angle its points sweep
};

// The point of the piece's line or circle nearest p.
Vec2 projectOnto(const CurvePiece& piece, Vec2 p);

// An arc piece's signed sweep from `from` to `to` (both on its circle),
// of the two ways round the one nearer its points' sweep.
double sweepOf(const CurvePiece& arc, Vec2 from, Vec2 to);

struct PiecewiseChain {
  std::vector<CurvePiece> pieces;
  // Where each piece starts; an open chain has one more, its last end.
  std::vector<Vec2> vertices;
  bool closed = false;
};

// samples: the centre line's points in order (a ring when closed), at least
// two; firm: by sample, whether thinning left it where the stroke's centre
// is (away from junctions and ends): pieces are fitted to the firm ones,
// and the others may stray half a width further. An open chain's ends are
// `first` and `last` projected onto its end pieces. A line is the piece
// unless an arc (of radius 2 widths or more) reaches clearly further.
// Corners that thinning rounded off (cut by up to 1.5 widths, more the
// sharper they are) go back to where the pieces either side cross; a line
// and an arc, or two arcs turning opposite ways, tangent within the
// tolerance (a fillet, a slot's ends, an S) meet at their tangent point; others that touch meet midway
// between them, or, further apart than twice the tolerance (a jog), are joined by a straight stretch; an arc
// that would swing away from its points (and those its tangent neighbours took from it) is its chord.
// A short or flat arc lies within the tolerance of a line too: it is an arc
// when it turns parameters.shape.minArcSweepDegrees and its circle fits
// clearly better (parameters.shape.arcOverLine); the rest by parameters.pieces.
PiecewiseChain fitPieces(std::span<const Vec2> samples, const std::vector<bool>& firm, Vec2 first, Vec2 last,
                         bool closed, double tolerance, double width, const TraceParameters& parameters);

// The chain's vertices, each with the bulge of the piece it starts.
std::vector<PolylineVertex> bulgedVertices(const PiecewiseChain& chain);

}  // namespace rl::centerline
