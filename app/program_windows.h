#pragma once
// The program's three windows: the main window, the calibration window and
// the entry dialog, created in this order (the calibration window reads the
// settings of the image the main window has just restored) and wired to each
// other and to the global references. An image given to open is chosen
// after all three exist, as the browse button would choose it then. The
// calibration window follows the main window's image: what it shows is
// always the record of the image the main window holds.
#include <QString>

#include "app/RastlineU.h"
#include "calibration/window/IdispU.h"
#include "calibration/window/InpuU.h"

namespace rl {

struct ProgramWindows {
  explicit ProgramWindows(const QString& settingsPath, const QString& image = QString());
  ~ProgramWindows();
  ProgramWindows(const ProgramWindows&) = delete;
  ProgramWindows& operator=(const ProgramWindows&) = delete;

  TRastlineF main;
  TIdispf calibration;
  TInputF entry;
};

}  // namespace rl
