#include "cli/cli_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "cli/cli_names.h"
#include "fileio/file_error.h"

namespace rl {

// The try encloses the initializer list, because output_ creates its file there and a try inside
// the body would come too late.
PendingDxfOutput::PendingDxfOutput(std::string finalPath) try : output_(std::move(finalPath)) {
} catch (const FileError& e) {
  throw DxfError(e);
}

QString prepareOutputFolder(const QString& folder) {
  const std::filesystem::path path(localFileName(folder));
  std::error_code error;
  // A folder that already exists is no error here.
  std::filesystem::create_directories(path, error);
  if (error) return QString::fromStdString(error.message());
  if (!std::filesystem::is_directory(path, error)) return QString::fromUtf8(std::strerror(ENOTDIR));
  // Every sheet's temporary file is created in it.
  if (::access(path.c_str(), W_OK | X_OK) != 0) return QString::fromUtf8(std::strerror(errno));
  return {};
}

void PendingDxfOutput::commit() {
  try {
    output_.commit();
  } catch (const FileError& e) {
    throw DxfError(e);
  }
}

DxfError PendingDxfOutput::namingFinal(const Fault& failure) const {
  const auto renamed = [this](std::string text) {
    const std::string& from = temporaryPath();
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + finalPath().size()))
      text.replace(at, from.size(), finalPath());
    return text;
  };
  return DxfError(Fault(FaultKind::Dxf, renamed(failure.what()), renamed(failure.userText())));
}

}  // namespace rl
