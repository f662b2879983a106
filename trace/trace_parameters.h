#pragma once
// Every tunable of the centre-line trace, by stage, with the values the
// tracer was tuned to on the bench's sheets and real drawings. The trace
// is passed one record and hands each stage its part, so that a bench can
// sweep any of them. Lengths are in px of the sheet, widths in stroke widths.
#include <cstddef>
#include <cstdint>

namespace rl {

struct TraceParameters {
  // The sheet's pens, read from how its ink wears away (pen_widths.h).
  struct Pens {
    // Erosion steps looked at: pens up to about 2 steps px wide.
    int steps = 12;
    // A pen is worth naming when it draws this share of the sheet's length ...
    double share = 0.02;
    // ... and at least this many px: more than the joins of thinner strokes.
    double leastLength = 300.0;
  } pens;

  // Filled areas, held by a square of side 2 reach + 1 (fill_regions.h).
  struct Fills {
    // Wider than the broadest stroke and its ragged joins on pens up to ~8 px.
    int leastReach = 6;
    // On heavier pens, this many times the heavy pen: their blots stay strokes.
    double overHeavyPen = 1.8;
    // Never beyond: the square's cost grows with it.
    int mostReach = 24;
  } fills;

  // Noise, dither and halftone, told by topological events (texture.h).
  struct Texture {
    // Rows of a block judged whole (a block is one 64-px word wide).
    int block = 64;
    // Events a pixel from which a block is texture: line work keeps below 0.015.
    double events = 0.022;
    // The share of that from which a block beside texture is texture too.
    double runsOn = 0.15;
    // Gaps up to twice this close into one area, so sparse dots make one outline.
    int reach = 8;
  } texture;

  // Outlines of fills and texture.
  struct Outlines {
    // Simplified within this of the pixel-edge midpoints (themselves ½ px off).
    double tolerance = 0.75;
    // Points either side averaged to even out a slanted edge's staircase.
    std::size_t smoothing = 2;
    // A fill's outline moves half its pen in, onto the stroke bounding it
    // (fill_outlines.h), unless it would come this much shorter: thin parts
    // of the fill the inset would swallow.
    double leastInsetShare = 0.5;
    // Nor with this many points a px of the inset at outer corners sharper
    // than the pen draws: the fill's own edge, bare.
    double sharpCornerPoints = 3.0;
    // The strokes round a fill this far (in fill reaches) tell its pen where
    // a stroke leaves it; round a round dot no stroke leaves, this far too.
    int penReaches = 3;
    int dotPenReaches = 12;
    // Ink pixels looked at for that pen, at most about; fewer than the least say nothing.
    std::int64_t penSamples = std::int64_t{1} << 16;
    std::int64_t leastPenSamples = 16;
    // A round dot's edge strays from a circle by no more (px).
    double roundDotDeviation = 0.6;
  } outlines;

  // Which skeleton edges make one centre line (junctions.h).
  struct Junctions {
    // Spurs no longer than this many widths ...
    double spurWidths = 1.5;
    // ... and this many px more are ragged edges and vanish.
    double spurSlack = 2.0;
    // Edges continue straight through when opposite within this angle.
    double straightThroughDegrees = 25.0;
    // Edges continue along one circle that fits both within this (px): the staircase.
    double circleThroughDeviation = 1.0;
    // Circles tighter than this many widths are a corner's rounding.
    double circleThroughRadiusWidths = 2.0;
    // The fewest pixels each side a circle through a junction is fitted to.
    std::size_t circleThroughPoints = 6;
    // How far (px) that circle must bow from each side's chord to show a bend.
    double circleThroughSagitta = 0.75;
    // That bow is read over this many px of each side, or this many widths if more.
    double circleThroughReach = 20.0;
    double circleThroughReachWidths = 6.0;
    // More ends than drawings' junctions have: bounds the pairing's work.
    std::int32_t maxEnds = 16;
    // Chains longer than this are shaped in pieces: bounds what is held.
    std::size_t maxChainPoints = std::size_t{1} << 18;
  } junctions;

