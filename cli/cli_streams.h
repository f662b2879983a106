#pragma once
// "-" as the image (standard input) and as -o's file (standard output). The
// decoders and the DXF writer need files they can seek in and rename into
// place, so the image is first copied into a private temporary folder and
// the DXF is written there; the folder goes with this object.
#include <QString>

namespace rl {

class StreamSpool {
 public:
  StreamSpool() = default;
  ~StreamSpool();
  StreamSpool(const StreamSpool&) = delete;
  StreamSpool& operator=(const StreamSpool&) = delete;

  // Standard input copied whole into the folder: the copy's name, or empty
  // and why in error.
  QString takeInput(QString& error);
  // Where the DXF for standard output is written; empty and why in error
  // when the folder cannot be made.
  QString outputFile(QString& error);
  // The DXF written to outputFile copied to standard output; false and why
  // in error (a write error, a closed pipe) when not all of it got there.
  bool sendOutput(QString& error) const;

 private:
  bool makeFolder(QString& error);
  QString folder_;
};

}  // namespace rl
