#include "cli/cli_report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cmath>
#include <string>
#include <system_error>

#include "cli/cli_names.h"
#include "fileio/file_kind.h"
#include "fileio/retrying_calls.h"
#include "imaging/image_signature.h"

namespace rl {
namespace {

// A negative number stands for "not known" in an outcome and becomes null; 0 stays 0.
QJsonValue known(std::int64_t value) {
  return value < 0 ? QJsonValue() : QJsonValue(static_cast<qint64>(value));
}

QString reasonOf(const std::error_code& error) { return QString::fromStdString(error.message()); }
std::error_code lastError() { return {errno, std::generic_category()}; }

// The file at path opened for writing, emptied, when it is a regular file
// or nothing is there yet; why not in error. Looked at before it is opened
// and opened without waiting, so that a FIFO without a reader cannot hold
// the batch.
UniqueFd openRegularForWriting(const std::string& path, std::error_code& error) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
    error = notARegularFile(st.st_mode);
    return UniqueFd();
  }
  UniqueFd fd(openRetrying(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666));
  if (!fd.valid()) {
    error = lastError();
    return fd;
  }
  // It may have changed since it was looked at; emptied only once known.
  if (::fstat(fd.get(), &st) != 0)
    error = lastError();
  else if (!S_ISREG(st.st_mode))
    error = notARegularFile(st.st_mode);
  else if (::ftruncate(fd.get(), 0) != 0)
    error = lastError();
  else if (::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK) != 0)
    error = lastError();
  return error ? UniqueFd() : std::move(fd);
}

}  // namespace

QString statusText(SheetStatus status) {
  switch (status) {
    case SheetStatus::Converted:
      return QStringLiteral("converted");
    case SheetStatus::Skipped:
      return QStringLiteral("skipped");
    case SheetStatus::Failed:
      return QStringLiteral("failed");
    case SheetStatus::Interrupted:
      return QStringLiteral("interrupted");
    case SheetStatus::NotStarted:
      return QStringLiteral("not started");
  }
  // Reached only by a value outside the cases above.
  return QStringLiteral("failed");
}

// A name as readable text (bytes that are no UTF-8 as U+FFFD, which JSON
// readers keep), and beside it, for such a name only, its exact bytes in
// base64 under key + "_bytes".
void insertName(QJsonObject& object, const QString& key, const QString& name) {
  const QByteArray bytes = encodeFileName(name);
  const QString text = QString::fromUtf8(bytes);
  object.insert(key, text);
  if (text.toUtf8() != bytes)
    object.insert(key + QStringLiteral("_bytes"), QString::fromLatin1(bytes.toBase64()));
}

QByteArray reportLine(const SheetOutcome& o) {
  QJsonObject object;
  insertName(object, QStringLiteral("image"), o.job.image);
  insertName(object, QStringLiteral("output"), o.job.output);
  object.insert(QStringLiteral("width"), known(o.width));
  object.insert(QStringLiteral("height"), known(o.height));
  object.insert(QStringLiteral("entities"), known(o.entities));
  object.insert(QStringLiteral("texts"), known(o.texts));
  object.insert(QStringLiteral("bytes"), known(o.bytes));
  object.insert(QStringLiteral("seconds"), std::round(o.seconds * 1000) / 1000);
  object.insert(QStringLiteral("status"), statusText(o.status));
  object.insert(QStringLiteral("error"), o.error.isEmpty() ? QJsonValue() : QJsonValue(o.error));
  object.insert(QStringLiteral("fault"), o.fault.isEmpty() ? QJsonValue() : QJsonValue(o.fault));
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray startLine(int sheets, std::size_t temporaries) {
  QJsonObject object;
  object.insert(QStringLiteral("sheets"), sheets);
  object.insert(QStringLiteral("status"), QStringLiteral("started"));
  object.insert(QStringLiteral("temporaries"), static_cast<qint64>(temporaries));
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

bool holdsAnImage(const QString& path) {
  // Only a regular file: a FIFO's writer must not lose its first bytes here.
  struct stat st {};
  const std::string name = localFileName(path);
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const UniqueFd fd(openRetrying(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) return false;
  char head[kSignatureBytes] = {};
  const ssize_t n = ::read(fd.get(), head, sizeof head);
  return n > 0 && formatOfHead(std::string_view(head, static_cast<std::size_t>(n))) != ImageFormat::None;
}

bool ReportFile::open(const QString& path) {
  // Opened by its bytes: QFile would re-encode a name that is not UTF-8.
  std::error_code error;
  fd_ = openRegularForWriting(localFileName(path), error);
  if (!fd_.valid()) error_ = reasonOf(error);
  return fd_.valid();
}

bool ReportFile::writeStart(int sheets, std::size_t temporaries) {
  return writeBytes(startLine(sheets, temporaries));
}

bool ReportFile::write(const SheetOutcome& outcome) { return writeBytes(reportLine(outcome)); }

bool ReportFile::writeBytes(const QByteArray& line) {
  const int error =
      writeAll(fd_.get(), std::string_view(line.constData(), static_cast<std::size_t>(line.size()))).error;
  if (error == 0) return true;
  error_ = reasonOf({error, std::generic_category()});
  return false;
}

}  // namespace rl