  // Least-squares circles (curve_fit.h).
  struct Circles {
    // Gauss–Newton steps; a fit this far from converging is no circle anyway.
    int iterations = 10;
    // Points a refinement looks at: a few dozen pin a circle down.
    std::size_t refinePoints = 64;
    // Radii beyond this many times the points' reach are a line.
    double flatRadius = 50.0;
  } circles;

  // Douglas–Peucker of outlines, bounded on lopsided paths (simplify.h).
  struct Simplify {
    // Work a point before the path is split at fixed points.
    std::size_t budgetPerPoint = 64;
    // Those fixed points' spacing.
    std::size_t maxSpan = 256;
    // A fixed point goes again only between kept neighbours this close.
    std::size_t maxReach = 8 * 256;
  } simplify;

  // What one centre line becomes (chain_shape.h).
  struct Shape {
    // A fit may stray this much past the tolerance: skeleton pixels are ½ px off.
    double pixelSlack = 0.5;
    // Points either side that give the local direction for a width sample.
    int directionSpan = 3;
    // Points a fit of one line or circle looks at.
    std::size_t fitPoints = 200;
    // Points the pieces look at: enough to see a small fillet.
    std::size_t piecePoints = 8192;
    // A short or flat arc fits a line too: an arc when it turns this far ...
    double minArcSweepDegrees = 20.0;
    // ... and its rms is below this share of the line's.
    double arcOverLine = 0.5;
    // Ink along an arc's circle is followed past a junction for this many of
    // the angles at which it parts from a tangent stroke by half a width.
    double tangentReach = 2.5;
  } shape;

  // A chain split into line and arc pieces (chain_pieces.h).
  struct Pieces {
    // A fit of a long range looks at about this many samples.
    std::size_t fitSamples = 512;
    // A split moves up to this many samples to where the fits stray least ...
    std::ptrdiff_t shiftReach = 24;
    // ... judged on this many samples either side ...
    std::ptrdiff_t shiftWindow = 96;
    // ... looked at every this many first.
    std::ptrdiff_t shiftStep = 4;
    // A second pass settles the neighbours of each moved split.
    int shiftPasses = 2;
    // Stretches this many widths long may be a corner thinning cut ...
    double cornerCut = 1.5;
    // ... when the pieces either side turn by 30° or more (its cosine) ...
    double cornerTurnCosine = 0.866;
    // ... and meet within this many cuts.
    double cornerReach = 3.0;
    // The sharpest corner looked for: the sine of half a 30° opening.
    double sharpestHalfOpening = 0.25;
    // Pieces crossing at less than this sine (15°) touch rather than corner.
    double glancingSine = 0.26;
    // An arc is checked against its points at this many places ...
    int coverSteps = 16;
    // ... along a path through up to this many of them.
    std::size_t coverPoints = 256;
    // An algebraic circle this many tolerances off may fit once refined.
    double rescue = 2.0;
    // A line is the piece unless an arc reaches this much further.
    double lineOverArcReach = 0.7;
    // An arc past a cut corner this many times the radius of one that fits
    // from before the cut runs on along the line beyond a fillet.
    double filletRadiusShare = 2.0;
    // Arcs tighter than this many widths are a corner's rounding.
    double leastRadiusWidths = 2.0;
  } pieces;

