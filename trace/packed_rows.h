#pragma once
// A bit raster kept as its runs of set pixels, a few bytes a run: the ink of
// a sheet's strokes in a fraction of a raster's room while thinning rewrites
// the raster, or a sparse mask such as the fills, read a pixel at a time.
#include <cstdint>
#include <vector>

#include "trace/bit_raster.h"
#include "trace/trace_gate.h"
#include "trace/trace_parameters.h"
#include "trace/work_pool.h"

namespace rl::centerline {

class PackedRows {
 public:
  PackedRows() = default;  // 0 × 0: no pixel is set
  // Packed in bands of rows on the pool, the caller polling gate.
  PackedRows(const BitRaster& raster, WorkPool& pool, const TraceParameters::Work::Bands& shape,
             TraceGate& gate);

  std::int32_t width() const { return width_; }
  std::int32_t height() const { return height_; }

  // Reads the row's runs from its start: cheap on rows of few runs.
  bool at(std::int32_t x, std::int32_t y) const;
  // Sets the packed pixels in raster, which is as large, in bands of rows on pool.
  void paintInto(BitRaster& raster, WorkPool& pool, const TraceParameters::Work::Bands& shape,
                 TraceGate& gate) const;

 private:
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::vector<std::size_t> rowStart_;  // by row, into bytes_; one more at the end
  // Each run: the gap since the last run's end, then its length less one,
  // both 7 bits a byte, low bits first, the high bit marking that more follow.
  std::vector<std::uint8_t> bytes_;
};

}  // namespace rl::centerline
