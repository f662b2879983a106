#pragma once
// The batch report: one JSON object a line and sheet, written as each sheet
// ends, so that an interrupted batch still reports what it did:
//   {"bytes":180123456,"entities":1200345,"error":null,"height":19866,
//    "image":"scans/plan.tif","output":"scans/plan.dxf","seconds":6.2,
//    "status":"converted","width":14032}
// status: converted, skipped, failed, interrupted or "not started" (a stop
// came before its turn); a value not known
// (the size of a file that could not be read, the bytes of a file not
// written) is null.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <memory>

#include "cli/cli_batch.h"

namespace rl {

QString statusText(SheetStatus status);

// The object's line, ended by "\n".
QByteArray reportLine(const SheetOutcome& outcome);

// True when the file at path begins as a BMP, GIF, PNG or TIFF image does:
// a report name the shell took from "--report scans/*.png" is the first scan.
bool holdsAnImage(const QString& path);

class ReportFile {
 public:
  // Creates or empties the file; false, with the reason in error(), when it
  // cannot.
  bool open(const QString& path);
  const QString& error() const { return error_; }
  // Appends the outcome's line and hands it to the system at once; false,
  // with the reason in error(), when it cannot be written.
  bool write(const SheetOutcome& outcome);

 private:
  QFile file_;
  QString error_;
};

}  // namespace rl
