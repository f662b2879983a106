#include "imaging/gif/gif_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "imaging/image_error.h"
#include "imaging/image_file.h"

namespace rl {

namespace {

constexpr std::size_t kBufferBytes = std::size_t{64} << 10;

ImageError cannotRead(int error) { return ImageError(ImageFault::CannotOpen, -1, std::strerror(error)); }

}  // namespace

// The buffer is allocated before the file is opened, so a failed allocation leaves no descriptor
// open; the destructor does not run when a constructor throws.
GifStream::GifStream(const std::string& path) : buffer_(kBufferBytes) {
  const OpenedFile file = openImageFile(path);
  fd_ = file.fd;
  size_ = file.size;
}

GifStream::~GifStream() { ::close(fd_); }

int GifStream::read(GifFileType* gif, GifByteType* out, int length) {
  if (length <= 0) return 0;
  return static_cast<GifStream*>(gif->UserData)->deliver(out, static_cast<std::size_t>(length));
}

std::size_t GifStream::peek(std::uint64_t pos, std::uint8_t* out, std::size_t n) {
  int error = 0;
  const std::size_t done = readFileAt(fd_, pos, out, n, error);
  if (error != 0) throw cannotRead(error);
  return done;
}

void GifStream::startSubBlocks() {
  std::uint8_t minCodeSize = 0;
  if (pos_ > 0) peek(pos_ - 1, &minCodeSize, 1);
  codes_.emplace(minCodeSize);
  subBlocks_ = true;
}

int GifStream::deliver(std::uint8_t* out, std::size_t n) {
  if (!subBlocks_ || pending_ > 0 || n != 1) {
    const std::size_t got = take(out, n);
    if (got < n) ended_ = true;
    if (subBlocks_) codes_->feed(out, std::min(got, pending_));
    pending_ -= std::min(pending_, got);
    return static_cast<int>(got);
  }
  // A sub-block's length byte.
  std::uint8_t length = 0;
  if (take(&length, 1) != 1) {
    ended_ = true;
  } else if (length == 0) {
    terminated_ = true;
  } else if (length > remaining()) {
    ended_ = true;
    length = static_cast<std::uint8_t>(remaining());
  }
  pending_ = length;
  out[0] = length;
  return 1;
}

std::size_t GifStream::take(std::uint8_t* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    if (pos_ < bufferStart_ || pos_ >= bufferStart_ + buffered_) {
      if (pos_ >= size_ || readError_ != 0) break;
      bufferStart_ = pos_;
      buffered_ = 0;
      const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), size_ - pos_));
      // Bytes read before an error are still handed out; after that, the set readError_ stops
      // further refills.
      buffered_ = readFileAt(fd_, pos_, buffer_.data(), want, readError_);
      if (buffered_ == 0) break;
    }
    const auto chunk =
        static_cast<std::size_t>(std::min<std::uint64_t>(n - done, bufferStart_ + buffered_ - pos_));
    std::memcpy(out + done, buffer_.data() + (pos_ - bufferStart_), chunk);
    done += chunk;
    pos_ += chunk;
  }
  return done;
}

}  // namespace rl
