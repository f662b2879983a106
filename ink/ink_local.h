#pragma once
// The local rule: ink when well below the local paper, towards the local ink.
#include <cstdint>
#include <memory>

#include "imaging/row_source.h"
#include "ink/ink_rows.h"

namespace rl {

// The side of the local rule's square window for a resolution in dots per
// metre (0: none, taken as 300 dpi): about 1/16 inch, odd, at least 3. A
// dark area at least this wide is taken for paper in shadow, so it bounds
// the widest stroke the rule keeps whole.
int localWindowSide(std::int32_t dotsPerMeter);
// The local rule, every window a square centred on the pixel and clipped
// to the image, H the image's height, v = 2 · max(1, ⌊side / 8⌋) + 1 (1 when
// side is 1), a "median" the lower median (the smallest value that at least
// half of the values reach):
//   P(x, y) = min of D over the window of side `side`, D(x, y) = max of L
//             over it (a grayscale closing, which fills in every dark mark
//             narrower than the window and keeps wider dark areas);
//   N(x, y) = the line lightness: ⌊(L(x, y) + the least of L(a) + L(b) over
//             the pairs a, b of neighbours opposite each other across x, y
//             (left and right, above and below, either diagonal)) / 3⌋, a
//             neighbour off the image taken at the nearest row and column;
//   K(x, y) = min of N over the window of side v; M(x, y) = max of L over it;
//   e(u), s(u) = the median of P − L over rows 0 .. u (the closing's excess
//             over the paper) and the median of |P − L − e(u)| over them;
//             σ(u) = 1.4826 · s(u); the paper of row u is B = P − e(u);
//   q(u)    = the smallest value that at least two thirds of the values
//             min(256, ⌊256 · (B − L) / B⌋) do not exceed, over the pixels of
//             rows 0 .. u, each with its own row's B and σ, that have B > 0
//             and B − M > 6 σ (inside a stroke wider than v): the ink's depth
//             in 1/256 of the paper; none while there are none.
// With u = min(y + ⌊side / 2⌋, H − 1), B = P − e(u), b = B − L, n = B − N,
// k = B − K and σ = σ(u), pixel (x, y) is ink when B > 0 and either
//   b > 4 σ, 14 · b > B and (b ≥ 0.45 · q(u) / 256 · B or b > 0.95 · k − σ / 2)
//             (the edge of a wide stroke, or the end of a crisp line), or
//   n > 2.5 σ, 14 · n > B, n > 0.8 · k − σ / 2 and 2 · b > n (a thin stroke),
// each decided exactly (σ in 1/10000). Holds about 6 · side rows of one byte
// a pixel.
std::unique_ptr<InkRows> localInk(std::unique_ptr<RowSource> source, int side);

}  // namespace rl
