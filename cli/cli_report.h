#pragma once
// The batch report: a first line for the batch as it starts,
//   {"sheets":20,"status":"started","temporaries":3}
// (temporaries: the temporary files found beside the DXF files, left by
// killed batches or belonging to batches still at work), then one JSON object
// a line and sheet, written as each sheet ends, so that an interrupted batch
// still reports what it did:
//   {"bytes":180123456,"entities":1200345,"error":null,"height":19866,
//    "image":"scans/plan.tif","output":"scans/plan.dxf","seconds":6.2,
//    "status":"converted","texts":0,"width":14032}
// (texts: the TEXT entities among the entities, read with --text read)
// status: converted, skipped, failed, interrupted or "not started" (a stop
// came before its turn); a value not known
// (the size of a file that could not be read, the bytes of a file not
// written) is null.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <memory>

#include "cli/cli_batch.h"
#include "fileio/unique_fd.h"

namespace rl {

QString statusText(SheetStatus status);

// The object's line, ended by "\n".
QByteArray reportLine(const SheetOutcome& outcome);
// The first line, ended by "\n".
QByteArray startLine(int sheets, std::size_t temporaries);

// True when the file at path begins as an image the program reads
// (imaging/image_signature.h): a report name the shell took from
// "--report scans/*.png" is the first scan.
bool holdsAnImage(const QString& path);

class ReportFile {
 public:
  // Creates or empties the regular file at path (through symbolic links);
  // false, with the reason in error(), when it cannot, or when something
  // else is there (a FIFO, a device: "Not a regular file"), which is neither
  // waited for nor touched.
  bool open(const QString& path);
  const QString& error() const { return error_; }
  // Writes the first line; false, with the reason in error(), when it
  // cannot be written.
  bool writeStart(int sheets, std::size_t temporaries);
  // Appends the outcome's line and hands it to the system at once; false,
  // with the reason in error(), when it cannot be written.
  bool write(const SheetOutcome& outcome);

 private:
  bool writeBytes(const QByteArray& line);

  UniqueFd fd_;
  QString error_;
};

}  // namespace rl