  // Fragments of a broken stroke joined across gaps (stroke_bridges.h).
  struct Bridges {
    // Wider strokes bridge as this wide: a scan breaks thin strokes.
    double widestBridged = 12.0;
    // Cell of the grid ends are found in (px).
    double cell = 16.0;
    // Across the line of a bridge an end may lie this far (px) ...
    double lateralSlack = 1.25;
    // ... plus this much a px of width over 1 ...
    double lateralPerWidth = 0.5;
    // ... plus this much a px of the gap.
    double lateralPerPixel = 0.15;
    // Directed ends face one another within 40° (its cosine).
    double facingCosine = 0.766;
    // A broken circle closes over gaps up to this share of its radius.
    double closingGapOverRadius = 0.4;
    // Rounds of bridging: a bridged speck takes a direction and bridges on.
    int rounds = 6;
    // Points a fit across a bridge looks at.
    std::size_t fitPoints = 100;
    // A fit may stray this much past the tolerance: skeleton pixels are ½ px off.
    double pixelSlack = 0.5;
    // A dash's length within this share of its neighbours' ...
    double dashLengthSpread = 0.25;
    // ... across gaps within this many px of one another ...
    double dashGapSpread = 1.0;
    // ... and, on strokes narrower than widestAliased, gaps of at least this:
    // a scan breaks a thin slanted line as regularly as its pixels step.
    double narrowestDashGap = 1.8;
    double widestAliased = 2.5;
    // A fragment this long has ends whose directions count.
    double directedLength = 4.0;
    // Strokes no wider than this bridge gaps this many px wider than
    // max(2, w): a scan's blur breaks a faint stroke over a pixel more.
    double widestFaint = 1.5;
    double faintGap = 1.0;
  } bridges;

  // What the resolved chains and specks become (stroke_output.h).
  struct Strokes {
    // An end's direction is taken this far back along its fragment, at least.
    double directionReach = 6.0;
    // The lightest pen: the width below which this share of the strokes' length lies.
    double lightPenShare = 0.1;
    // Specks within a cell or so of a chain's end may bridge (px).
    std::int32_t speckCell = 16;
    // Ink shorter than this end to end, touching nothing, is a dot or noise.
    double shortestStroke = 6.0;
    // No dot is narrower, whatever the sheet's pens.
    double narrowestDot = 2.5;
    // Ink narrower than this share of the lightest pen and shorter than this
    // many of it is a scan's noise: the grain a local white rule leaves in a
    // dark area, no stroke of a sheet whose pens are all wider.
    double noiseUnderLightPen = 0.6;
    double noiseLengthLightPens = 10.0;
    // Only on a sheet whose lightest pen is this wide (px): among hairlines a
    // scan's broken fragments look the same.
    double noiseLeastLightPen = 3.0;
  } strokes;

  // Dots (dots.h).
  struct Dots {
    // Longest over shortest axis of a dot's ink.
    double aspect = 1.5;
  } dots;

  // How the work is spread over threads (work_pool.h): nothing here changes
  // what is traced.
  struct Work {
    // Threads in all, the caller's included: a conversion's share of the cores.
    int threads = 1;
    // Bands of rows a stage cuts the sheet into: at least leastRows high,
    // about perThread a thread, so that the threads stay busy where the ink
    // is uneven; each band reads a halo past its ends again.
    struct Bands {
      std::int32_t leastRows;
      int perThread;
    };
    Bands thinning{16, 12};  // passes whose ink may lie in few rows
    Bands graph{32, 4};
    Bands fills{128, 2};  // each band reads the fill's reach past its ends
    Bands packing{64, 2};
    Bands pens{64, 2};    // each band reads the erosion's steps past its ends
    Bands texture{1, 2};  // in rows of the texture's blocks
    // Shapings done side by side before their entities are handed on in order.
    std::size_t shapingBatch = 4096;
    // Chains a thread measures at a time.
    std::size_t tipsPerItem = 64;
    // A shaping, or measuring those chains, against the gate's unit of work
    // (trace_gate.h): a chain may be long.
    std::int64_t shapingWork = 16;
    // Pairs of ends at a junction weighed as one unit of the gate's work.
    std::int64_t pairsPerWork = 16;
    // On more than one thread, blocks this large come straight from the
    // system and go back when freed: each thread keeps a heap of its own,
    // which would otherwise hold on to the peak of every stage it helped with.
    int largeBlockBytes = 256 << 10;
  } work;
};

}  // namespace rl
