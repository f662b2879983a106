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
  // Any entity, or a TEXT, on the layer (entity_writers.h).
  void write(std::string_view layer, const Entity& entity);
  void writeText(std::string_view layer, const TextEntity& text);
  void WriteDxfEpilogue();
  // Writes out what is buffered and closes; a second call does nothing.
  void close();
  // Bytes written so far.
  std::int64_t size() const;

 private:
  void section(std::string_view name);
  void endSection();
  void writeHeader(int insUnits, bool withText);
  void writeLineTypeTable(const std::optional<DxfDashes>& dashed);
  void writeLayerTable(const std::vector<DxfLayer>& layers);

  std::unique_ptr<DxfPairWriter> pairs_;
  std::string lineType_;
};

}  // namespace rl
