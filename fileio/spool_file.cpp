#include "fileio/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "fileio/retrying_calls.h"

namespace rl {

namespace {

constexpr std::size_t kBufferBytes = std::size_t{1} << 20;

// A whole number of records, at least one, of about kBufferBytes.
std::size_t bufferBytes(std::size_t recordBytes) {
  return std::max(kBufferBytes / recordBytes, std::size_t{1}) * recordBytes;
}

}  // namespace

UniqueFd unlinkedFile(const std::string& folder) {
  UniqueFd fd(openRetrying(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (fd.valid()) return fd;
  std::string name = folder + "/.rl-spool-XXXXXX";
  fd = UniqueFd(::mkostemp(name.data(), O_CLOEXEC));
  if (fd.valid()) ::unlink(name.c_str());
  return fd;
}

SpoolWriter::SpoolWriter(int fd, std::size_t recordBytes)
    : fd_(fd), recordBytes_(recordBytes), buffer_(bufferBytes(recordBytes)) {}

std::uint8_t* SpoolWriter::next() {
  if (used_ + recordBytes_ > buffer_.size()) flush();
  std::uint8_t* room = buffer_.data() + used_;
  if (!failed_) used_ += recordBytes_;
  return room;
}

bool SpoolWriter::finish() {
  flush();
  return !failed_;
}

void SpoolWriter::flush() {
  if (!failed_ && used_ > 0)
    failed_ =
        writeAll(fd_, std::string_view(reinterpret_cast<const char*>(buffer_.data()), used_)).error != 0;
  used_ = 0;
}

SpoolReader::SpoolReader(UniqueFd fd, std::size_t recordBytes)
    : fd_(std::move(fd)), recordBytes_(recordBytes), buffer_(bufferBytes(recordBytes)) {}

const std::uint8_t* SpoolReader::next() {
  if (at_ == filled_) {
    const Transfer got = readAllAt(fd_.get(), position_, buffer_.data(), buffer_.size());
    if (got.error != 0 || got.done < recordBytes_) return nullptr;
    position_ += got.done;
    filled_ = got.done - got.done % recordBytes_;
    at_ = 0;
  }
  const std::uint8_t* record = buffer_.data() + at_;
  at_ += recordBytes_;
  return record;
}

}  // namespace rl
