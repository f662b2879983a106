#pragma once
// File names as the command line keeps them: QStrings that give back the
// bytes they were made of, whatever those are. Linux names are bytes; Qt's
// own conversion (QFile::decodeName) turns bytes that are not UTF-8 (a name
// written in Shift_JIS, say) into U+FFFD and loses them. Here valid UTF-8
// decodes as its text, and each byte of an invalid sequence becomes the lone
// surrogate U+DC80..U+DCFF, which no valid UTF-8 can give, so that the way
// back is exact.
#include <QByteArray>
#include <QString>
#include <string>

namespace rl {

QString decodeFileName(const QByteArray& bytes);
// The bytes decodeFileName was given; other text as UTF-8.
QByteArray encodeFileName(const QString& name);
inline std::string localFileName(const QString& name) { return encodeFileName(name).toStdString(); }

}  // namespace rl
