#pragma once
// A row source that decodes ahead on a thread of its own, so that decoding
// one part of an image overlaps with whatever the reader does with the rows
// before. It holds a few rows (a bounded number of bytes), never the image.
// A decoder error reaches the reader at the row where it happened.
#include <memory>

#include "imaging/row_source.h"

namespace rl {

// Rows held at most: enough to keep both sides busy, at most about 8 MiB.
int readAheadRows(std::int64_t rowBytes);

// stop (null: none) is given to source before its thread starts; a Stopped
// it throws reaches the reader as an error does. A reader kept waiting for a
// row asks stop too, every 20 ms, on its own thread, and throws Stopped.
std::unique_ptr<RowSource> readAhead(std::unique_ptr<RowSource> source, const StopCheck* stop = nullptr);

}  // namespace rl
