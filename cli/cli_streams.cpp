#include "cli/cli_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "cli/cli_names.h"
#include "fileio/retrying_calls.h"
#include "fileio/unique_fd.h"

namespace rl {
namespace {

const QString kInputName = QStringLiteral("standard input");
const QString kOutputName = QStringLiteral("standard output.dxf");

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Copies from one descriptor to the other until the end; 0 or the errno.
int copyAll(int from, int to) {
  std::string chunk(1 << 16, '\0');
  for (;;) {
    const ssize_t got = ::read(from, chunk.data(), chunk.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) return 0;
    if (const Transfer t = writeAll(to, std::string_view(chunk.data(), static_cast<std::size_t>(got)));
        t.error)
      return t.error;
  }
}

}  // namespace

StreamSpool::~StreamSpool() {
  std::error_code ignored;
  if (!folder_.isEmpty()) std::filesystem::remove_all(localFileName(folder_), ignored);
}

bool StreamSpool::makeFolder(QString& error) {
  if (!folder_.isEmpty()) return true;
  const QString base =
      qEnvironmentVariableIsEmpty("TMPDIR") ? QStringLiteral("/tmp") : qEnvironmentVariable("TMPDIR");
  QByteArray pattern = encodeFileName(base + QStringLiteral("/rastline2-stream.XXXXXX"));
  if (::mkdtemp(pattern.data()) == nullptr) {
    error = QStringLiteral("cannot make a temporary folder in %1: %2").arg(base, reason(errno));
    return false;
  }
  folder_ = decodeFileName(pattern);
  return true;
}

QString StreamSpool::takeInput(QString& error) {
  if (!makeFolder(error)) return {};
  const QString path = folder_ + u'/' + kInputName;
  UniqueFd copy(
      openRetrying(encodeFileName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (copy.get() < 0) {
    error = QStringLiteral("cannot copy standard input: %1").arg(reason(errno));
    return {};
  }
  int failure = copyAll(STDIN_FILENO, copy.get());
  if (!failure && ::close(copy.release()) != 0) failure = errno;
  if (failure) {
    error = QStringLiteral("cannot copy standard input: %1").arg(reason(failure));
    return {};
  }
  return path;
}

QString StreamSpool::outputFile(QString& error) {
  return makeFolder(error) ? folder_ + u'/' + kOutputName : QString();
}

bool StreamSpool::sendOutput(QString& error) const {
  UniqueFd dxf(openRetrying(encodeFileName(folder_ + u'/' + kOutputName).constData(), O_RDONLY | O_CLOEXEC));
  if (dxf.get() < 0) {
    error = QStringLiteral("cannot read the DXF for standard output: %1").arg(reason(errno));
    return false;
  }
  if (const int failure = copyAll(dxf.get(), STDOUT_FILENO)) {
    error = QStringLiteral("cannot write the DXF to standard output: %1").arg(reason(failure));
    return false;
  }
  return true;
}

}  // namespace rl
