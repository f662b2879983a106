#pragma once
// The formats the program reads, told by a file's first bytes: the one list
// behind openRowSource and every other check of whether a file is an image.
#include <cstddef>
#include <string_view>

namespace rl {

enum class ImageFormat { None, Bmp, Gif, Png, Tiff };

// The bytes formatOfHead needs at most.
inline constexpr std::size_t kSignatureBytes = 8;

// head: the file's first bytes (fewer when the file is shorter). TIFF
// includes BigTIFF.
ImageFormat formatOfHead(std::string_view head);

}  // namespace rl
