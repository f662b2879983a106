#pragma once
// The upper layer of DXF output: each entity of geometry/entities.h, already
// in world coordinates (Y up, counter-clockwise angles), written as its R12
// entity through the pair writer, every group code named (dxf/group_codes.h).
// Errors surface as DxfError.
#include <string>
#include <string_view>

#include "dxf/dxf_pair_writer.h"
#include "geometry/entities.h"

namespace rl {

// The layer name as written: leading and trailing blanks and control
// characters removed, and control characters inside dropped too, since a line
// break there would split the value line and corrupt the file.
std::string cleanLayerName(std::string_view layer);

// A TEXT value as written: Shift-JIS (CP932) bytes; a character CP932 has
// not as \U+XXXX (which LibreCAD reads); control characters dropped, since a
// line break would split the value line. Bytes that are no UTF-8 are dropped.
// A "%" beside another is written "%%%", so that no "%%c", "%%d" or "%%p"
// reads as a symbol; a lone "%" stays as it is.
std::string dxfTextValue(std::string_view utf8);

// What every entity starts with besides its type: its layer (cleaned), and its line type when one is
// named (empty: none, drawn as its layer's).
struct EntityStyle {
  std::string_view layer;
  std::string_view lineType;
};

// A LINE is its ends; an ARC its centre, radius and the angles of
// counterClockwiseDegrees; a CIRCLE its centre and radius; a POINT its point;
// a POLYLINE its header, one VERTEX a point (bulge 0 leaves out the group)
// and SEQEND.
void writeEntity(DxfPairWriter& pairs, const EntityStyle& style, const Entity& entity);
// A TEXT: the left end of its baseline, height, value (dxfTextValue) and
// rotation in degrees counter-clockwise.
void writeText(DxfPairWriter& pairs, const EntityStyle& style, const TextEntity& text);

// An arc's start and end angle in degrees from 0 to 360, counter-clockwise
// from the first to the second, for a start angle and a signed sweep.
struct DegreeSpan {
  double start = 0.0;
  double end = 0.0;
};
DegreeSpan counterClockwiseDegrees(double startAngle, double sweep);

}  // namespace rl
