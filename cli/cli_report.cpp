#include "cli/cli_report.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

namespace rl {
namespace {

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
  object.insert(QStringLiteral("seconds"), std::round(o.seconds * 1000) / 1000);
  object.insert(QStringLiteral("status"), statusText(o.status));
  object.insert(QStringLiteral("error"), o.error.isEmpty() ? QJsonValue() : QJsonValue(o.error));
  object.insert(QStringLiteral("fault"), o.fault.isEmpty() ? QJsonValue() : QJsonValue(o.fault));
  return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

bool ReportFile::open(const QString& path) {
  file_.setFileName(path);
  if (file_.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) return true;
  error_ = file_.errorString();
  return false;
}

bool ReportFile::write(const SheetOutcome& outcome) {
  const QByteArray line = reportLine(outcome);
  if (file_.write(line) == line.size()) return true;
  error_ = file_.errorString();
  return false;
}

}  // namespace rl
