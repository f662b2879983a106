#pragma once
// Control points exchanged with other programs, told apart by content:
//
//   CSV      x,y,X,Y,enabled            pixel column, pixel row from the top,
//            12.5,40,1000.25,2000,1     world X, world Y, 1 or 0 (the last
//                                       field may be left out: 1)
//   .points  #CRS: ...                  (optional) a GIS georeferencer's
//            mapX,mapY,sourceX,sourceY,enable,dX,dY,residual
//            1000.25,2000,12.5,-40,1,0,0,0   sourceY is the negated row
//
// Lines may end in CR LF; blank lines are skipped. Numbers are written with
// the fewest digits that read back as the same double, so an export followed
// by an import gives the same points.
#include <QString>
#include <string>
#include <vector>

#include "fault/fault.h"
#include "fit/transform_fit.h"

namespace rl {

enum class PointFileFormat { Csv, GisPoints };

// A points file that cannot be read or makes no sense (FaultKind::Usage; an
// unreadable file FaultKind::File): the cause names the line.
class PointFileError : public Fault {
 public:
  PointFileError(FaultKind kind, const std::string& cause, const std::string& userText)
      : Fault(kind, cause, userText) {}
};

// Throws PointFileError.
std::vector<ControlPoint> parsePoints(const std::string& bytes);

// The file's bytes. With a fit, .points carries its residuals in pixels
// (dX, dY and their length); without one they are 0.
std::string formatPoints(const std::vector<ControlPoint>& points, PointFileFormat format,
                         const TransformFit* fit = nullptr);

// Whole-file reads and atomic writes; throw PointFileError.
std::vector<ControlPoint> readPointsFile(const QString& path);
// path in the file system's encoding, taken as those bytes.
std::vector<ControlPoint> readPointsFile(const std::string& path);
void writePointsFile(const QString& path, const std::vector<ControlPoint>& points, PointFileFormat format,
                     const TransformFit* fit = nullptr);

}  // namespace rl
