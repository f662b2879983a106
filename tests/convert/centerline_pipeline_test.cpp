// The centre-line output through the whole pipeline: what reaches the DXF
// file in pixels and in world units, its checkpoints and stops, and what a
// real CAD program makes of it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <string>
#include <vector>

#include "convert/conversion_pipeline.h"
#include "tests/convert/drawn_scan.h"
#include "tests/convert/pipeline_support.h"
#include "tests/support/drawing_sheet.h"

namespace rl {
namespace {

using testing::Arc;
using testing::Circle;
using testing::Primitive;
using testing::Segment;

class StageProgress : public ConversionProgress {
 public:
  bool checkpoint(std::int32_t row) override {
    rows.push_back(row);
    return !stopReading;
  }
  bool stageCheckpoint(TraceStage stage, std::int64_t, std::int64_t) override {
    stages.push_back(stage);
    return stage != stopAt;
  }
  std::vector<std::int32_t> rows;
  std::vector<TraceStage> stages;
  bool stopReading = false;
  std::optional<TraceStage> stopAt;
};

// The file's entity section as "KIND code=value ..." lines, one an entity.
std::vector<std::string> Entities(const std::string& dxf) {
  const std::vector<std::string> lines = testing::dxfLines(dxf);
  std::vector<std::string> entities;
  bool inside = false;
  for (std::size_t i = 0; i + 1 < lines.size(); i += 2) {
    if (lines[i] == "2" && lines[i + 1] == "ENTITIES") {
      inside = true;
    } else if (inside && lines[i] == "0") {
      if (lines[i + 1] == "ENDSEC") break;
      entities.push_back(lines[i + 1]);
    } else if (inside && lines[i] != "8") {
      entities.back() += " " + lines[i] + "=" + lines[i + 1];
    }
  }
  return entities;
}

std::string ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

double Field(const std::string& entity, const std::string& code) {
  const std::size_t at = entity.find(" " + code + "=");
  return at == std::string::npos ? NAN : std::atof(entity.c_str() + at + code.size() + 2);
}

class CenterlinePipeline : public ::testing::Test {
 protected:
  ConversionResult Convert(const std::vector<Primitive>& primitives, const ConversionOptions& options) {
    return convertImage([&] { return testing::drawnScan(kWidth, kHeight, primitives); }, path_.toStdString(),
                        options, progress_);
  }
  static ConversionOptions Centerline() {
    ConversionOptions options;
    options.reading.output = OutputMode::Centerline;
    return options;
  }

