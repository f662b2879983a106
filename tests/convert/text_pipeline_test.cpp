// Text read as TEXT through the whole conversion: the DXF file read back by
// ezdxf, the line under a figure still one LINE, a correction applied to
// each string, and nothing changed when text is not read.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "convert/conversion_pipeline.h"
#include "tests/ink/memory_rows.h"
#include "tests/text/text_sheet.h"
#include "text/text_reader.h"

namespace rl {
namespace {

using testing::SheetDrawing;

class Progress final : public ConversionProgress {
 public:
  bool checkpoint(std::int32_t) override { return true; }
};

std::unique_ptr<RowSource> scanOf(const QImage& image) {
  const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
  std::vector<std::uint8_t> values;
  for (int y = 0; y < gray.height(); ++y)
    values.insert(values.end(), gray.constScanLine(y), gray.constScanLine(y) + gray.width());
  return grayRows(gray.width(), gray.height(), std::move(values));
}

std::string readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// What ezdxf reads: one line an entity, "TEXT|text|x|y|height|rotation" or
// the kind alone, then "LINE|x1|y1|x2|y2" for lines.
std::vector<std::string> ezdxfEntities(const QString& path) {
  const std::string script =
      "/usr/bin/python3 -c \"import ezdxf,sys\n"
      "d=ezdxf.readfile(sys.argv[1])\n"
      "for e in d.modelspace():\n"
      "  t=e.dxftype()\n"
      "  if t=='TEXT': print('|'.join([t,e.dxf.text]+['%.3f'%v for v in "
      "(e.dxf.insert.x,e.dxf.insert.y,e.dxf.height,e.dxf.rotation)]))\n"
      "  elif t=='LINE': print('|'.join([t]+['%.1f'%v for v in "
      "(e.dxf.start.x,e.dxf.start.y,e.dxf.end.x,e.dxf.end.y)]))\n"
      "  else: print(t)\n"
      "\" '" +
      path.toStdString() + "' 2>&1";
  FILE* pipe = ::popen(script.c_str(), "r");
  std::vector<std::string> lines;
  if (!pipe) return lines;
  char buffer[1024];
  while (std::fgets(buffer, sizeof buffer, pipe)) {
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines.push_back(line);
  }
  ::pclose(pipe);
  return lines;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (std::size_t bar; (bar = line.find('|', at)) != std::string::npos; at = bar + 1)
    out.push_back(line.substr(at, bar - at));
  out.push_back(line.substr(at));
  return out;
}

class TextPipeline : public ::testing::Test {
 protected:
  ConversionResult convert(const QImage& image, const ConversionOptions& options, const QString& name) {
    Progress progress;
    return convertImage([&] { return scanOf(image); }, dir_.filePath(name).toStdString(), options, progress);
  }
  static ConversionOptions reading() {
    ConversionOptions o;
    o.reading.output = OutputMode::Centerline;
    o.reading.readText = true;
    return o;
  }
  QTemporaryDir dir_;
};

// A title and a figure on its dimension line, in pixels: each string one
// TEXT read back exactly (Shift-JIS through $DWGCODEPAGE), the dimension
// line one LINE, and no stroke of the glyphs traced.
TEST_F(TextPipeline, StringsBecomeTextAndTheLineStaysOneLine) {
  SheetDrawing d{900, 400, {}, {{150, 258, 750, 258}}};
  d.texts = {{"縮尺 1:100", "IPAGothic", 40, 0, {100, 120}}, {"3600", "DejaVu Sans", 40, 0, {380, 250}}};
  const QImage image = testing::renderTextSheet(d);
  const ConversionResult result = convert(image, reading(), "text.dxf");
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.texts, 2);
  const std::vector<std::string> entities = ezdxfEntities(dir_.filePath("text.dxf"));
  std::vector<std::vector<std::string>> texts, lines;
  for (const std::string& e : entities) {
    if (e.rfind("TEXT|", 0) == 0) texts.push_back(fields(e));
    if (e.rfind("LINE|", 0) == 0) lines.push_back(fields(e));
  }
  ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(entities);
  EXPECT_EQ(texts[0][1], "縮尺 1:100");
  EXPECT_EQ(texts[1][1], "3600");
  // Rows flipped: the baseline of the figure at row 250 is at Y = 399 − 250.
  EXPECT_NEAR(std::stod(texts[1][2]), 380, 4);
  EXPECT_NEAR(std::stod(texts[1][3]), 149, 4);
  EXPECT_NEAR(std::stod(texts[1][4]), 40, 4);
  EXPECT_NEAR(std::stod(texts[1][5]), 0, 1e-9);
  // What is left: the dimension line, whole, as the sheet without its text traces it.
  ASSERT_EQ(entities.size(), 3u) << ::testing::PrintToString(entities);
  ASSERT_EQ(lines.size(), 1u);
  SheetDrawing bare = d;
  bare.texts.clear();
  ConversionOptions trace;
  trace.reading.output = OutputMode::Centerline;
  convert(testing::renderTextSheet(bare), trace, "bare.dxf");
  EXPECT_EQ(ezdxfEntities(dir_.filePath("bare.dxf")), std::vector<std::string>{entities.back()});
}

// Under a correction into millimetres the string keeps its angle and its
// height turns into millimetres; turned 90° on the sheet it runs downwards.
TEST_F(TextPipeline, CorrectionMapsPlaceHeightAndAngle) {
  SheetDrawing d{500, 700, {{"3600", "DejaVu Sans", 40, 90, {250, 200}}}, {}};
  ConversionOptions o = reading();
  o.transform = {TransformKind::Bilinear, millimetreCoefficients(300, 300, 700)};
  convert(testing::renderTextSheet(d), o, "mm.dxf");
  const std::vector<std::string> entities = ezdxfEntities(dir_.filePath("mm.dxf"));
  ASSERT_EQ(entities.size(), 1u) << ::testing::PrintToString(entities);
  const std::vector<std::string> t = fields(entities[0]);
  ASSERT_EQ(t[0], "TEXT");
  EXPECT_EQ(t[1], "3600");
  EXPECT_NEAR(std::stod(t[4]), 40 * 25.4 / 300, 0.3);
  EXPECT_NEAR(std::stod(t[5]), 270, 1e-6);
}

// Not reading text, or reading it in the runs mode, writes the same bytes
// as before text could be read.
TEST_F(TextPipeline, WithoutReadingTheBytesAreUnchanged) {
  SheetDrawing d{600, 300, {{"REV 3", "DejaVu Sans", 40, 0, {100, 150}}}, {{50, 250, 550, 250}}};
  const QImage image = testing::renderTextSheet(d);
  ConversionOptions plain;
  plain.reading.output = OutputMode::Centerline;
  ConversionOptions none = plain;
  none.text.languages = "zzz";  // not even looked at
  convert(image, plain, "plain.dxf");
  convert(image, none, "none.dxf");
  EXPECT_EQ(readAll(dir_.filePath("plain.dxf")), readAll(dir_.filePath("none.dxf")));
  ConversionOptions runs, runsRead;
  runsRead.reading.readText = true;
  convert(image, runs, "runs.dxf");
  convert(image, runsRead, "runs-read.dxf");
  EXPECT_EQ(readAll(dir_.filePath("runs.dxf")), readAll(dir_.filePath("runs-read.dxf")));
  EXPECT_NE(readAll(dir_.filePath("plain.dxf")).find("LINE"), std::string::npos);
}

// LibreCAD opens and prints a drawing with Japanese TEXT, and ezdxf's audit
// finds no error in it.
TEST_F(TextPipeline, CadProgramsOpenTheText) {
  SheetDrawing d{600, 300, {{"縮尺 1:100", "IPAGothic", 40, 0, {100, 150}}}, {{50, 250, 550, 250}}};
  ASSERT_EQ(convert(testing::renderTextSheet(d), reading(), "cad.dxf").texts, 1);
  const QString path = dir_.filePath("cad.dxf");
  const std::string audit =
      "/usr/bin/python3 -c \"import ezdxf,sys; print(len(ezdxf.readfile(sys.argv[1]).audit().errors))\" '" +
      path.toStdString() + "' 2>&1";
  FILE* pipe = ::popen(audit.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char out[256] = {};
  const std::size_t n = std::fread(out, 1, sizeof out - 1, pipe);
  ::pclose(pipe);
  EXPECT_EQ(std::string(out, n), "0\n");
  const QString pdfDir = dir_.filePath("pdf");
  const std::string print = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR='" + dir_.path().toStdString() +
                            "' timeout 120 librecad dxf2pdf -a -t '" + pdfDir.toStdString() + "' '" +
                            path.toStdString() + "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(print.c_str()), 0);
  EXPECT_EQ(readAll(pdfDir + "/cad.pdf").substr(0, 5), "%PDF-");
}

// Missing language data fails before the file is begun.
TEST_F(TextPipeline, MissingLanguageDataLeavesNoFile) {
  ConversionOptions o = reading();
  o.text.languages = "jpn+zzz";
  SheetDrawing d{200, 100, {}, {}};
  EXPECT_THROW(convert(testing::renderTextSheet(d), o, "missing.dxf"), text::TextDataError);
  EXPECT_FALSE(QFile::exists(dir_.filePath("missing.dxf")));
}

}  // namespace
}  // namespace rl
