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

// A line type of the LTYPE table: its pattern in drawing units, as DXF's
// items: a dash positive, a gap negative, a dot 0.
struct DxfLineType {
  std::string name;
  std::string description;
  std::vector<double> pattern;
  friend bool operator==(const DxfLineType&, const DxfLineType&) = default;
};

// The box of what is drawn, in drawing units ($EXTMIN, $EXTMAX).
struct DxfExtents {
  double minX = 0.0;
  double minY = 0.0;
  double maxX = 0.0;
  double maxY = 0.0;
};

// What a traced file's prologue holds beyond the fixed one: the layers, the
// line types besides CONTINUOUS, and the extents.
struct DxfTables {
  std::vector<DxfLayer> layers;
  std::vector<DxfLineType> lineTypes;
  std::optional<DxfExtents> extents;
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
  // With tables: the header names the release ($ACADVER AC1009) and, when
  // known, the extents; the LTYPE table counts its entries (CONTINUOUS and
  // the given ones) and a LAYER table follows it. Not the bytes above.
  void WriteDxfPrologue(int insUnits, bool withText, const DxfTables& tables);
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
  void prologue(int insUnits, bool withText, const DxfTables* tables);
  void integer(int code, int value);
  void writeLayerTable(const std::vector<DxfLayer>& layers);
  void writeLineType(const DxfLineType& lineType);
  void writeExtents(const DxfExtents& extents);

  std::unique_ptr<DxfPairWriter> pairs_;
  std::string lineType_;
};

}  // namespace rl
