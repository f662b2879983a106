#pragma once
// The centre-line trace that the calibration view draws over the scan: the
// entities a conversion with the same reading options would write, in pixel
// coordinates, with the strings it reads as text when the options say so. The trace, and the layer the view
// draws from, are made on a thread of their own so that the view stays responsive; a newer request cancels
// the older ones through their progress, and only the newest result is kept. Results come back on the thread
// the overlay lives on (the UI thread), as the signal changed().
#include <QObject>
#include <QString>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "calibration/window/trace_layer.h"
#include "convert/conversion_pipeline.h"

namespace rl {

class TraceOverlay : public QObject {
  Q_OBJECT

 public:
  explicit TraceOverlay(QObject* parent = nullptr);
  // Cancels every trace still running and waits for it (promptly).
  ~TraceOverlay() override;

  // Traces the image read from sources (taken on the UI thread: one, or two
  // for the automatic rule, which reads the first for its threshold) under
  // reading, its text read first with the default languages when
  // reading.readText; with reading.layers, the shapes sorted onto their layers
  // as a conversion under correction (unset: the rows flipped) writes them,
  // dashes joined. Drops the shown result; computing() until the result is in.
  void request(std::vector<std::unique_ptr<RowSource>> sources, const ReadingOptions& reading,
               std::optional<Correction> correction = std::nullopt);
  // Cancels any trace and drops the result.
  void clear();

  bool computing() const { return computing_; }
  // The newest finished trace; empty while computing.
  const TraceLayer& layer() const { return *layer_; }
  const std::vector<TracedShape>& shapes() const { return layer_->shapes(); }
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
  void deliver(std::uint64_t generation, std::shared_ptr<TraceLayer> layer, QString failure);
  // Joins the workers that have finished (no wait).
  void reapFinished();

  std::shared_ptr<std::atomic<std::uint64_t>> generation_;
  std::vector<Worker> workers_;
  bool computing_ = false;
  std::shared_ptr<const TraceLayer> layer_;
  QString failure_;
};

}  // namespace rl
