#include "dxf/dxf_writer.h"

#include "dxf/dxf_pair_writer.h"

#include <cstdio>
#include <iterator>

namespace rl {
namespace {

bool IsBlankOrControl(unsigned char c) { return c <= 0x20 || c == 0x7F; }
bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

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
    {70, "2"},  // announces two entries though the table holds one; readers accept it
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

bool IsClean(std::string_view layer) {
  if (layer.empty()) return true;
  if (IsBlankOrControl(static_cast<unsigned char>(layer.front())) ||
      IsBlankOrControl(static_cast<unsigned char>(layer.back()))) {
    return false;
  }
  for (const char c : layer) {
    if (IsControl(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

std::string CleanLayerName(std::string_view layer) {
  while (!layer.empty() && IsBlankOrControl(static_cast<unsigned char>(layer.front()))) {
    layer.remove_prefix(1);
  }
  while (!layer.empty() && IsBlankOrControl(static_cast<unsigned char>(layer.back()))) {
    layer.remove_suffix(1);
  }
  std::string clean;
  clean.reserve(layer.size());
  for (const char c : layer) {
    if (!IsControl(static_cast<unsigned char>(c))) clean += c;
  }
  return clean;
}

DxfFile::DxfFile(const std::string& path) : pairs_(std::make_unique<DxfPairWriter>(path)) {}

DxfFile::~DxfFile() = default;

void DxfFile::WriteDxfPrologue() { WriteDxfPrologue(0); }

void DxfFile::WriteDxfPrologue(int insUnits) {
  // $LUPREC's value pair is the fourth; the unit follows it in the header.
  constexpr std::size_t kHeaderVariables = 4;
  for (std::size_t i = 0; i < kHeaderVariables; ++i) pairs_->Text(kPrologue[i].code, kPrologue[i].value);
  if (insUnits != 0) {
    pairs_->Text(9, "$INSUNITS");
    Integer(70, insUnits);
  }
  for (std::size_t i = kHeaderVariables; i < std::size(kPrologue); ++i)
    pairs_->Text(kPrologue[i].code, kPrologue[i].value);
}

void DxfFile::Entity(std::string_view kind, std::string_view layer) {
  pairs_->Text(0, kind);
  if (IsClean(layer)) {
    pairs_->Text(8, layer);  // the usual case, without a copy
  } else {
    pairs_->Text(8, CleanLayerName(layer));
  }
}

void DxfFile::Integer(int code, int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%6d", value);  // digits only: no locale involved
  pairs_->Text(code, text);
}

void DxfFile::WriteDxfLine(std::string_view layer, double x1, double y1, double x2, double y2) {
  Entity("LINE", layer);
  pairs_->Real(10, x1);
  pairs_->Real(20, y1);
  pairs_->Real(11, x2);
  pairs_->Real(21, y2);
}

void DxfFile::WriteDxfArc(std::string_view layer, double cx, double cy, double radius, double startDegrees,
                          double endDegrees) {
  Entity("ARC", layer);
  pairs_->Real(10, cx);
  pairs_->Real(20, cy);
  pairs_->Real(40, radius);
  pairs_->Real(50, startDegrees);
  pairs_->Real(51, endDegrees);
}

void DxfFile::WriteDxfCircle(std::string_view layer, double cx, double cy, double radius) {
  Entity("CIRCLE", layer);
  pairs_->Real(10, cx);
  pairs_->Real(20, cy);
  pairs_->Real(40, radius);
}

void DxfFile::WriteDxfPoint(std::string_view layer, double x, double y) {
  Entity("POINT", layer);
  pairs_->Real(10, x);
  pairs_->Real(20, y);
}

void DxfFile::WriteDxfPolylineStart(std::string_view layer, bool closed) {
  Entity("POLYLINE", layer);
  Integer(66, 1);  // vertices follow
  pairs_->Real(10, 0.0);
  pairs_->Real(20, 0.0);
  Integer(70, closed ? 1 : 0);
}

void DxfFile::WriteDxfVertex(std::string_view layer, double x, double y, double bulge) {
  Entity("VERTEX", layer);
  pairs_->Real(10, x);
  pairs_->Real(20, y);
  if (bulge != 0.0) pairs_->Real(42, bulge);
}

void DxfFile::WriteDxfSequenceEnd(std::string_view layer) { Entity("SEQEND", layer); }

void DxfFile::WriteDxfEpilogue() {
  pairs_->BareText(0, "ENDSEC");
  pairs_->BareText(0, "EOF");
}

void DxfFile::Close() { pairs_->Close(); }

std::int64_t DxfFile::Size() const { return pairs_->size(); }

}  // namespace rl
