// openRowSource: the decoder is chosen by the file's first bytes, never by its
// name, and only regular files are opened, so that a FIFO cannot block and a
// device or folder is no image.
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "imaging/bmp/bmp_rows.h"
#include "imaging/gif/gif_rows.h"
#include "imaging/image_file.h"
#include "imaging/png/png_rows.h"
#include "imaging/row_source.h"
#include "imaging/tiff/tiff_rows.h"

namespace rl {
namespace {

enum class Signature { None, Bmp, Gif, Png, Tiff };

Signature signatureOf(std::string_view head) {
  const auto starts = [&](std::string_view s) { return head.substr(0, s.size()) == s; };
  if (starts("\x89PNG\r\n\x1a\n")) return Signature::Png;
  if (starts("GIF87a") || starts("GIF89a")) return Signature::Gif;
  if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4)) ||
      starts(std::string_view("II+\0", 4)) || starts(std::string_view("MM\0+", 4)))
    return Signature::Tiff;
  if (starts("BM")) return Signature::Bmp;
  return Signature::None;
}

// The first bytes of a regular file.
std::string readHead(const std::string& path) {
  const OpenedFile file = openImageFile(path);
  std::array<std::uint8_t, 8> head{};
  int error = 0;
  const std::size_t n = readFileAt(file.fd, 0, head.data(), head.size(), error);
  ::close(file.fd);
  if (error != 0) throw ImageError(ImageFault::CannotOpen, -1, std::strerror(error));
  return std::string(reinterpret_cast<const char*>(head.data()), n);
}

}  // namespace

std::unique_ptr<RowSource> openRowSource(const std::string& path) {
  switch (signatureOf(readHead(path))) {
    case Signature::Bmp:
      return openBmpRows(path);
    case Signature::Gif:
      return openGifRows(path);
    case Signature::Png:
      return openPngRows(path);
    case Signature::Tiff:
      return openTiffRows(path);
    case Signature::None:
      break;
  }
  throw ImageError(ImageFault::NotAnImage);
}

}  // namespace rl
