#include "fileio/file_kind.h"

#include <sys/stat.h>

#include <string>

namespace rl {
namespace {

class FileKindCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "file kind"; }
  std::string message(int) const override { return "Not a regular file"; }
};

}  // namespace

std::error_code notARegularFile(mode_t mode) {
  static const FileKindCategory category;
  if (S_ISDIR(mode)) return std::make_error_code(std::errc::is_a_directory);
  return {1, category};
}

}  // namespace rl
