#pragma once
// ASCII DXF output: a fixed 48-line prologue (header with $LUPREC, a line-type
// table with CONTINUOUS, an empty blocks section, the entities section's
// start), R12 entities (a LINE is 12 lines, so a drawing of n lines has
// 48 + 12n + 4), and the 4-line epilogue, every line ended by CR LF. Coordinates are
// "%16.5f" with a period whatever the locale. Nothing is kept beyond two
// fixed-size buffers, one filling while the other is written out.
//
// Every failure (create, write, close) throws DxfError carrying the file name
// and the system's message. After a failure the file stays failed: later
// writes and close() throw again; lines already flushed stay in the file.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dxf/dxf_error.h"
#include "dxf/fixed_format.h"

namespace rl {

class DxfPairWriter;

// The layer name as written: leading and trailing blanks and control
// characters removed, and control characters inside dropped too, since a line
// break there would split the value line and corrupt the file.
std::string cleanLayerName(std::string_view layer);

// A TEXT value as written: Shift-JIS (CP932) bytes; a character CP932 has
// not as \U+XXXX (which LibreCAD reads); control characters dropped, since a
// line break would split the value line. Bytes that are no UTF-8 are dropped.
std::string dxfTextValue(std::string_view utf8);

// One entry of the LAYER table: its name and colour (ACI), drawn CONTINUOUS.
struct DxfLayer {
  std::string name;
  int colour = 7;
  friend bool operator==(const DxfLayer&, const DxfLayer&) = default;
};

// The DASHED line type's pattern in drawing units: a dash, then a gap.
struct DxfDashes {
  double dash = 0.0;
  double gap = 0.0;
};

class DxfFile {
 public:
  // Creates the file, replacing an existing one without asking. path is in
  // the file system's encoding. With ZeroSign::Dropped no coordinate is
  // written "-0.00000" (printf writes one for -0.0 and for tiny negatives).
  explicit DxfFile(const std::string& path, ZeroSign zeros = ZeroSign::Kept);
  ~DxfFile();  // flushes and closes without reporting; close() reports
  DxfFile(const DxfFile&) = delete;
  DxfFile& operator=(const DxfFile&) = delete;

  void WriteDxfPrologue();
  // The prologue with the drawing unit as $INSUNITS (a DXF unit code: 1 inch,
  // 4 mm, 5 cm, 6 m) after $LUPREC; code 0 writes the plain prologue.
  void WriteDxfPrologue(int insUnits);
  // With text: the header first names the release and the code page
  // ($ACADVER AC1009, $DWGCODEPAGE ANSI_932), so that readers take TEXT
  // values as Shift-JIS (LibreCAD and ezdxf both do).
  void WriteDxfPrologue(int insUnits, bool withText);
  // With layers: a LAYER table listing them after the line types; with
  // dashes, DASHED among the line types (neither writes the prologue above
  // byte for byte).
  void WriteDxfPrologue(int insUnits, bool withText, const std::vector<DxfLayer>& layers,
                        const std::optional<DxfDashes>& dashed = std::nullopt);
  // The line type of the entities written from now on; empty: none named
  // (drawn as their layer's, CONTINUOUS).
  void setLineType(std::string lineType) { lineType_ = std::move(lineType); }
  void WriteDxfLine(std::string_view layer, double x1, double y1, double x2, double y2);
  // Counter-clockwise from startDegrees to endDegrees.
  void writeDxfArc(std::string_view layer, double cx, double cy, double radius, double startDegrees,
                   double endDegrees);
  void writeDxfCircle(std::string_view layer, double cx, double cy, double radius);
  void writeDxfPoint(std::string_view layer, double x, double y);
  // A POLYLINE is its header, one VERTEX a point (bulge 0 leaves out the
  // group), and SEQEND.
  void writeDxfPolylineStart(std::string_view layer, bool closed);
  void writeDxfVertex(std::string_view layer, double x, double y, double bulge);
  void writeDxfSequenceEnd(std::string_view layer);
  // A TEXT: insertion point (left end of the baseline), height, rotation
  // in degrees counter-clockwise, the value in UTF-8 (dxfTextValue).
  void writeDxfText(std::string_view layer, double x, double y, double height, double degrees,
                    std::string_view utf8);
  void WriteDxfEpilogue();
  // Writes out what is buffered and closes; a second call does nothing.
  void close();
  // Bytes written so far.
  std::int64_t Size() const;

 private:
  void Entity(std::string_view kind, std::string_view layer);
  void integer(int code, int value);
  void writeLayerTable(const std::vector<DxfLayer>& layers);

  std::unique_ptr<DxfPairWriter> pairs_;
  std::string lineType_;
};

}  // namespace rl
