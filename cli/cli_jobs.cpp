#include "cli/cli_jobs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <algorithm>

#include "cli/cli_names.h"
#include "convert/output_name.h"
#include "settings/file_names.h"

namespace rl {
namespace {

QString comparable(const QString& name) { return QDir::cleanPath(QFileInfo(name).absoluteFilePath()); }

}  // namespace

QString outputNameFor(const QString& image, const OutputRule& rule) {
  if (!rule.file.isEmpty()) return dxfOutputName(rule.file);
  if (!rule.dir.isEmpty())
    return QDir(rule.dir).filePath(changeFileExt(QFileInfo(image).fileName(), QStringLiteral(".dxf")));
  return dxfOutputName(image);
}

JobPlan planJobs(QStringList images, const OutputRule& rule, const Shard& shard) {
  std::sort(images.begin(), images.end());
  JobPlan plan;
  QHash<QString, QString> imageOf;  // comparable image name → image as given
  QStringList unique;
  for (const QString& image : images) {
    // A file listed twice (a shell pattern and a list overlapping) is one sheet.
    if (imageOf.contains(comparable(image))) {
      plan.repeated << image;
      continue;
    }
    imageOf.insert(comparable(image), image);
    unique << image;
  }
  images = unique;

  QHash<QString, QString> writer;  // comparable output name → image writing it
  for (qsizetype i = 0; i < images.size(); ++i) {
    const QString output = outputNameFor(images[i], rule);
    const QString key = comparable(output);
    if (const auto it = writer.constFind(key); it != writer.cend())
      return {{}, QStringLiteral("'%1' and '%2' would both write '%3'").arg(*it, images[i], output), {}};
    if (const auto it = imageOf.constFind(key); it != imageOf.cend())
      return {
          {}, QStringLiteral("the DXF file of '%1' would replace the image '%2'").arg(images[i], *it), {}};
    writer.insert(key, images[i]);
    if (i % shard.count == shard.index - 1) plan.jobs.push_back({images[i], output});
  }
  return plan;
}

QStringList imageNamesFromList(const QByteArray& text) {
  QStringList names;
  for (QByteArray line : text.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    if (!line.isEmpty()) names << decodeFileName(line);
  }
  return names;
}

}  // namespace rl
