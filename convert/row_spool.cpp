#include "convert/row_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "fileio/retrying_calls.h"
#include "fileio/unique_fd.h"
#include "ink/ink_rows.h"

namespace rl {

namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

// An unlinked file in folder: O_TMPFILE where the file system has it, else a
// named one removed at once.
UniqueFd unlinkedFile(const std::string& folder) {
  UniqueFd fd(openRetrying(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (fd.valid()) return fd;
  std::string name = folder + "/.rl-spool-XXXXXX";
  fd = UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
  if (fd.valid()) ::unlink(name.c_str());
  return fd;
}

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

// The rows of source pass through, each also appended to the file in its
// spooled form; after a failed write the file is given up and rows only pass.
class SpoolingRows final : public RowSource {
 public:
  SpoolingRows(std::unique_ptr<RowSource> source, int fd)
      : source_(std::move(source)),
        fd_(fd),
        spooledBytes_(static_cast<std::size_t>(rowBytes(spooledInfo(source_->info())))) {
    info_ = source_->info();
    buffer_.reserve(std::max(kBufferBytes, spooledBytes_));
  }

  void readRow(std::uint8_t* row) override {
    source_->readRow(row);
    if (failed_) return;
    if (buffer_.size() + spooledBytes_ > buffer_.capacity()) flush();
    if (info_.format == RowFormat::Rgb24) {
      const std::size_t at = buffer_.size();
      buffer_.resize(at + spooledBytes_);
      for (std::size_t x = 0; x < spooledBytes_; ++x, row += 3)
        buffer_[at + x] = lightness(row[0], row[1], row[2]);
    } else {
      buffer_.insert(buffer_.end(), row, row + spooledBytes_);
    }
  }

  // True when every row is in the file.
  bool finish() {
    flush();
    return !failed_;
  }

 private:
  void flush() {
    if (!failed_ && !buffer_.empty())
      failed_ = writeAll(fd_, std::string_view(reinterpret_cast<const char*>(buffer_.data()), buffer_.size()))
                    .error != 0;
    buffer_.clear();
  }

  std::unique_ptr<RowSource> source_;
  int fd_;
  std::size_t spooledBytes_;
  std::vector<std::uint8_t> buffer_;
  bool failed_ = false;
};

// The spooled rows read back in order, a buffer at a time.
class SpooledRows final : public RowSource {
 public:
  SpooledRows(const RasterInfo& info, UniqueFd fd) : fd_(std::move(fd)) {
    info_ = info;
    bytes_ = static_cast<std::size_t>(rowBytes(info));
    buffer_.resize(std::max(kBufferBytes / bytes_, std::size_t{1}) * bytes_);
  }

  void readRow(std::uint8_t* row) override {
    if (at_ == filled_) {
      const Transfer got = readAllAt(fd_.get(), position_, buffer_.data(), buffer_.size());
      if (got.error != 0 || got.done < bytes_)
        throw ImageError(ImageFault::CannotOpen, next_, "temporary file: cannot read back");
      position_ += got.done;
      filled_ = got.done - got.done % bytes_;
      at_ = 0;
    }
    std::copy_n(buffer_.data() + at_, bytes_, row);
    at_ += bytes_;
    ++next_;
  }

 private:
  UniqueFd fd_;
  std::size_t bytes_ = 0;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t position_ = 0;
  std::size_t filled_ = 0;
  std::size_t at_ = 0;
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

}  // namespace rl
