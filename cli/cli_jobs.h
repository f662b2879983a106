#pragma once
// The batch's list of sheets: sorted, cut to one shard, each with the name
// of its DXF file. Pure apart from making names absolute against the current
// folder to compare them.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "cli/cli_arguments.h"

namespace rl {

struct SheetJob {
  QString image;   // as given
  QString output;  // the final DXF name
  friend bool operator==(const SheetJob&, const SheetJob&) = default;
};

// Where the DXF files go: the one file (-o), a folder, or beside each image.
struct OutputRule {
  QString file;
  QString dir;
};

// The image's DXF name: the -o file, else NAME.dxf in the folder, else
// beside the image; the extension ".dxf" is forced as in the window.
QString outputNameFor(const QString& image, const OutputRule& rule);

struct JobPlan {
  std::vector<SheetJob> jobs;
  QString error;         // a usage error; jobs is then empty
  QStringList repeated;  // names of an image listed before them, left out
};

// Sorts the names by their UTF-16 code units, so that every machine sorts
// one list alike, keeps one name of each image (names that reach one file,
// "a.tif" and "./a.tif", count once), checks the whole list for two images writing one DXF file
// (or a DXF file replacing an image), so that shards never collide, and
// keeps the shard's images: list positions index - 1, index - 1 + count, ...
JobPlan planJobs(QStringList images, const OutputRule& rule, const Shard& shard);

// The names of a list file, one a line, as bytes (cli_names.h); CR LF line
// ends and empty lines are allowed.
QStringList imageNamesFromList(const QByteArray& text);

}  // namespace rl
