#pragma once
// The scan's colours beside its ink, for the colour layers. The rows the
// white rule reads are tapped for their colours (15 bits a pixel), which
// wait only until the same row of ink leaves the last ink stage (a window
// of rows, as deep as the stages' own), and are then kept where that row
// has ink (layers/colour_ink.h). The ink itself passes on untouched.
#include <memory>

#include "imaging/row_source.h"
#include "ink/ink_rows.h"
#include "layers/colour_ink.h"

namespace rl {

// The rows tapped whose ink has not come yet.
class WaitingColours;
std::shared_ptr<WaitingColours> makeWaitingColours();

// source, each row passed on as decoded, its colours put in waiting.
std::unique_ptr<RowSource> tapColours(std::unique_ptr<RowSource> source,
                                      std::shared_ptr<WaitingColours> waiting);

// rows, each row's colours taken from waiting (the ink stages beneath
// reading a tapped source) and added to into where the row has ink. into
// outlives the rows. Throws std::logic_error when a row of ink comes before
// its colours.
std::unique_ptr<InkRows> keepColours(std::unique_ptr<InkRows> rows, std::shared_ptr<WaitingColours> waiting,
                                     layers::InkColours& into);

}  // namespace rl
