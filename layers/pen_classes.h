#pragma once
// The sheet's pens: the traced strokes' widths clustered into a few classes,
// as a draughtsman's pens (one to four a sheet), from the sheet itself.
#include <vector>

#include "geometry/entities.h"

namespace rl::layers {

inline constexpr int kMostPens = 4;
// Neighbouring pens differ at least this much in width (as a ratio); closer
// classes are one pen measured a little differently.
inline constexpr double kLeastPenRatio = 1.3;
// A pen holds at least this share of the strokes' length.
inline constexpr double kLeastPenShare = 0.02;

// The length an entity draws, in pixels (a POINT none).
double drawnLength(const Entity& entity);

// The pens' widths in pixels, lightest first: the optimal 1-D k-means of the
// length-weighted width histogram for the most classes that keep the limits
// above. Empty when nothing carries a width.
std::vector<double> penWidths(const std::vector<Entity>& entities);

// The index in pens (not empty) of the pen nearest to width, by ratio.
int nearestPen(const std::vector<double>& pens, double width);

}  // namespace rl::layers