  static constexpr int kWidth = 200;
  static constexpr int kHeight = 120;
  QTemporaryDir dir_;
  QString path_ = dir_.filePath("out.dxf");
  StageProgress progress_;
};

// In pixels the rows are flipped as for the runs; a bar is one LINE between
// its true ends and a circle one CIRCLE.
TEST_F(CenterlinePipeline, StrokesBecomeOneEntityEachInPixels) {
  const ConversionResult result =
      Convert({{Segment{{20, 30}, {180, 30}}, 3}, {Circle{{100, 80}, 25}, 3}}, Centerline());
  ASSERT_TRUE(result.finished);
  const std::vector<std::string> entities = Entities(ReadAll(path_));
  ASSERT_EQ(entities.size(), 2u) << ::testing::PrintToString(entities);
  EXPECT_EQ(result.entities, 2);
  const std::string& line = entities[0].rfind("LINE", 0) == 0 ? entities[0] : entities[1];
  const std::string& circle = entities[0].rfind("CIRCLE", 0) == 0 ? entities[0] : entities[1];
  ASSERT_EQ(line.substr(0, 4), "LINE");
  ASSERT_EQ(circle.substr(0, 6), "CIRCLE");
  EXPECT_NEAR(std::min(Field(line, "10"), Field(line, "11")), 20, 1.0);
  EXPECT_NEAR(std::max(Field(line, "10"), Field(line, "11")), 180, 1.0);
  EXPECT_NEAR(Field(line, "20"), kHeight - 1 - 30, 0.5);
  EXPECT_NEAR(Field(line, "21"), kHeight - 1 - 30, 0.5);
  EXPECT_NEAR(Field(circle, "10"), 100, 0.5 + 0.75);
  EXPECT_NEAR(Field(circle, "20"), kHeight - 1 - 80, 0.5 + 0.75);
  EXPECT_NEAR(Field(circle, "40"), 25, 0.5 + 0.75);
}

// Millimetres at 400 dpi (a mirrored similarity) keep the arc an ARC, run
// counter-clockwise in the world as DXF reads it.
TEST_F(CenterlinePipeline, SimilarityKeepsTheArcCounterClockwise) {
  ConversionOptions options = Centerline();
  options.transform = {TransformKind::Bilinear, millimetreCoefficients(400, 400, kHeight)};
  // On the sheet: from (140, 60) through (100, 100) to (60, 60), the lower half.
  Convert({{Arc{{100, 60}, 40, 0, std::numbers::pi}, 3}}, options);
  const std::vector<std::string> entities = Entities(ReadAll(path_));
  ASSERT_EQ(entities.size(), 1u) << ::testing::PrintToString(entities);
  ASSERT_EQ(entities[0].substr(0, 3), "ARC");
  const double mm = 25.4 / 400;
  EXPECT_NEAR(Field(entities[0], "10"), 100 * mm, 1.5 * mm);
  EXPECT_NEAR(Field(entities[0], "20"), (kHeight - 1 - 60) * mm, 1.5 * mm);
  EXPECT_NEAR(Field(entities[0], "40"), 40 * mm, 1.5 * mm);
  // With Y up the lower half runs counter-clockwise from 180° to 360°.
  EXPECT_NEAR(Field(entities[0], "50"), 180, 4);
  EXPECT_NEAR(std::fmod(Field(entities[0], "51") + 1, 360) - 1, 0, 4);
}

// A world value a hair below zero is written "-0.00000" by the runs, as
// printf does, but never by the trace.
TEST_F(CenterlinePipeline, NoCoordinateIsWrittenAsNegativeZero) {
  ConversionOptions options = Centerline();
  // Every X is -1e-7.
  options.transform = {TransformKind::Bilinear, {0, 0, 0, -1e-7, 0, -1, 0, kHeight - 1}};
  Convert({{Segment{{20, 30}, {180, 30}}, 3}}, options);
  const std::string centreLines = ReadAll(path_);
  EXPECT_EQ(centreLines.find("-0.00000"), std::string::npos) << centreLines;
  const std::vector<std::string> entities = Entities(centreLines);
  ASSERT_EQ(entities.size(), 1u) << ::testing::PrintToString(entities);
  EXPECT_NE(entities[0].find("=0.00000"), std::string::npos) << entities[0];
  options.reading.output = OutputMode::Runs;
  Convert({{Segment{{20, 30}, {180, 30}}, 3}}, options);
  EXPECT_NE(ReadAll(path_).find("-0.00000"), std::string::npos);
}

// Every stage can be stopped; a stopped trace still ends its file.
TEST_F(CenterlinePipeline, StopsInEveryStageWithAWholeFile) {
  const std::vector<Primitive> drawing{{Segment{{20, 30}, {180, 30}}, 3}};
  for (const std::optional<TraceStage> stop :
       {std::optional<TraceStage>{}, std::optional{TraceStage::Tracing},
        std::optional{TraceStage::Writing}}) {
    progress_ = StageProgress{};
    progress_.stopAt = stop;
    const ConversionResult result = Convert(drawing, Centerline());
    EXPECT_EQ(result.finished, !stop.has_value());
    EXPECT_EQ(progress_.rows, (std::vector<std::int32_t>{0, 50, 100}));
    const std::string dxf = ReadAll(path_);
    EXPECT_TRUE(dxf.ends_with("0\r\nENDSEC\r\n0\r\nEOF\r\n")) << "stop " << stop.has_value();
    if (stop) {
      EXPECT_EQ(progress_.stages.back(), *stop);
    }
  }
  progress_ = StageProgress{};
  progress_.stopReading = true;
  EXPECT_FALSE(Convert(drawing, Centerline()).finished);
  EXPECT_TRUE(Entities(ReadAll(path_)).empty());
  EXPECT_TRUE(progress_.stages.empty());
}

// A real CAD program opens and prints a traced drawing, and a reference
// reader's audit finds no error in it.
TEST_F(CenterlinePipeline, CadProgramPrintsTheTracedDrawing) {
  ConversionOptions options = Centerline();
  options.reading.unit = DrawingUnit::Millimetre;
  Convert({{Segment{{20, 30}, {180, 30}}, 3},
           {Circle{{100, 80}, 25}, 3},
           {Arc{{160, 80}, 20, 0, 2}, 2},
           {testing::Chain{{{10, 110}, {40, 60}, {70, 110}}, false}, 2},
           {testing::Dot{{190, 110}}, 4}},
          options);
  const std::string path = path_.toStdString();
  const std::string audit =
      "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
      "print(len(d.audit().errors))\" '" +
      path + "' 2>&1";
  FILE* pipe = ::popen(audit.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char out[256] = {};
  const std::size_t n = std::fread(out, 1, sizeof out - 1, pipe);
  ::pclose(pipe);
  EXPECT_EQ(std::string(out, n), "0\n");

  const std::string pdfDir = dir_.filePath("pdf").toStdString();
  const std::string print = "QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR='" + dir_.path().toStdString() +
                            "' timeout 120 librecad dxf2pdf -a -t '" + pdfDir + "' '" + path +
                            "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(print.c_str()), 0);
  struct stat st {};
  ASSERT_EQ(::stat((pdfDir + "/out.pdf").c_str(), &st), 0);
  EXPECT_GT(st.st_size, 500);
  const std::string pdf = ReadAll(QString::fromStdString(pdfDir + "/out.pdf"));
  EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
}

}  // namespace
}  // namespace rl
