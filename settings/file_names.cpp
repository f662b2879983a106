/*
 * Swaps or appends a file name's extension; a period in a folder name counts for nothing, so
 * /a.b/tool gives /a.b/tool.Ini.
 */
#include "settings/file_names.h"

namespace rl {

QString changeFileExt(const QString& name, const QString& ext) {
  const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot > slash) return name.left(dot) + ext;
  return name + ext;
}

QString settingsPathFor(const QString& executablePath) {
  return changeFileExt(executablePath, QStringLiteral(".Ini"));
}

}  // namespace rl
