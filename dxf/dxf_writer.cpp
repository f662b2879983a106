#include "dxf/dxf_writer.h"

#include <cmath>
#include <cstdio>
#include <iterator>

#include "dxf/dxf_pair_writer.h"

namespace rl {
namespace {

bool isBlankOrControl(unsigned char c) { return c <= 0x20 || c == 0x7F; }
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

struct TextPair {
  int code;
  std::string_view value;
};

constexpr TextPair kPrologue[] = {
    {0, "SECTION"},
    {2, "HEADER"},
    {9, "$LUPREC"},
    {70, "    14"},
    {0, "ENDSEC"},
    {0, "SECTION"},
    {2, "TABLES"},
    {0, "TABLE"},
    {2, "LTYPE"},
    {70, "2"},  // announces two entries though the table
                // holds one; readers accept it
    {0, "LTYPE"},
    {2, "CONTINUOUS"},
    {70, "64"},
    {3, "Solid line"},
    {72, "65"},
    {73, "0"},
    {40, "0.0"},
    {0, "ENDTAB"},
    {0, "ENDSEC"},
    {0, "SECTION"},
    {2, "BLOCKS"},
    {0, "ENDSEC"},
    {0, "SECTION"},
    {2, "ENTITIES"},
};

bool isClean(std::string_view layer) {
  if (layer.empty()) return true;
  if (isBlankOrControl(static_cast<unsigned char>(layer.front())) ||
      isBlankOrControl(static_cast<unsigned char>(layer.back()))) {
    return false;
  }
  for (const char c : layer) {
    if (isControl(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

std::string cleanLayerName(std::string_view layer) {
  while (!layer.empty() && isBlankOrControl(static_cast<unsigned char>(layer.front()))) {
    layer.remove_prefix(1);
  }
  while (!layer.empty() && isBlankOrControl(static_cast<unsigned char>(layer.back()))) {
    layer.remove_suffix(1);
  }
  std::string clean;
  clean.reserve(layer.size());
  for (const char c : layer) {
    if (!isControl(static_cast<unsigned char>(c))) clean += c;
  }
  return clean;
}

DxfFile::DxfFile(const std::string& path, ZeroSign zeros)
    : pairs_(std::make_unique<DxfPairWriter>(path, zeros)) {}

DxfFile::~DxfFile() = default;

void DxfFile::WriteDxfPrologue() { WriteDxfPrologue(0); }

void DxfFile::WriteDxfPrologue(int insUnits) { WriteDxfPrologue(insUnits, false); }

void DxfFile::WriteDxfPrologue(int insUnits, bool withText) { prologue(insUnits, withText, nullptr); }

void DxfFile::WriteDxfPrologue(int insUnits, bool withText, const DxfTables& tables) {
  prologue(insUnits, withText, &tables);
}

void DxfFile::prologue(int insUnits, bool withText, const DxfTables* tables) {
  // $LUPREC's value pair is the fourth; the unit follows it in the header.
  constexpr std::size_t kHeaderVariables = 4;
  constexpr std::size_t kSectionStart = 2;
  for (std::size_t i = 0; i < kSectionStart; ++i) pairs_->text(kPrologue[i].code, kPrologue[i].value);
  if (withText || tables) {
    pairs_->text(9, "$ACADVER");
    pairs_->text(1, "AC1009");
  }
  if (withText) {
    pairs_->text(9, "$DWGCODEPAGE");
    pairs_->text(3, "ANSI_932");
  }
  for (std::size_t i = kSectionStart; i < kHeaderVariables; ++i)
    pairs_->text(kPrologue[i].code, kPrologue[i].value);
  if (insUnits != 0) {
    pairs_->text(9, "$INSUNITS");
    integer(70, insUnits);
  }
  if (tables && tables->extents) writeExtents(*tables->extents);
  for (std::size_t i = kHeaderVariables; i < std::size(kPrologue); ++i) {
    const bool tableEnd = kPrologue[i].value == std::string_view("ENDTAB");
    const bool lineTypeCount = kPrologue[i].code == 70 && kPrologue[i - 1].value == std::string_view("LTYPE");
    if (tables && lineTypeCount) {
      integer(70, static_cast<int>(1 + tables->lineTypes.size()));
      continue;
    }
    if (tables && tableEnd)
      for (const DxfLineType& lineType : tables->lineTypes) writeLineType(lineType);
    pairs_->text(kPrologue[i].code, kPrologue[i].value);
    // The layers follow the line types, which they name.
    if (tables && tableEnd) writeLayerTable(tables->layers);
  }
}

void DxfFile::writeExtents(const DxfExtents& extents) {
  pairs_->text(9, "$EXTMIN");
  pairs_->real(10, extents.minX);
  pairs_->real(20, extents.minY);
  pairs_->real(30, 0.0);
  pairs_->text(9, "$EXTMAX");
  pairs_->real(10, extents.maxX);
  pairs_->real(20, extents.maxY);
  pairs_->real(30, 0.0);
}

void DxfFile::writeLineType(const DxfLineType& lineType) {
  double length = 0.0;
  for (const double item : lineType.pattern) length += std::fabs(item);
  pairs_->text(0, "LTYPE");
  pairs_->text(2, cleanLayerName(lineType.name));
  integer(70, 0);
  pairs_->text(3, cleanLayerName(lineType.description));
  integer(72, 65);
  integer(73, static_cast<int>(lineType.pattern.size()));
  pairs_->real(40, length);
  for (const double item : lineType.pattern) pairs_->real(49, item);
}

void DxfFile::writeLayerTable(const std::vector<DxfLayer>& layers) {
  if (layers.empty()) return;
  pairs_->text(0, "TABLE");
  pairs_->text(2, "LAYER");
  integer(70, static_cast<int>(layers.size()));
  for (const DxfLayer& layer : layers) {
    pairs_->text(0, "LAYER");
    pairs_->text(2, cleanLayerName(layer.name));
    integer(70, 0);
    integer(62, layer.colour);
    pairs_->text(6, "CONTINUOUS");
  }
  pairs_->text(0, "ENDTAB");
}

void DxfFile::Entity(std::string_view kind, std::string_view layer) {
  pairs_->text(0, kind);
  if (isClean(layer)) {
    pairs_->text(8, layer);  // the usual case, without a copy
  } else {
    pairs_->text(8, cleanLayerName(layer));
  }
  if (!lineType_.empty()) pairs_->text(6, lineType_);
}

void DxfFile::integer(int code, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%6d", value);  // digits only: no locale involved
  pairs_->text(code, text);
}

void DxfFile::WriteDxfLine(std::string_view layer, double x1, double y1, double x2, double y2) {
  Entity("LINE", layer);
  pairs_->real(10, x1);
  pairs_->real(20, y1);
  pairs_->real(11, x2);
  pairs_->real(21, y2);
}

void DxfFile::writeDxfArc(std::string_view layer, double cx, double cy, double radius, double startDegrees,
                          double endDegrees) {
  Entity("ARC", layer);
  pairs_->real(10, cx);
  pairs_->real(20, cy);
  pairs_->real(40, radius);
  pairs_->real(50, startDegrees);
  pairs_->real(51, endDegrees);
}

void DxfFile::writeDxfCircle(std::string_view layer, double cx, double cy, double radius) {
  Entity("CIRCLE", layer);
  pairs_->real(10, cx);
  pairs_->real(20, cy);
  pairs_->real(40, radius);
}

void DxfFile::writeDxfPoint(std::string_view layer, double x, double y) {
  Entity("POINT", layer);
  pairs_->real(10, x);
  pairs_->real(20, y);
}

void DxfFile::writeDxfPolylineStart(std::string_view layer, bool closed) {
  Entity("POLYLINE", layer);
  integer(66, 1);  // vertices follow
  pairs_->real(10, 0.0);
  pairs_->real(20, 0.0);
  // A line type runs on across the vertices (flag 128) rather than starting
  // again at each: a flattened dashed arc has many short stretches.
  integer(70, (closed ? 1 : 0) | (lineType_.empty() ? 0 : 128));
}

void DxfFile::writeDxfVertex(std::string_view layer, double x, double y, double bulge) {
  Entity("VERTEX", layer);
  pairs_->real(10, x);
  pairs_->real(20, y);
  if (bulge != 0.0) pairs_->real(42, bulge);
}

void DxfFile::writeDxfSequenceEnd(std::string_view layer) { Entity("SEQEND", layer); }

void DxfFile::writeDxfText(std::string_view layer, double x, double y, double height, double degrees,
                           std::string_view utf8) {
  Entity("TEXT", layer);
  pairs_->real(10, x);
  pairs_->real(20, y);
  pairs_->real(40, height);
  pairs_->text(1, dxfTextValue(utf8));
  pairs_->real(50, degrees);
}

void DxfFile::WriteDxfEpilogue() {
  pairs_->bareText(0, "ENDSEC");
  pairs_->bareText(0, "EOF");
}

void DxfFile::close() { pairs_->close(); }

std::int64_t DxfFile::Size() const { return pairs_->size(); }

}  // namespace rl
