#pragma once
// A DXF file written under a temporary name beside its final one and renamed
// over it only when complete (fileio/pending_output.h), failing with DxfError
// as the rest of the DXF output does.
#include <QString>
#include <string>

#include "dxf/dxf_error.h"
#include "fileio/pending_output.h"

namespace rl {

class PendingDxfOutput {
 public:
  // Creates the empty temporary file beside finalPath (in the file system's
  // encoding). Throws DxfError.
  explicit PendingDxfOutput(std::string finalPath);

  const std::string& temporaryPath() const { return output_.temporaryPath(); }
  const std::string& finalPath() const { return output_.finalPath(); }

  // Puts the (closed) temporary file in the final name's place. Throws
  // DxfError; the temporary file then goes with this object.
  void commit();

  // A failure of writing the temporary file, told of the final file: the
  // user never sees the temporary name.
  DxfError namingFinal(const Fault& failure) const;

 private:
  PendingOutput output_;
};

}  // namespace rl

namespace rl {

// Creates the folder the DXF files go into, with its parents, when missing,
// and checks that files can be created in it, once before any sheet. The
// reason ("Permission denied", "Not a directory") when they cannot, else
// empty.
QString prepareOutputFolder(const QString& folder);

}  // namespace rl
