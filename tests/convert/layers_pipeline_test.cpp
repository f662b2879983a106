// Layers by pen through the whole pipeline: the layers' names in pixels and
// in millimetres, fills and dots on theirs, the runs and --layers none
// unchanged, and what ezdxf and LibreCAD make of the file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QTemporaryDir>
#include <cstdio>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "convert/conversion_pipeline.h"
#include "tests/convert/drawn_scan.h"
#include "tests/convert/pipeline_support.h"
#include "tests/support/drawing_sheet.h"

namespace rl {
namespace {

using testing::Circle;
using testing::commandOutput;
using testing::Primitive;
using testing::readAll;
using testing::Segment;

constexpr int kWidth = 240;
constexpr int kHeight = 160;

// Each entity's kind with its layer, in the order written.
std::vector<std::pair<std::string, std::string>> EntityLayers(const std::string& dxf) {
  const std::vector<std::string> lines = testing::dxfLines(dxf);
  std::vector<std::pair<std::string, std::string>> entities;
  bool inside = false;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    if (lines[i] == "2" && lines[i + 1] == "ENTITIES") inside = true;
    if (!inside) continue;
    if (lines[i] == "0" && lines[i + 1] == "ENDSEC") break;
    if (lines[i] == "0" && lines[i + 1] != "ENDSEC") entities.push_back({lines[i + 1], ""});
    if (lines[i] == "8") entities.back().second = lines[i + 1];
  }
  return entities;
}

// Two bars of a light pen and a circle of a heavy one, a filled square, a dot.
const std::vector<Primitive> kSheet = {
    {Segment{{20, 20}, {220, 20}}, 3},
    {Segment{{20, 140}, {160, 140}}, 3},
    {Circle{{90, 80}, 35}, 9},
    {testing::FilledPolygon{{{170, 60}, {220, 60}, {220, 110}, {170, 110}}}, 0},
    {testing::Dot{{200, 140}}, 4},
};

class LayersPipeline : public ::testing::Test {
 protected:
  std::string Convert(const std::vector<Primitive>& primitives, const ConversionOptions& options,
                      const char* name = "out.dxf") {
    const std::string path = dir_.filePath(name).toStdString();
    testing::QuietProgress progress;
    EXPECT_TRUE(
        convertImage([&] { return testing::drawnScan(kWidth, kHeight, primitives); }, path, options, progress)
            .finished);
    return path;
  }
  static ConversionOptions ByPen() {
    ConversionOptions options;
    options.reading.output = OutputMode::Centerline;
    options.reading.layers = LayerMode::Pen;
    return options;
  }
  QTemporaryDir dir_;
};

std::map<std::string, std::set<std::string>> LayersByKind(const std::string& dxf) {
  std::map<std::string, std::set<std::string>> kinds;
  for (const auto& [kind, layer] : EntityLayers(dxf)) kinds[kind].insert(layer);
  return kinds;
}

TEST_F(LayersPipeline, PensInPixelsFillsAndDotsOnTheirLayers) {
  const std::string dxf = readAll(Convert(kSheet, ByPen()));
  const auto kinds = LayersByKind(dxf);
  EXPECT_EQ(kinds.at("LINE"), (std::set<std::string>{"PEN-3PX"}));
  EXPECT_EQ(kinds.at("CIRCLE"), (std::set<std::string>{"PEN-9PX"}));
  EXPECT_EQ(kinds.at("POLYLINE"), (std::set<std::string>{"FILL"}));
  EXPECT_EQ(kinds.at("POINT"), (std::set<std::string>{"DOTS"}));
}

// At 400 dpi in millimetres: 3 px are 0.19 mm, 9 px 0.57 mm.
TEST_F(LayersPipeline, PensInMillimetres) {
  ConversionOptions options = ByPen();
  options.transform = {TransformKind::Bilinear, millimetreCoefficients(400, 400, kHeight)};
  options.reading.unit = DrawingUnit::Millimetre;
  const auto kinds = LayersByKind(readAll(Convert(kSheet, options)));
  ASSERT_EQ(kinds.at("LINE").size(), 1u);
  ASSERT_EQ(kinds.at("CIRCLE").size(), 1u);
  const std::string light = *kinds.at("LINE").begin();
  const std::string heavy = *kinds.at("CIRCLE").begin();
  ASSERT_EQ(light.rfind("PEN-0.", 0), 0u) << light;
  ASSERT_EQ(heavy.rfind("PEN-0.", 0), 0u) << heavy;
  // The trace's width estimate may be a pixel off the drawn one.
  EXPECT_NEAR(std::stod(light.substr(4)), 3 * 25.4 / 400, 25.4 / 400);
  EXPECT_NEAR(std::stod(heavy.substr(4)), 9 * 25.4 / 400, 25.4 / 400);
}

// --layers none is the trace's file as it was; the runs ignore the layers.
TEST_F(LayersPipeline, NoneAndTheRunsKeepTheirBytes) {
  ConversionOptions none = ByPen();
  none.reading.layers = LayerMode::None;
  const std::string plain = readAll(Convert(kSheet, none, "none.dxf"));
  EXPECT_EQ(plain.find("LAYER"), std::string::npos);
  for (const auto& [kind, layer] : EntityLayers(plain)) EXPECT_EQ(layer, "0") << kind;
  // Same entities, in the same order and place, only their layers differ.
  const std::string byPen = readAll(Convert(kSheet, ByPen(), "pen.dxf"));
  const auto a = EntityLayers(plain);
  const auto b = EntityLayers(byPen);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].first, b[i].first) << i;

  ConversionOptions runs = ByPen();
  runs.reading.output = OutputMode::Runs;
  ConversionOptions runsNone = runs;
  runsNone.reading.layers = LayerMode::None;
  EXPECT_EQ(readAll(Convert(kSheet, runs, "runs-pen.dxf")), readAll(Convert(kSheet, runsNone, "runs.dxf")));
}

