#include "dxf/dxf_writer.h"

#include <cmath>

#include "dxf/dxf_pair_writer.h"
#include "dxf/group_codes.h"

namespace rl {
namespace {

// Group 72's one value, 'A'.
constexpr int kDashAlignment = 65;

}  // namespace

DxfFile::DxfFile(const std::string& path, ZeroSign zeros)
    : pairs_(std::make_unique<DxfPairWriter>(path, zeros)) {}

// Defined here, where DxfPairWriter is complete, as unique_ptr needs the full type to delete it.
DxfFile::~DxfFile() = default;

void DxfFile::WriteDxfPrologue() { WriteDxfPrologue(0); }

void DxfFile::WriteDxfPrologue(int insUnits) { WriteDxfPrologue(insUnits, false); }

void DxfFile::WriteDxfPrologue(int insUnits, bool withText) { prologue(insUnits, withText, nullptr); }

void DxfFile::WriteDxfPrologue(int insUnits, bool withText, const DxfTables& tables) {
  prologue(insUnits, withText, &tables);
}

void DxfFile::prologue(int insUnits, bool withText, const DxfTables* tables) {
  writeHeader(insUnits, withText, tables);
  section("TABLES");
  writeLineTypeTable(tables);
  // The layers follow the line types, which they name.
  if (tables) writeLayerTable(tables->layers);
  endSection();
  section("BLOCKS");
  endSection();
  section("ENTITIES");
}

void DxfFile::section(std::string_view name) {
  pairs_->text(dxf::kStructure, "SECTION");
  pairs_->text(dxf::kName, name);
}

void DxfFile::endSection() { pairs_->text(dxf::kStructure, "ENDSEC"); }

void DxfFile::writeHeader(int insUnits, bool withText, const DxfTables* tables) {
  section("HEADER");
  if (withText || tables) {
    pairs_->text(dxf::kVariable, "$ACADVER");
    pairs_->text(dxf::kTextValue, "AC1009");
  }
  if (withText) {
    pairs_->text(dxf::kVariable, "$DWGCODEPAGE");
    pairs_->text(dxf::kDescription, "ANSI_932");
  }
  pairs_->text(dxf::kVariable, "$LUPREC");
  pairs_->text(dxf::kFlags, "    14");
  if (insUnits != 0) {
    pairs_->text(dxf::kVariable, "$INSUNITS");
    pairs_->integer(dxf::kFlags, insUnits);
  }
  if (tables && tables->extents) writeExtents(*tables->extents);
  endSection();
}

void DxfFile::writeExtents(const DxfExtents& extents) {
  pairs_->text(dxf::kVariable, "$EXTMIN");
  pairs_->real(dxf::kX, extents.minX);
  pairs_->real(dxf::kY, extents.minY);
  pairs_->real(dxf::kZ, 0.0);
  pairs_->text(dxf::kVariable, "$EXTMAX");
  pairs_->real(dxf::kX, extents.maxX);
  pairs_->real(dxf::kY, extents.maxY);
  pairs_->real(dxf::kZ, 0.0);
}

void DxfFile::writeLineTypeTable(const DxfTables* tables) {
  pairs_->text(dxf::kStructure, "TABLE");
  pairs_->text(dxf::kName, "LTYPE");
  if (tables) {
    pairs_->integer(dxf::kFlags, static_cast<int>(1 + tables->lineTypes.size()));
  } else {
    // Two entries announced though the table holds one, as the original's;
    // readers accept it.
    pairs_->text(dxf::kFlags, "2");
  }
  // CONTINUOUS in the original's own texts.
  pairs_->text(dxf::kStructure, "LTYPE");
  pairs_->text(dxf::kName, "CONTINUOUS");
  pairs_->text(dxf::kFlags, "64");
  pairs_->text(dxf::kDescription, "Solid line");
  pairs_->text(dxf::kAlignment, "65");
  pairs_->text(dxf::kDashCount, "0");
  pairs_->text(dxf::kPatternLength, "0.0");
  if (tables)
    for (const DxfLineType& lineType : tables->lineTypes) writeLineType(lineType);
  pairs_->text(dxf::kStructure, "ENDTAB");
}

void DxfFile::writeLineType(const DxfLineType& lineType) {
  double length = 0.0;
  for (const double item : lineType.pattern) length += std::fabs(item);
  pairs_->text(dxf::kStructure, "LTYPE");
  pairs_->text(dxf::kName, cleanLayerName(lineType.name));
  pairs_->integer(dxf::kFlags, 0);
  pairs_->text(dxf::kDescription, cleanLayerName(lineType.description));
  pairs_->integer(dxf::kAlignment, kDashAlignment);
  pairs_->integer(dxf::kDashCount, static_cast<int>(lineType.pattern.size()));
  pairs_->real(dxf::kPatternLength, length);
  for (const double item : lineType.pattern) pairs_->real(dxf::kDashLength, item);
}

void DxfFile::writeLayerTable(const std::vector<DxfLayer>& layers) {
  if (layers.empty()) return;
  pairs_->text(dxf::kStructure, "TABLE");
  pairs_->text(dxf::kName, "LAYER");
  pairs_->integer(dxf::kFlags, static_cast<int>(layers.size()));
  for (const DxfLayer& layer : layers) {
    pairs_->text(dxf::kStructure, "LAYER");
    pairs_->text(dxf::kName, cleanLayerName(layer.name));
    pairs_->integer(dxf::kFlags, 0);
    pairs_->integer(dxf::kColour, layer.colour);
    pairs_->text(dxf::kLineTypeName, "CONTINUOUS");
  }
  pairs_->text(dxf::kStructure, "ENDTAB");
}

void DxfFile::WriteDxfLine(std::string_view layer, double x1, double y1, double x2, double y2) {
  write(layer, LineEntity{{x1, y1}, {x2, y2}});
}

void DxfFile::write(std::string_view layer, const Entity& entity) {
  writeEntity(*pairs_, {layer, lineType_}, entity);
}

void DxfFile::writeText(std::string_view layer, const TextEntity& text) {
  rl::writeText(*pairs_, {layer, lineType_}, text);
}

void DxfFile::WriteDxfEpilogue() {
  // The original's epilogue writes its codes unpadded.
  pairs_->bareText(dxf::kStructure, "ENDSEC");
  pairs_->bareText(dxf::kStructure, "EOF");
}

void DxfFile::close() { pairs_->close(); }

std::int64_t DxfFile::size() const { return pairs_->size(); }

}  // namespace rl
