#pragma once
// A finished trace as the calibration view draws it, made once (off the UI
// thread) so that a repaint costs what the view shows, not the sheet: a grid
// of cells over the image lists the shapes reaching each cell, for views
// zoomed in, and the trace set at one bit a pixel in 2^k reductions stands
// in for the shapes when a view pixel covers two image pixels or more. The
// strings read as text are few: each drawn as its box and its text, at every
// scale.
#include <QPointF>
#include <cstdint>
#include <vector>

#include "calibration/window/trace_shape.h"
#include "imaging/kit/image_placement.h"

class QPainter;

namespace rl {

// One bit a pixel, rows of 64-bit words; bit c % 64 of word c / 64 is column c.
struct TraceBits {
  int width = 0;
  int height = 0;
  std::int64_t words = 0;  // words a row
  std::vector<std::uint64_t> data;

  TraceBits(int w, int h);
  bool test(int c, int r) const;
  // Sets pixel (c, r) when it lies inside.
  void setInside(double c, double r);
};

class TraceLayer {
 public:
  TraceLayer() = default;
  // The shapes of a trace of an image width × height pixels, and the strings
  // read before it.
  TraceLayer(std::vector<TracedShape> shapes, int width, int height, std::vector<TracedText> texts = {});

  const std::vector<TracedShape>& shapes() const { return shapes_; }
  const std::vector<TracedText>& texts() const { return texts_; }
  bool empty() const { return shapes_.empty() && texts_.empty(); }

  // Draws the shapes in their layers' colours (layerColour; without one, the
  // painter's pen colour, which the reduced levels of zoomed-out views take
  // throughout) over an image drawn into
  // rect by IKImageOut (placement from placeImage), pixel (c, r) at the centre
  // of its square; only what lies in the painter's clip.
  void draw(QPainter& painter, const ImagePlacement& placement, const IKRect& rect) const;
  // The index of the shape nearest to the image point p, no farther than
  // tolerance image pixels; -1 for none.
  int pick(QPointF p, double tolerance) const;
  // The same among the strings' boxes (0 inside one).
  int pickText(QPointF p, double tolerance) const;

  // Whether the trace passes through the block of 2^k × 2^k image pixels
  // whose top left pixel is (2^k · c, 2^k · r); 1 <= k <= levels().
  bool covers(int k, int c, int r) const;
  int levels() const { return static_cast<int>(levels_.size()); }

 private:
  void index();
  void rasterise();
  void drawShapes(QPainter& painter, const ImagePlacement& placement, const IKRect& rect) const;
  void drawTexts(QPainter& painter, const ImagePlacement& placement, const IKRect& rect) const;
  void drawLevel(QPainter& painter, const ImagePlacement& placement, const IKRect& rect, int k) const;
  // Shapes reaching the image rectangle [x0, x1) × [y0, y1), each once.
  std::vector<int> shapesIn(double x0, double y0, double x1, double y1) const;

  std::vector<TracedShape> shapes_;
  std::vector<TracedText> texts_;
  int width_ = 0;
  int height_ = 0;
  int columns_ = 0;  // grid cells
  int rows_ = 0;
  std::vector<std::vector<int>> cells_;
  std::vector<int> large_;         // shapes reaching too many cells to list; always visited
  std::vector<TraceBits> levels_;  // levels_[k - 1] reduces by 2^k
};

}  // namespace rl
