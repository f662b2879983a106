#include "imaging/image_signature.h"

namespace rl {

ImageFormat formatOfHead(std::string_view head) {
  const auto starts = [&](std::string_view s) { return head.substr(0, s.size()) == s; };
  if (starts("\x89PNG\r\n\x1a\n")) return ImageFormat::Png;
  if (starts("GIF87a") || starts("GIF89a")) return ImageFormat::Gif;
  if (starts(std::string_view("II*\0", 4)) || starts(std::string_view("MM\0*", 4)) ||
      starts(std::string_view("II+\0", 4)) || starts(std::string_view("MM\0+", 4)))
    return ImageFormat::Tiff;
  if (starts("BM")) return ImageFormat::Bmp;
  return ImageFormat::None;
}

}  // namespace rl
