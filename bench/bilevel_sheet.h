#pragma once
// A bilevel drawing held whole for the synthetic A0 sheets (make_a0_scan,
// make_a0_plan): one bit a pixel, first pixel in the high bit, 1 = ink, and
// the two files the benches read, a CCITT G4 TIFF as a scanner writes it and
// the same pixels as PBM for potrace.
#include <cstdint>
#include <string>
#include <vector>

namespace rl::bench {

class BilevelSheet {
 public:
  BilevelSheet(int width, int height);
  int width() const { return width_; }
  int height() const { return height_; }

  // Pixels off the sheet are ignored.
  void set(int x, int y);
  void clear(int x, int y);
  void disc(double cx, double cy, double r);
  // Columns x0..x1 − 1 of rows y0..y1 − 1.
  void rect(int x0, int y0, int x1, int y1);
  // A line of the given width, stamped along its length.
  void line(double x0, double y0, double x1, double y1, double width);
  // The arc from angle a0 to a1 (radians, a0 < a1) of a stroke of that width.
  void arc(double cx, double cy, double r, double a0, double a1, double width);
  void circle(double cx, double cy, double r, double width);

  double inkShare() const;
  const std::uint8_t* row(int y) const { return bits_.data() + static_cast<std::size_t>(y) * stride_; }

 private:
  int width_;
  int height_;
  int stride_;
  std::vector<std::uint8_t> bits_;
};

// Min-is-white G4 at the given resolution in dots per inch; false when the
// file cannot be written.
bool writeG4Tiff(const BilevelSheet& sheet, const std::string& path, float dpi);
bool writePbm(const BilevelSheet& sheet, const std::string& path);

}  // namespace rl::bench
