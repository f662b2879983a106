#include "calibration/window/trace_overlay.h"

#include <QMetaObject>

#include "convert/sheet_layers.h"
#include "fault/fault.h"
#include "fileio/usable_cores.h"
#include "geometry/drawing_sink.h"
#include "text/read_text.h"
#include "text/sheet_bits.h"
#include "widgets/ui_language.h"

namespace rl {
namespace {

// Hands each traced entity on as a shape; the trace, and the reading of text
// before it, stop once a newer request has been made.
class OverlayTrace final : public DrawingSink, public TraceProgress, public StopCheck {
 public:
  OverlayTrace(std::shared_ptr<std::atomic<std::uint64_t>> generation, std::uint64_t mine)
      : generation_(std::move(generation)), mine_(mine) {}
  void add(const Entity& entity) override { shapes->push_back(shapeOf(entity)); }
  bool checkpoint(TraceStage, std::int64_t, std::int64_t) override { return current(); }
  bool stopRequested() const override { return !current(); }
  bool current() const { return generation_->load() == mine_; }

  std::shared_ptr<std::vector<TracedShape>> shapes = std::make_shared<std::vector<TracedShape>>();

 private:
  std::shared_ptr<std::atomic<std::uint64_t>> generation_;
  std::uint64_t mine_;
};

// The shapes as a conversion writes them with layers: dashes joined, split
// where their ink changes by colour, each shape named with its layer, the
// layer's colour and its line type.
std::vector<TracedShape> layeredShapes(const std::vector<TracedShape>& traced, bool withText, LayerMode mode,
                                       const layers::InkColours* colours, DrawingUnit unit,
                                       const Correction& correction, std::int32_t width,
                                       std::int32_t height) {
  std::vector<Entity> entities;
  entities.reserve(traced.size());
  for (const TracedShape& shape : traced) entities.push_back(shape.entity);
  const LayeredSheet sheet = layeredSheet(entities, withText, mode, colours, correction, unit, width, height);
  std::vector<TracedShape> shapes;
  shapes.reserve(sheet.joined.entities.size());
  for (std::size_t i = 0; i < sheet.joined.entities.size(); ++i) {
    TracedShape shape = shapeOf(sheet.joined.entities[i]);
    const DxfLayer& layer = sheet.plan.table[static_cast<std::size_t>(sheet.plan.ofEntity[i])];
    shape.layer = QString::fromStdString(layer.name);
    shape.colour = layer.colour;
    if (const int type = sheet.joined.lineType[i]; type >= 0)
      shape.lineType = QString::fromStdString(sheet.joined.lineTypes[static_cast<std::size_t>(type)].name);
    shapes.push_back(std::move(shape));
  }
  return shapes;
}

}  // namespace

TraceOverlay::TraceOverlay(QObject* parent)
    : QObject(parent),
      generation_(std::make_shared<std::atomic<std::uint64_t>>(0)),
      layer_(std::make_shared<const TraceLayer>()) {}

// The counter is raised first so that the joins are short. They cannot be left out: workers use
// this object, and destroying a joinable std::thread ends the program.
TraceOverlay::~TraceOverlay() {
  ++*generation_;
  for (Worker& w : workers_) w.thread.join();
}

void TraceOverlay::request(std::vector<std::unique_ptr<RowSource>> sources, const ReadingOptions& reading,
                           std::optional<Correction> correction) {
  const std::uint64_t mine = ++*generation_;
  reapFinished();
  layer_ = std::make_shared<const TraceLayer>();
  failure_.clear();
  computing_ = true;
  auto done = std::make_shared<std::atomic<bool>>(false);
  auto trace = std::make_shared<OverlayTrace>(generation_, mine);
  auto taken = std::make_shared<std::vector<std::unique_ptr<RowSource>>>(std::move(sources));
  std::thread thread([this, mine, done, trace, taken, reading, correction] {
    QString failure;
    std::shared_ptr<TraceLayer> layer;
    try {
      std::size_t next = 0;
      // Kept by the ink's last stage as the rows pass, for the colour layers.
      std::unique_ptr<layers::InkColours> colours;
      if (layersByColour(reading.layers)) colours = std::make_unique<layers::InkColours>();
      InkPipeline pipeline = openInkRows(
          [taken, &next]() -> std::unique_ptr<RowSource> {
            if (next >= taken->size()) throw ImageError(ImageFault::CannotOpen);
            return std::move((*taken)[next++]);
          },
          reading, nullptr, {}, colours.get());
      std::vector<TracedText> texts;
      // The window traces one sheet at a time: on every core.
      TraceParameters parameters;
      parameters.work.threads = usableCores();
      if (reading.readText) {
        // As a conversion reads it: the strings first, then the trace of what they leave.
        text::TextReader reader(TextOptions{}.languages);
        text::SheetBits sheet = text::readSheet(*pipeline.rows, trace.get());
        for (const text::ReadString& string : text::readText(sheet, reader, trace.get()))
          texts.push_back(textShapeOf(string.text, string.length));
        traceCenterlines(*text::sheetRows(sheet), *trace, *trace, parameters);
      } else {
        traceCenterlines(*pipeline.rows, *trace, *trace, parameters);
      }
      const std::int32_t width = pipeline.rows->width(), height = pipeline.rows->height();
      if (trace->current() && reading.layers != LayerMode::None)
        *trace->shapes =
            layeredShapes(*trace->shapes, !texts.empty(), reading.layers, colours.get(), reading.unit,
                          correction.value_or(Correction::flipRows(height)), width, height);
      if (trace->current())
        layer = std::make_shared<TraceLayer>(std::move(*trace->shapes), width, height, std::move(texts));
    } catch (const Stopped&) {
      // A newer request took over: nothing to hand back.
    } catch (const Fault& e) {
      failure = errorText(e);
    } catch (const std::bad_alloc&) {
      failure = tr("メモリが足りないため、トレースを表示できません。");
    } catch (const std::exception&) {
      // Nothing may leave the thread: it would end the program.
      failure = tr("トレースを表示できません。");
    }
    // Only the newest trace is handed over; this object outlives the thread.
    if (trace->current())
      QMetaObject::invokeMethod(
          this, [this, mine, layer, failure] { deliver(mine, layer, failure); }, Qt::QueuedConnection);
    done->store(true);
  });
  workers_.push_back(Worker{std::move(thread), std::move(done)});
  emit changed();
}

// Emits no changed(), unlike request() and deliver().
void TraceOverlay::clear() {
  ++*generation_;
  reapFinished();
  computing_ = false;
  layer_ = std::make_shared<const TraceLayer>();
  failure_.clear();
}

void TraceOverlay::deliver(std::uint64_t generation, std::shared_ptr<TraceLayer> layer, QString failure) {
  // A newer request or clear() may have come while this call waited in the queue.
  if (generation != generation_->load()) return;
  computing_ = false;
  failure_ = std::move(failure);
  // After a failure the empty layer set by request() stays.
  if (failure_.isEmpty() && layer) layer_ = std::move(layer);
  reapFinished();
  emit changed();
}

void TraceOverlay::reapFinished() {
  std::erase_if(workers_, [](Worker& w) {
    if (!w.done->load()) return false;
    // Joined before it is erased, as a joinable thread must not be destroyed.
    w.thread.join();
    return true;
  });
}

}  // namespace rl
