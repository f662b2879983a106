#include "record/stored_value_error.h"

namespace rl {

StoredValueError::StoredValueError(const QString& section, const QString& key, const QString& value)
    : StoredValueError(
          key,
          QStringLiteral("cannot read the stored value %1=%2 of [%3]").arg(key, value, section).toStdString(),
          QStringLiteral("設定ファイルの値を読めません: [%1] %2=%3").arg(section, key, value).toStdString()) {
}

StoredValueError StoredValueError::missing(const QString& section, const QString& key,
                                           const QString& neededBy) {
  return StoredValueError(key,
                          QStringLiteral("the stored value %1 of [%2] is missing; %3 needs it")
                              .arg(key, section, neededBy)
                              .toStdString(),
                          QStringLiteral("設定ファイルに値がありません: [%1] %2（%3 に必要です）")
                              .arg(section, key, neededBy)
                              .toStdString());
}

StoredValueError::StoredValueError(const QString& key, const std::string& cause, const std::string& userText)
    : Fault(FaultKind::Settings, cause, userText), key_(key) {}

}  // namespace rl
