#pragma once
// The centre-line trace that the calibration view draws over the scan: the
// entities a conversion with the same reading options would write, in pixel
// coordinates. The trace runs on a thread of its own so that the view stays
// responsive; a newer request cancels the older ones through their progress,
// and only the newest result is kept. Results come back on the thread the
// overlay lives on (the UI thread), as the signal changed().
#include <QObject>
#include <QRectF>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "convert/conversion_pipeline.h"
#include "geometry/correction.h"
#include "geometry/entities.h"
#include "imaging/kit/image_placement.h"

class QPainter;

namespace rl {

// One traced entity as the view draws and picks it: its outline as a
// polyline in pixel coordinates (arcs and bulges sampled finely enough to lie
// within a tenth of a pixel; a point a single vertex) and its bounds.
struct TracedShape {
  Entity entity;
  std::vector<QPointF> outline;
  QRectF bounds;
};

TracedShape shapeOf(const Entity& entity);

// Draws the shapes over an image drawn into rect by IKImageOut (placement
// from placeImage), pixel (c, r) at the centre of its square. Shapes outside
// the painter's clip are skipped, those smaller than a view pixel drawn as one.
void drawTracedShapes(QPainter& painter, const std::vector<TracedShape>& shapes,
                      const ImagePlacement& placement, const IKRect& rect);
// The index of the shape nearest to the image point p, no farther than
// tolerance image pixels; -1 for none.
int pickTracedShape(const std::vector<TracedShape>& shapes, QPointF p, double tolerance);
// The kind and size of a shape for the user: "直線 長さ 12.70 mm",
// "円 半径 3.00 mm", "点"; in world units through correction when given
// (with the drawing unit's name), otherwise in pixels ("画素").
QString describeTracedShape(const TracedShape& shape, const std::optional<Correction>& correction,
                            DrawingUnit unit);

class TraceOverlay : public QObject {
  Q_OBJECT

 public:
  explicit TraceOverlay(QObject* parent = nullptr);
  // Cancels every trace still running and waits for it (promptly).
  ~TraceOverlay() override;

  // Traces the image read from sources (taken on the UI thread: one, or two
  // for the automatic rule, which reads the first for its threshold) under
  // reading. Drops the shown result; computing() until the result is in.
  void request(std::vector<std::unique_ptr<RowSource>> sources, const ReadingOptions& reading);
  // Cancels any trace and drops the result.
  void clear();

  bool computing() const { return computing_; }
  // The newest finished trace; empty while computing.
  const std::vector<TracedShape>& shapes() const { return shapes_; }
  // Why the newest trace failed (Japanese), empty when it did not.
  const QString& failure() const { return failure_; }

 signals:
  // A request started, a result or a failure came in.
  void changed();

 private:
  struct Worker {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  void deliver(std::uint64_t generation, std::shared_ptr<std::vector<TracedShape>> shapes, QString failure);
  // Joins the workers that have finished (no wait).
  void reapFinished();

  std::shared_ptr<std::atomic<std::uint64_t>> generation_;
  std::vector<Worker> workers_;
  bool computing_ = false;
  std::vector<TracedShape> shapes_;
  QString failure_;
};

}  // namespace rl
