#pragma once
// One libtiff handle on a file. libtiff's errors and warnings go to this
// handle alone (handlers set per handle when it is opened), so nothing reaches
// stderr and handles on different threads share no state.
#include <tiffio.h>

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

namespace rl {

class TiffHandle {
 public:
  // Opens the file and reads its first directory. Throws ImageError:
  // CannotOpen (missing, unreadable, no regular file), NotAnImage (no TIFF
  // or BigTIFF signature), Truncated (the directory lies past the end of the
  // file) or Corrupt (libtiff cannot read the directory).
  explicit TiffHandle(const std::string& path);
  ~TiffHandle();
  TiffHandle(const TiffHandle&) = delete;
  TiffHandle& operator=(const TiffHandle&) = delete;

  TIFF* tiff() const { return tif_; }

  // libtiff's first error since the last clearMessages(), else its first
  // warning, else empty.
  const std::string& message() const { return error_.empty() ? warning_ : error_; }
  void clearMessages() {
    error_.clear();
    warning_.clear();
    damage_.clear();
    dataEnded_ = false;
  }
  // Whether a codec said since the last clearMessages() that its data ended
  // before the row was whole: the fax codecs fill such a row and report
  // success, with only a warning.
  bool dataEnded() const { return dataEnded_; }
  // The first warning since the last clearMessages() by which a codec said
  // that it made up pixels for damaged data (a fax line of the wrong length,
  // a JPEG stream cut or garbled) while still reporting success; else empty.
  const std::string& damage() const { return damage_; }

  // Throws ImageError(Corrupt) naming row when a codec has reported damage
  // since the last clearMessages(), or Truncated when its data ended early.
  void checkRowWhole(std::int32_t row) const;

  // Throws the error for a failed read of `row`: Truncated when one of the
  // strips or tiles that hold it runs past the end of the file, Corrupt with
  // libtiff's message otherwise.
  [[noreturn]] void throwReadError(std::int32_t row, const std::vector<std::uint32_t>& striles) const;

 private:
  static int onError(TIFF*, void* self, const char* module, const char* format, va_list args);
  static int onWarning(TIFF*, void* self, const char* module, const char* format, va_list args);

  TIFF* tif_ = nullptr;
  std::uint64_t fileSize_ = 0;
  std::string error_;
  std::string warning_;
  std::string damage_;
  bool dataEnded_ = false;
};

}  // namespace rl
