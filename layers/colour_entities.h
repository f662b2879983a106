#pragma once
// Each traced entity's ink, read along its centre line from the ink kept
// with its colours (layers/colour_ink.h).
#include <cstddef>
#include <vector>

#include "geometry/entities.h"
#include "layers/colour_classes.h"
#include "layers/colour_ink.h"

namespace rl::layers {

// The sheet's entities, each in one of colours.classes: the class of most of
// its own ink, read along its centre line every kColourStep pixels at the
// ink pixel nearest to it; its ink away from crossings (where no other
// entity's stroke lies within a cell of it) when it has any there. A
// POLYLINE whose pieces lie in different inks (the trace ran on through a
// junction from one ink's stroke onto another's) is split where its ink
// changes, each part at least kLeastPieceVotes readings long; a stretch
// between two vertices is one ink's where kLeastPieceShare of its readings
// are (where one ink lies along another, a stretch reads both). An entity
// that finds no ink is in the heaviest class; without classes every
// entity is in none (-1).
inline constexpr double kColourStep = 2.0;
inline constexpr int kLeastPieceVotes = 4;
inline constexpr double kLeastPieceShare = 2.0 / 3.0;
struct ColouredEntities {
  std::vector<Entity> entities;
  std::vector<int> ofEntity;        // the class of each
  std::vector<std::size_t> source;  // the index of the entity each came from
};
ColouredEntities colourEntities(const std::vector<Entity>& entities, const InkColours& ink,
                                const SheetColours& colours);

}  // namespace rl::layers
