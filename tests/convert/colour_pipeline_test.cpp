// Layers by colour through the whole pipeline: each stroke on its ink's
// layer under every white rule (each holds rows back differently, so the
// colours must wait for their own row of ink), the inks with the pens, gray
// and bilevel sheets, and what ezdxf makes of the file.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "convert/conversion_pipeline.h"
#include "tests/convert/drawn_scan.h"
#include "tests/convert/pipeline_support.h"
#include "tests/ink/memory_rows.h"
#include "tests/support/drawing_sheet.h"

namespace rl {
namespace {

using testing::Circle;
using testing::commandOutput;
using testing::Primitive;
using testing::Segment;

constexpr int kWidth = 240;
constexpr int kHeight = 160;
constexpr Rgb kBlack{20, 20, 20};
constexpr Rgb kRed{200, 30, 30};
constexpr Rgb kBlue{30, 60, 200};

struct Inked {
  Primitive primitive;
  Rgb colour;
};

// A black bar, a red bar across it (over it) and a heavier blue circle
// crossing both.
const std::vector<Inked> kSheet = {
    {{Segment{{20, 80}, {220, 80}}, 3}, kBlack},
    {{Segment{{120, 15}, {120, 145}}, 3}, kRed},
    {{Circle{{90, 80}, 40}, 7}, kBlue},
};

// Paper (pale yellow unless white) with the primitives painted in order.
std::unique_ptr<RowSource> ColourScan(const std::vector<Inked>& sheet, Rgb paper) {
  std::vector<Rgb> pixels(static_cast<std::size_t>(kWidth) * kHeight, paper);
  for (const Inked& inked : sheet) {
    const testing::BitSheet ink = testing::renderSheet(kWidth, kHeight, {inked.primitive});
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        if (ink.get(x, y)) pixels[static_cast<std::size_t>(y) * kWidth + x] = inked.colour;
  }
  return rgbRows(kWidth, kHeight, pixels);
}

// ezdxf's audit errors, then the layers of the LINEs across and down (with
// their lengths) and of the rest (the circle's pieces, however the trace
// cut it at the crossings), then the table's layers with their colours.
std::string ReadBack(const std::string& path) {
  return commandOutput(
      "/usr/bin/python3 -c \"import ezdxf,sys\n"
      "d=ezdxf.readfile(sys.argv[1])\n"
      "kinds={}\n"
      "def kind(e):\n"
      "  if e.dxftype()!='LINE': return 'curve'\n"
      "  s,t=e.dxf.start,e.dxf.end\n"
      "  return 'across' if abs(t.y-s.y)<abs(t.x-s.x) else 'down %d' % round(abs(t.y-s.y))\n"
      "for e in d.modelspace(): kinds.setdefault(kind(e), set()).add(e.dxf.layer)\n"
      "print(len(d.audit().errors))\n"
      "print(sorted((k, sorted(v)) for k, v in kinds.items()))\n"
      "print(sorted((l.dxf.name, l.dxf.color) for l in d.layers if l.dxf.name not in ('0', 'Defpoints')))\" "
      "'" +
      path + "' 2>&1");
}

class ColourPipeline : public ::testing::Test {
 protected:
  std::string Convert(const std::function<std::unique_ptr<RowSource>()>& open,
                      const ConversionOptions& options) {
    const std::string path = dir_.filePath("out.dxf").toStdString();
    testing::QuietProgress progress;
    EXPECT_TRUE(convertImage(open, path, options, progress).finished);
    return path;
  }
  static ConversionOptions Options(LayerMode mode, WhiteRule white = {}) {
    ConversionOptions options;
    options.reading.output = OutputMode::Centerline;
    options.reading.white = white;
    options.reading.layers = mode;
    return options;
  }
  QTemporaryDir dir_;
};

struct RuleCase {
  const char* name;
  WhiteRule white;
  int speckSize;
  Rgb paper;
};

class ColourPipelineRules : public ColourPipeline, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(ColourPipelineRules, EachStrokeOnItsInksLayer) {
  ConversionOptions options = Options(LayerMode::Colour, GetParam().white);
  options.reading.speckSize = GetParam().speckSize;
  const std::string path = Convert([&] { return ColourScan(kSheet, GetParam().paper); }, options);
  // The red bar is one LINE on RED across the black one, broken where the
  // heavier circle crosses it (no dashed line: its pieces are unlike); each
  // ink in its nearest ACI colour.
  EXPECT_EQ(ReadBack(path),
            "0\n"
            "[('across', ['BLACK']), ('curve', ['BLUE']), ('down 35', ['RED']), ('down 41', ['RED'])]\n"
            "[('BLACK', 7), ('BLUE', 162), ('RED', 12)]\n");
}

INSTANTIATE_TEST_SUITE_P(
    WhiteRules, ColourPipelineRules,
    ::testing::Values(RuleCase{"Exact", {WhiteRuleKind::Exact}, 0, {255, 255, 255}},
                      RuleCase{"AutomaticSpecksFromTheSheet",
                               {WhiteRuleKind::Automatic},
                               kSpeckSizeFromSheet,
                               {245, 235, 200}},
                      RuleCase{"AdaptiveSpecks", {WhiteRuleKind::Adaptive, 128, 15}, 20, {245, 235, 200}},
                      RuleCase{"Local", {WhiteRuleKind::Local}, 0, {245, 235, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ColourPipeline, PensOfEachInk) {
  const std::string path = Convert(
      [&] {
        return ColourScan(kSheet, {255, 255, 255});
      },
      Options(LayerMode::PenAndColour));
  EXPECT_EQ(ReadBack(path),
            "0\n"
            "[('across', ['BLACK-PEN-3PX']), ('curve', ['BLUE-PEN-7PX']), ('down 35', ['RED-PEN-3PX']), "
            "('down 41', ['RED-PEN-3PX'])]\n"
            "[('BLACK-PEN-3PX', 7), ('BLUE-PEN-7PX', 162), ('RED-PEN-3PX', 12)]\n");
}

// A corner drawn in two inks is split where its ink changes; each piece and
// the red dashed line below it keep their own line type through the split.
TEST_F(ColourPipeline, LineTypesFollowTheirEntitiesThroughTheSplit) {
  std::vector<Inked> sheet = {{{Segment{{20, 30}, {120, 30}}, 3}, kBlue},
                              {{Segment{{120, 30}, {120, 100}}, 3}, kBlack}};
  for (double from = 20; from < 200; from += 30)
    sheet.push_back({{Segment{{from, 130}, {from + 20, 130}}, 3}, kRed});
  const std::string path = Convert(
      [&] {
        return ColourScan(sheet, {255, 255, 255});
      },
      Options(LayerMode::Colour));
  EXPECT_EQ(
      commandOutput("/usr/bin/python3 -c \"import ezdxf,sys\n"
                    "d=ezdxf.readfile(sys.argv[1])\n"
                    "print(len(d.audit().errors), sorted((e.dxftype(), e.dxf.layer, e.dxf.linetype) "
                    "for e in d.modelspace()))\" '" +
                    path + "' 2>&1"),
      "0 [('LINE', 'RED', 'DASHED'), ('POLYLINE', 'BLACK', 'BYLAYER'), ('POLYLINE', 'BLUE', 'BYLAYER')]\n");
}

// A sheet without colours is one ink: a gray scan's black, a bilevel
// file's ink in its palette's colour.
TEST_F(ColourPipeline, GrayAndBilevelSheetsOneLayer) {
  std::vector<Primitive> primitives;
  for (const Inked& inked : kSheet) primitives.push_back(inked.primitive);
  const std::string gray =
      Convert([&] { return testing::drawnScan(kWidth, kHeight, primitives); }, Options(LayerMode::Colour));
  EXPECT_EQ(ReadBack(gray),
            "0\n[('across', ['BLACK']), ('curve', ['BLACK']), ('down 35', ['BLACK']), ('down 41', "
            "['BLACK'])]\n[('BLACK', 7)]\n");

  const testing::BitSheet ink = testing::renderSheet(kWidth, kHeight, primitives);
  std::vector<std::uint8_t> bits(static_cast<std::size_t>(kWidth) * kHeight);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) bits[static_cast<std::size_t>(y) * kWidth + x] = ink.get(x, y);
  const std::string bilevel = Convert(
      [&] {
        return bilevelRows(kWidth, kHeight, bits, {255, 255, 255}, {0, 0, 255});
      },
      Options(LayerMode::Colour));
  EXPECT_EQ(ReadBack(bilevel),
            "0\n[('across', ['BLUE']), ('curve', ['BLUE']), ('down 35', ['BLUE']), ('down 41', "
            "['BLUE'])]\n[('BLUE', 5)]\n");
}

}  // namespace
}  // namespace rl
