#pragma once
// ASCII DXF output: a fixed 48-line prologue (header with $LUPREC, a line-type
// table with CONTINUOUS, an empty blocks section, the entities section's
// start), R12 entities (a LINE is 12 lines, so a drawing of n lines has
// 48 + 12n + 4), and the 4-line epilogue, every line ended by CR LF. Coordinates are
// "%16.5f" with a period whatever the locale. Nothing is kept beyond two
// fixed-size buffers, one filling while the other is written out.
//
// Two layers, as ezdxf has them: the pairs (dxf/dxf_pair_writer.h) and the
// entities' own writers (dxf/entity_writers.h); this file adds the sections
// and tables around them.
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
#include "dxf/entity_writers.h"
#include "dxf/fixed_format.h"
#include "geometry/entities.h"

namespace rl {

class DxfPairWriter;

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
  // Any entity, or a TEXT, on the layer (entity_writers.h).
  void write(std::string_view layer, const Entity& entity);
  void writeText(std::string_view layer, const TextEntity& text);
  void WriteDxfEpilogue();
  // Writes out what is buffered and closes; a second call does nothing.
  void close();
  // Bytes written so far.
  std::int64_t size() const;

 private:
  void prologue(int insUnits, bool withText, const DxfTables* tables);
  void section(std::string_view name);
  void endSection();
  void writeHeader(int insUnits, bool withText, const DxfTables* tables);
  void writeLineTypeTable(const DxfTables* tables);
  void writeLayerTable(const std::vector<DxfLayer>& layers);
  void writeLineType(const DxfLineType& lineType);
  void writeExtents(const DxfExtents& extents);

  std::unique_ptr<DxfPairWriter> pairs_;
  std::string lineType_;
};

}  // namespace rl
