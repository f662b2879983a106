#pragma once
// One conversion started from the main window: load the named image, write
// every horizontal run of ink as a LINE of a DXF file, or the centre lines of
// the strokes when the image's output mode says so. Runs on the UI thread;
// every 50 rows it logs the row, honours a stop request and lets the window
// process its pending events; a trace does the same at each of its
// checkpoints and logs each stage after the reading once as it begins. The
// long stages before a row reaches a checkpoint (the automatic rule's first
// pass, speck removal's look-ahead) let events in and honour a stop too.
#include <QString>

#include "convert/conversion_options.h"
#include "convert/output_name.h"

namespace rl {

// What the run needs from the window that started it.
class ConversionHost {
 public:
  virtual ~ConversionHost() = default;
  virtual void appendLog(const QString& line) = 0;
  // False once the user asked the run to stop (the window's ConversionBusy).
  virtual bool keepRunning() const = 0;
  virtual void ProcessMessages() = 0;
  // "未サポートのファイルです"
  virtual void showUnsupportedFile() = 0;
  // How this image is to be read; the exact rule unless the window says more.
  virtual ReadingOptions Reading() const { return {}; }
};

// Replaces ImageHandle with the named image. An image that cannot be read
// ends the run without a DXF file and with one log line that says why.
// Throws DxfError when the DXF file cannot be created or written; the log
// then gets no closing line.
void RunConversion(const QString& imageName, const QString& dxfName, bool correction, ConversionHost& host);

// The log line that shows the automatic rule's threshold.
QString thresholdLogLine(int threshold);
// The log line that says the image was stored turned (TIFF orientation 2..8)
// and is read upright.
QString orientationLogLine(int orientation);

}  // namespace rl
