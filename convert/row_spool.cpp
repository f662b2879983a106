#include "convert/row_spool.h"

#include <algorithm>
#include <vector>

#include "fileio/spool_file.h"
#include "ink/ink_rows.h"
#include "ink/ink_threshold.h"
#include "ink/sheet_specks.h"

namespace rl {

namespace {

// What the second pass reads of a source with this info.
RasterInfo spooledInfo(RasterInfo info) {
  if (info.format != RowFormat::Rgb24) return info;
  info.format = RowFormat::Indexed8;
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    info.palette[i] = {v, v, v};
  }
  return info;
}

// The rows of source pass through, each also appended to the spool in its
// spooled form.
class SpoolingRows final : public RowSource {
 public:
  SpoolingRows(std::unique_ptr<RowSource> source, int fd)
      : source_(std::move(source)),
        bytes_(static_cast<std::size_t>(rowBytes(spooledInfo(source_->info())))),
        spool_(fd, bytes_) {
    info_ = source_->info();
  }

  void readRow(std::uint8_t* row) override {
    source_->readRow(row);
    std::uint8_t* kept = spool_.next();
    if (info_.format == RowFormat::Rgb24) {
      for (std::size_t x = 0; x < bytes_; ++x, row += 3) kept[x] = lightness(row[0], row[1], row[2]);
    } else {
      std::copy_n(row, bytes_, kept);
    }
  }

  // True when every row is in the file.
  bool finish() { return spool_.finish(); }

 private:
  std::unique_ptr<RowSource> source_;
  std::size_t bytes_;
  SpoolWriter spool_;
};

// The spooled rows read back in order.
class SpooledRows final : public RowSource {
 public:
  SpooledRows(const RasterInfo& info, UniqueFd fd)
      : bytes_(static_cast<std::size_t>(rowBytes(info))), spool_(std::move(fd), bytes_) {
    info_ = info;
  }

  void readRow(std::uint8_t* row) override {
    const std::uint8_t* kept = spool_.next();
    if (!kept) throw ImageError(ImageFault::CannotOpen, next_, "temporary file: cannot read back");
    std::copy_n(kept, bytes_, row);
    ++next_;
  }

 private:
  std::size_t bytes_;
  SpoolReader spool_;
  std::int32_t next_ = 0;
};

// The rows of ink pass through, each also appended to the spool.
class SpoolingInk final : public InkRows {
 public:
  SpoolingInk(InkRows& ink, int fd) : ink_(ink), spool_(fd, wordBytes(ink.width())) {
    width_ = ink.width();
    height_ = ink.height();
  }

  const InkWord* next() override {
    const InkWord* row = ink_.next();
    if (row) {
      std::copy_n(reinterpret_cast<const std::uint8_t*>(row), wordBytes(width_), spool_.next());
      ++rows_;
    }
    return row;
  }

  std::int32_t rows() const { return rows_; }
  bool finish() { return spool_.finish(); }

  static std::size_t wordBytes(std::int32_t width) {
    return static_cast<std::size_t>(inkWordCount(width)) * sizeof(InkWord);
  }

 private:
  InkRows& ink_;
  SpoolWriter spool_;
  std::int32_t rows_ = 0;
};

// The spooled ink read back: as many rows as were kept.
class SpooledInkRows final : public InkRows {
 public:
  SpooledInkRows(std::int32_t width, std::int32_t height, std::int32_t rows, UniqueFd fd)
      : rows_(rows),
        spool_(std::move(fd), SpoolingInk::wordBytes(width)),
        row_(static_cast<std::size_t>(inkWordCount(width))) {
    width_ = width;
    height_ = height;
  }

  const InkWord* next() override {
    if (next_ == rows_) return nullptr;
    const std::uint8_t* kept = spool_.next();
    if (!kept) throw ImageError(ImageFault::CannotOpen, next_, "temporary file: cannot read back");
    std::copy_n(kept, row_.size() * sizeof(InkWord), reinterpret_cast<std::uint8_t*>(row_.data()));
    ++next_;
    return row_.data();
  }

 private:
  std::int32_t rows_;
  SpoolReader spool_;
  std::vector<InkWord> row_;
  std::int32_t next_ = 0;
};

}  // namespace

SpooledPass countAndSpool(std::unique_ptr<RowSource> source, const std::string& folder,
                          const StopCheck* stop) {
  SpooledPass pass;
  UniqueFd fd = unlinkedFile(folder);
  if (!fd.valid()) {
    pass.histogram = lightnessHistogram(*source, stop);
    return pass;
  }
  const RasterInfo info = spooledInfo(source->info());
  SpoolingRows spooling(std::move(source), fd.get());
  pass.histogram = lightnessHistogram(spooling, stop);
  if (spooling.finish()) pass.replay = std::make_unique<SpooledRows>(info, std::move(fd));
  return pass;
}

SpooledInk measureAndSpool(std::unique_ptr<InkRows> ink, const std::string& folder, const StopCheck* stop) {
  SpooledInk pass;
  UniqueFd fd = folder.empty() ? UniqueFd() : unlinkedFile(folder);
  if (!fd.valid()) {
    pass.specks = sheetSpecks(*ink, stop);
    return pass;
  }
  SpoolingInk spooling(*ink, fd.get());
  pass.specks = sheetSpecks(spooling, stop);
  if (spooling.finish())
    pass.replay =
        std::make_unique<SpooledInkRows>(ink->width(), ink->height(), spooling.rows(), std::move(fd));
  return pass;
}

}  // namespace rl
