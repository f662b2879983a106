#pragma once
// A value the settings file holds for an image that cannot be read: it is
// named with its key and section rather than replaced by the default, so a
// damaged file never converts a sheet with settings other than the stored
// ones. A key that is missing, or holds nothing, keeps its default, unless
// another value needs it.
#include <QString>
#include <string>

#include "fault/fault.h"

namespace rl {

class StoredValueError : public Fault {
 public:
  // "cannot read the stored value 白判定=adaptive:0 of [plan.tif変換]", for
  // people "設定ファイルの値を読めません: [plan.tif変換] 白判定=adaptive:0".
  StoredValueError(const QString& section, const QString& key, const QString& value);
  // A key that neededBy ("変換式=射影") needs and that is missing or empty:
  // "the stored value P3 of [plan.tif変換] is missing; 変換式=射影 needs it".
  static StoredValueError missing(const QString& section, const QString& key, const QString& neededBy);

  const QString& key() const { return key_; }

 private:
  StoredValueError(const QString& key, const std::string& cause, const std::string& userText);

  QString key_;
};

}  // namespace rl
