// openRowSource: the decoder is chosen by the file's first bytes, never by its
// name, and only regular files are opened, so that a FIFO cannot block and a
// device or folder is no image.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "imaging/bmp/bmp_rows.h"
#include "imaging/gif/gif_rows.h"
#include "imaging/image_file.h"
#include "imaging/image_signature.h"
#include "imaging/png/png_rows.h"
#include "imaging/row_source.h"
#include "imaging/tiff/tiff_rows.h"

namespace rl {
namespace {

// The first bytes of a regular file.
std::string readHead(const std::string& path) {
  const OpenedFile file = openImageFile(path);
  std::array<std::uint8_t, kSignatureBytes> head{};
  int error = 0;
  const std::size_t n = readFileAt(file.fd, 0, head.data(), head.size(), error);
  ::close(file.fd);
  if (error != 0) throw ImageError(ImageFault::CannotOpen, -1, std::strerror(error));
  return std::string(reinterpret_cast<const char*>(head.data()), n);
}

}  // namespace

std::unique_ptr<RowSource> openRowSource(const std::string& path) {
  switch (formatOfHead(readHead(path))) {
    case ImageFormat::Bmp:
      return openBmpRows(path);
    case ImageFormat::Gif:
      return openGifRows(path);
    case ImageFormat::Png:
      return openPngRows(path);
    case ImageFormat::Tiff:
      return openTiffRows(path);
    case ImageFormat::None:
      break;
  }
  throw ImageError(ImageFault::NotAnImage);
}

}  // namespace rl
