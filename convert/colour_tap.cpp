#include "convert/colour_tap.h"

#include <array>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <vector>

namespace rl {

class WaitingColours {
 public:
  void push(std::vector<layers::Rgb15> row) {
    const std::lock_guard lock(mutex_);
    rows_.push_back(std::move(row));
  }
  std::vector<layers::Rgb15> pop() {
    const std::lock_guard lock(mutex_);
    if (rows_.empty()) throw std::logic_error("a row of ink came before its colours");
    std::vector<layers::Rgb15> row = std::move(rows_.front());
    rows_.pop_front();
    return row;
  }

 private:
  // A stage may read its source on a thread of its own.
  std::mutex mutex_;
  std::deque<std::vector<layers::Rgb15>> rows_;
};

std::shared_ptr<WaitingColours> makeWaitingColours() { return std::make_shared<WaitingColours>(); }

namespace {

layers::Rgb15 keyOf(const Rgb& c) { return layers::rgb15(c.r, c.g, c.b); }

class ColourTapSource final : public RowSource {
 public:
  ColourTapSource(std::unique_ptr<RowSource> source, std::shared_ptr<WaitingColours> waiting)
      : source_(std::move(source)), waiting_(std::move(waiting)) {
    info_ = source_->info();
    for (std::size_t i = 0; i < palette_.size(); ++i) palette_[i] = keyOf(info_.palette[i]);
  }
  void setStopCheck(const StopCheck* check) override { source_->setStopCheck(check); }
  void readRow(std::uint8_t* row) override {
    source_->readRow(row);
    std::vector<layers::Rgb15> colours(static_cast<std::size_t>(info_.width));
    const std::int32_t width = info_.width;
    switch (info_.format) {
      case RowFormat::Bilevel:
        for (std::int32_t x = 0; x < width; ++x) colours[x] = palette_[(row[x >> 3] >> (7 - (x & 7))) & 1];
        break;
      case RowFormat::Indexed8:
        for (std::int32_t x = 0; x < width; ++x) colours[x] = palette_[row[x]];
        break;
      case RowFormat::Rgb24:
        for (std::int32_t x = 0; x < width; ++x)
          colours[x] = layers::rgb15(row[3 * x], row[3 * x + 1], row[3 * x + 2]);
        break;
    }
    waiting_->push(std::move(colours));
  }

 private:
  std::unique_ptr<RowSource> source_;
  std::shared_ptr<WaitingColours> waiting_;
  std::array<layers::Rgb15, 256> palette_{};
};

class ColourKeeper final : public InkRows {
 public:
  ColourKeeper(std::unique_ptr<InkRows> rows, std::shared_ptr<WaitingColours> waiting,
               layers::InkColours& into)
      : rows_(std::move(rows)), waiting_(std::move(waiting)), into_(into) {
    width_ = rows_->width();
    height_ = rows_->height();
  }
  const InkWord* next() override {
    const InkWord* words = rows_->next();
    if (!words) return nullptr;
    const std::vector<layers::Rgb15> colours = waiting_->pop();
    findInkRuns(words, width_, runs_);
    for (const PixelRun& run : runs_) into_.addRun(run.first, run.last, colours.data() + run.first);
    into_.endRow();
    return words;
  }

 private:
  std::unique_ptr<InkRows> rows_;
  std::shared_ptr<WaitingColours> waiting_;
  layers::InkColours& into_;
  std::vector<PixelRun> runs_;
};

}  // namespace

std::unique_ptr<RowSource> tapColours(std::unique_ptr<RowSource> source,
                                      std::shared_ptr<WaitingColours> waiting) {
  return std::make_unique<ColourTapSource>(std::move(source), std::move(waiting));
}

std::unique_ptr<InkRows> keepColours(std::unique_ptr<InkRows> rows, std::shared_ptr<WaitingColours> waiting,
                                     layers::InkColours& into) {
  return std::make_unique<ColourKeeper>(std::move(rows), std::move(waiting), into);
}

}  // namespace rl
