#include "dxf/dxf_writer.h"

#include <cmath>

#include "dxf/dxf_pair_writer.h"
#include "dxf/group_codes.h"

namespace rl {
namespace {

// Group 72's one value, 'A'.
constexpr int kDashAlignment = 65;

// A line type drawn in dashes: its pattern's lengths, a gap negative.
struct PatternLineType {
  std::string_view name;
  std::string_view description;
  std::vector<double> pattern;
};

}  // namespace

DxfFile::DxfFile(const std::string& path, ZeroSign zeros)
    : pairs_(std::make_unique<DxfPairWriter>(path, zeros)) {}

DxfFile::~DxfFile() = default;

void DxfFile::WriteDxfPrologue() { WriteDxfPrologue(0); }

void DxfFile::WriteDxfPrologue(int insUnits) { WriteDxfPrologue(insUnits, false); }

void DxfFile::WriteDxfPrologue(int insUnits, bool withText) { WriteDxfPrologue(insUnits, withText, {}); }

void DxfFile::WriteDxfPrologue(int insUnits, bool withText, const std::vector<DxfLayer>& layers,
                               const std::optional<DxfDashes>& dashed) {
  writeHeader(insUnits, withText);
  section("TABLES");
  writeLineTypeTable(dashed);
  // The layers follow the line types, which they name.
  writeLayerTable(layers);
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

void DxfFile::writeHeader(int insUnits, bool withText) {
  section("HEADER");
  if (withText) {
    pairs_->text(dxf::kVariable, "$ACADVER");
    pairs_->text(dxf::kTextValue, "AC1009");
    pairs_->text(dxf::kVariable, "$DWGCODEPAGE");
    pairs_->text(dxf::kDescription, "ANSI_932");
  }
  pairs_->text(dxf::kVariable, "$LUPREC");
  pairs_->text(dxf::kFlags, "    14");
  if (insUnits != 0) {
    pairs_->text(dxf::kVariable, "$INSUNITS");
    pairs_->integer(dxf::kFlags, insUnits);
  }
  endSection();
}

void DxfFile::writeLineTypeTable(const std::optional<DxfDashes>& dashed) {
  std::vector<PatternLineType> patterned;
  if (dashed) patterned.push_back({"DASHED", "Dashed __ __ __", {dashed->dash, -dashed->gap}});
  pairs_->text(dxf::kStructure, "TABLE");
  pairs_->text(dxf::kName, "LTYPE");
  // Two entries announced however many follow, as the original's; readers
  // accept it.
  pairs_->text(dxf::kFlags, "2");
  // CONTINUOUS in the original's own texts.
  pairs_->text(dxf::kStructure, "LTYPE");
  pairs_->text(dxf::kName, "CONTINUOUS");
  pairs_->text(dxf::kFlags, "64");
  pairs_->text(dxf::kDescription, "Solid line");
  pairs_->text(dxf::kAlignment, "65");
  pairs_->text(dxf::kDashCount, "0");
  pairs_->text(dxf::kPatternLength, "0.0");
  for (const PatternLineType& type : patterned) {
    double length = 0.0;
    for (const double piece : type.pattern) length += std::abs(piece);
    pairs_->text(dxf::kStructure, "LTYPE");
    pairs_->text(dxf::kName, type.name);
    pairs_->integer(dxf::kFlags, 0);
    pairs_->text(dxf::kDescription, type.description);
    pairs_->integer(dxf::kAlignment, kDashAlignment);
    pairs_->integer(dxf::kDashCount, static_cast<int>(type.pattern.size()));
    pairs_->real(dxf::kPatternLength, length);
    for (const double piece : type.pattern) pairs_->real(dxf::kDashLength, piece);
  }
  pairs_->text(dxf::kStructure, "ENDTAB");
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
