#pragma once
// The sheet's inks: the colours of its ink clustered into a few classes
// (black, red, blue, …) from the sheet itself, each named and given the
// nearest ACI colour.
#include <array>
#include <string>
#include <vector>

#include "layers/colour_ink.h"

namespace rl::layers {

inline constexpr int kMostColours = 6;
// Classes nearer than this (colourDistance) are one ink scanned unevenly.
inline constexpr double kLeastColourDistance = 20.0;
// A class holds at least this share of the tallied ink: a red revision
// cloud is a small part of a plan.
inline constexpr double kLeastColourShare = 0.002;

struct ColourClass {
  std::string name;  // colourName
  Lab colour;        // the mean of its ink
  int aci = 7;       // nearestAci
  double weight = 0.0;
};

struct SheetColours {
  std::vector<ColourClass> classes;  // heaviest first; empty when the sheet has no ink
  std::array<int, kColourBins> ofBin{};
};

// The weighted k-means of the tallied bins in CIELAB (by colourDistance),
// for the most classes, up to kMostColours, whose centres are all
// kLeastColourDistance apart and each of which holds kLeastColourShare;
// classes of one name are then one.
SheetColours sheetColours(const ColourTally& tally);

}  // namespace rl::layers
