/*
 * Writes a batch's outcomes as lines of JSON and checks whether a report name really belongs to an
 * image. ReportFile opens its file by the name's bytes, then write turns each outcome into a line
 * through reportLine and appends it. The check must come before open, which empties whatever file
 * it is given.
 */
#include "cli/cli_report.h"

#include <fcntl.h>
#include <unistd.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "cli/cli_names.h"

namespace rl {
namespace {

// A negative number stands for "not known" in an outcome and becomes null; 0 stays 0.
QJsonValue known(std::int64_t value) {
  return value < 0 ? QJsonValue() : QJsonValue(static_cast<qint64>(value));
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

QByteArray reportLine(const SheetOutcome& o) {
  QJsonObject object;
  object.insert(QStringLiteral("image"), o.job.image);
  object.insert(QStringLiteral("output"), o.job.output);
  object.insert(QStringLiteral("width"), known(o.width));
  object.insert(QStringLiteral("height"), known(o.height));
  object.insert(QStringLiteral("entities"), known(o.entities));
  object.insert(QStringLiteral("bytes"), known(o.bytes));
  // Rounded to milliseconds: 6.20049 becomes 6.2.
  object.insert(QStringLiteral("seconds"), std::round(o.seconds * 1000) / 1000);
  object.insert(QStringLiteral("status"), statusText(o.status));
  // The key is written even without an error, so each line has the same set of keys.
  object.insert(QStringLiteral("error"), o.error.isEmpty() ? QJsonValue() : QJsonValue(o.error));
  object.insert(QStringLiteral("fault"), o.fault.isEmpty() ? QJsonValue() : QJsonValue(o.fault));
  // The compact form has no line breaks of its own, and those inside strings are escaped, so an
  // object stays on one line.
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

bool holdsAnImage(const QString& path) {
  // Without O_NONBLOCK, opening a named pipe that has no writer would hang here.
  const int fd = ::open(encodeFileName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  char head[4] = {};
  // A file shorter than four bytes counts as no image.
  const bool read = ::read(fd, head, sizeof head) == sizeof head;
  ::close(fd);
  const QByteArrayView start(head, sizeof head);
  // The two TIFF marks contain a zero byte, where a view made from the bare literal would end, so
  // their length is given.
  return read && (start.startsWith("BM") || start == "GIF8" || start == "\x89PNG" ||
                  start == QByteArrayView("II*\0", 4) || start == QByteArrayView("MM\0*", 4));
}

bool ReportFile::open(const QString& path) {
  // Opened by its bytes: QFile would re-encode a name that is not UTF-8.
  const int fd = ::open(encodeFileName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) {
    error_ = QString::fromUtf8(std::strerror(errno));
    return false;
  }
  // On success file_ owns the descriptor and closes it; on failure it is closed by hand below.
  // Unbuffered makes each write reach the system without a flush.
  if (file_.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) return true;
  ::close(fd);
  error_ = file_.errorString();
  return false;
}

bool ReportFile::write(const SheetOutcome& outcome) {
  const QByteArray line = reportLine(outcome);
  // A line written only in part counts as a failure too.
  if (file_.write(line) == line.size()) return true;
  error_ = file_.errorString();
  return false;
}

}  // namespace rl