// ezdxf reads every entity onto a layer the table names, with no error in
// its audit, and the table lists no layer that is not used; LibreCAD prints it.
TEST_F(LayersPipeline, CadProgramsReadTheLayers) {
  const std::string path = Convert(kSheet, ByPen());
  const std::string check =
      "/usr/bin/python3 -c \"import ezdxf,sys\n"
      "d=ezdxf.readfile(sys.argv[1])\n"
      "table={l.dxf.name for l in d.layers}-{'0','Defpoints'}\n"
      "used={e.dxf.layer for e in d.modelspace()}\n"
      "print(len(d.audit().errors), sorted(used-table), sorted(table-used), len(used))\" '" +
      path + "' 2>&1";
  EXPECT_EQ(commandOutput(check), "0 [] [] 4\n");
  EXPECT_EQ(testing::libreCadPrintout(path, dir_.path().toStdString()), "%PDF-");
}

// Dashes along y from x: each {start, length}, a stroke of width 3.
std::vector<Primitive> DashedLine(double y, const std::vector<std::pair<double, double>>& dashes) {
  std::vector<Primitive> primitives;
  for (const auto& [from, length] : dashes) primitives.push_back({Segment{{from, y}, {from + length, y}}, 3});
  return primitives;
}

// A regular dashed line is one LINE drawn DASHED, its pattern measured in
// the drawing's unit (millimetres at 400 dpi); an irregular one stays dashes.
// ezdxf's audit finds no error and LibreCAD prints the file.
TEST_F(LayersPipeline, RegularDashesAreOneDashedLine) {
  std::vector<Primitive> sheet =
      DashedLine(40, {{20, 20}, {50, 20}, {80, 20}, {110, 20}, {140, 20}, {170, 20}});
  for (const Primitive& p : DashedLine(110, {{20, 20}, {48, 10}, {68, 30}, {116, 14}})) sheet.push_back(p);
  ConversionOptions options = ByPen();
  options.transform = {TransformKind::Bilinear, millimetreCoefficients(400, 400, kHeight)};
  options.reading.unit = DrawingUnit::Millimetre;
  const std::string path = Convert(sheet, options);
  const std::string check =
      "/usr/bin/python3 -c \"import ezdxf,sys\n"
      "d=ezdxf.readfile(sys.argv[1])\n"
      "lines=sorted((round(e.dxf.start.y), e.dxf.linetype, round(e.dxf.end.x-e.dxf.start.x, 1)) "
      "for e in d.modelspace().query('LINE'))\n"
      "p=d.linetypes.get('DASHED').pattern_tags.tags\n"
      "print(len(d.audit().errors), lines[-1], len(lines), [round(abs(t.value), 2) for t in p if t.code == "
      "49])\" '" +
      path + "' 2>&1";
  const double mm = 25.4 / 400;
  // The dashed line at y 40 px is the top one; 170 px from end to end.
  char expected[200];
  std::snprintf(expected, sizeof expected, "0 (%ld, 'DASHED', %.1f) 5 [%.2f, %.2f]\n",
                std::lround((kHeight - 1 - 40) * mm), 170 * mm, 20 * mm, 10 * mm);
  EXPECT_EQ(commandOutput(check), expected);
  EXPECT_EQ(testing::libreCadPrintout(path, dir_.path().toStdString()), "%PDF-");
}

// A dash-dot line, a dotted one and a dashed circle, traced: each one
// entity in its line type, each line type in the table with the pattern
// measured, and the header's release and extents (the centre lines' box).
TEST_F(LayersPipeline, LineTypesOnLinesAndCircles) {
  std::vector<Primitive> sheet;
  for (double x = 10; x + 30 <= 230; x += 46) {
    sheet.push_back({Segment{{x, 15}, {x + 30, 15}}, 3});
    if (x + 38 < 220) sheet.push_back({testing::Dot{{x + 38, 15}}, 3});
  }
  for (double x = 10; x <= 110; x += 10) sheet.push_back({testing::Dot{{x, 40}}, 3});
  for (int i = 0; i < 16; ++i)
    sheet.push_back({testing::Arc{{170, 100}, 50, i * std::numbers::pi / 8, 0.2}, 3});
  const std::string path = Convert(sheet, ByPen());
  const std::string check =
      "/usr/bin/python3 -c \"import ezdxf,sys\n"
      "d=ezdxf.readfile(sys.argv[1])\n"
      "es=sorted((e.dxftype(), e.dxf.linetype) for e in d.modelspace())\n"
      "lt=sorted((l.dxf.name, [round(t.value) for t in l.pattern_tags.tags if t.code == 49]) "
      "for l in d.linetypes if l.dxf.name.upper() not in ('CONTINUOUS', 'BYBLOCK', 'BYLAYER'))\n"
      "lo,hi=d.header['\\$EXTMIN'],d.header['\\$EXTMAX']\n"
      "box=[round(v) for v in (lo[0],lo[1],hi[0],hi[1])]\n"
      "true=(10,9,224,144)\n"
      "print(len(d.audit().errors), d.header['\\$ACADVER'], es, lt, "
      "'within a stroke' if all(abs(a-b)<=3 for a,b in zip(box,true)) else box)\" '" +
      path + "' 2>&1";
  // y up: row r is at 159 - r; the true box of the centre lines is
  // [10, 224] x [9, 144] (the circle's bottom, the dash-dot line).
  EXPECT_EQ(commandOutput(check),
            "0 AC1009 [('CIRCLE', 'DASHED'), ('LINE', 'CENTER'), ('LINE', 'DOT')] "
            "[('CENTER', [30, -8, 0, -8]), ('DASHED', [10, -10]), ('DOT', [0, -10])] within a stroke\n");
}

}  // namespace
}  // namespace rl
