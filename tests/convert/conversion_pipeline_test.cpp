// The conversion pipeline on in-memory images: the lines it writes, its
// checkpoints and stop, the automatic rule's two passes, speck removal, the
// drawing unit, and what an unreadable image leaves behind.
#include "convert/conversion_pipeline.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

#include "convert/sheet_correction.h"
#include "dxf/dxf_drawing.h"
#include "geometry/world_mapping.h"
#include "imaging/read_ahead.h"
#include "ink/ink_threshold.h"
#include "tests/ink/memory_rows.h"

namespace rl {
namespace {

class RecordingProgress : public ConversionProgress {
 public:
  void thresholdChosen(int n) override { events.push_back("threshold " + std::to_string(n)); }
  bool checkpoint(std::int32_t row) override {
    events.push_back(std::to_string(row));
    return row < stopAt;
  }
  std::vector<std::string> events;
  std::int32_t stopAt = INT32_MAX;
};

std::string ReadAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// The coordinate lines of every LINE entity, trimmed: x1 y1 x2 y2.
std::vector<std::string> Lines(const std::string& dxf) {
  std::vector<std::string> lines, out;
  std::size_t at = 0;
  while (at < dxf.size()) {
    const std::size_t end = dxf.find("\r\n", at);
    lines.push_back(dxf.substr(at, end - at));
    at = end + 2;
  }
  for (std::size_t i = 0; i + 11 < lines.size(); ++i) {
    if (lines[i] != "  0" || lines[i + 1] != "LINE") continue;
    std::string line;
    for (int k : {5, 7, 9, 11}) {
      const std::string& v = lines[i + k];
      line += (line.empty() ? "" : " ") + v.substr(v.find_first_not_of(' '));
    }
    out.push_back(line);
  }
  return out;
}

class PipelineTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

  // Converts a fresh copy of the rows made by make, counting the opens.
  ConversionResult Convert(const std::function<std::unique_ptr<RowSource>()>& make,
                           const ConversionOptions& options) {
    opens_ = 0;
    return convertImage(
        [&] {
          ++opens_;
          return make();
        },
        path_.toStdString(), options, progress_);
  }

  QTemporaryDir dir_;
  QString path_ = dir_.filePath("out.dxf");
  RecordingProgress progress_;
  int opens_ = 0;
};

TEST_F(PipelineTest, ExactRuleWritesEveryRunFlippedOrCorrected) {
  // Row 0: columns 0-2 and 9 ink; row 1: one near-white pixel at column 4.
  std::vector<Rgb> pixels(20, Rgb{255, 255, 255});
  for (int x : {0, 1, 2, 9}) pixels[x] = Rgb{0, 0, 0};
  pixels[10 + 4] = Rgb{255, 255, 254};
  const auto rows = [&] { return rgbRows(10, 2, pixels); };

  const ConversionResult plain = Convert(rows, {});
  EXPECT_TRUE(plain.finished);
  EXPECT_EQ(plain.entities, 3);
  EXPECT_EQ(Lines(ReadAll(path_)),
            (std::vector<std::string>{"0.00000 1.00000 2.00000 1.00000", "9.00000 1.00000 9.00000 1.00000",
                                      "4.00000 0.00000 4.00000 0.00000"}));
  EXPECT_EQ(plain.bytes, static_cast<std::int64_t>(ReadAll(path_).size()));

  ConversionOptions corrected;
  corrected.correction = true;
  corrected.coefficients = {0.5, 0, 0, 100, 0, -0.5, 0, 2000};
  Convert(rows, corrected);
  EXPECT_EQ(Lines(ReadAll(path_)), (std::vector<std::string>{"100.00000 2000.00000 101.00000 2000.00000",
                                                             "104.50000 2000.00000 104.50000 2000.00000",
                                                             "102.00000 1999.50000 102.00000 1999.50000"}));
}

// The runs as they were written before rows went straight to the file: read
// without a read-ahead, every line through the general map of the row flip.
std::string runsThroughTheGeneralMap(const RandomSheet& sheet, const WhiteRule& rule,
                                     const std::string& path) {
  {
    DxfFile file(path);
    DxfDrawing dxf(file, "0");
    WorldMapping world(Correction::flipRows(sheet.info.height), dxf);
    file.WriteDxfPrologue(0);
    const auto ink = thresholdInk(std::make_unique<MemoryRows>(sheet.info, sheet.bytes), rule);
    std::vector<PixelRun> runs;
    for (std::int32_t y = 0; y < sheet.info.height; ++y) {
      findInkRuns(ink->next(), ink->width(), runs);
      for (const PixelRun& r : runs)
        world.add(LineEntity{{double(r.first), double(y)}, {double(r.last), double(y)}});
    }
    file.WriteDxfEpilogue();
    file.close();
  }
  QFile f(QString::fromStdString(path));
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

TEST_F(PipelineTest, RunsAreByteForByteWhatTheGeneralMapWrote) {
  struct Case {
    std::int32_t width, height;
    RowFormat format;
    WhiteRule white;
  };
  const Case cases[] = {
      {1, 1, RowFormat::Bilevel, {}},
      {65, 51, RowFormat::Bilevel, {}},
      {300, 700, RowFormat::Bilevel, {}},
      {64, 257, RowFormat::Indexed8, {WhiteRuleKind::Fixed, 128}},
      {63, 300, RowFormat::Rgb24, {WhiteRuleKind::Fixed, 190}},
      {130, 1000, RowFormat::Rgb24, {WhiteRuleKind::Fixed, 200}},
  };
  std::mt19937 rng(33);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    RandomSheet sheet = randomLitSheet(c.width, c.height, c.format, 250, 40, rng);
    if (c.format == RowFormat::Bilevel) sheet.info.palette = bilevelPalette({255, 255, 255}, {0, 0, 0});
    ConversionOptions options;
    options.reading.white = c.white;
    const ConversionResult result =
        Convert([&] { return std::make_unique<MemoryRows>(sheet.info, sheet.bytes); }, options);
    const std::string written = ReadAll(path_);
    const std::string before =
        runsThroughTheGeneralMap(sheet, c.white, dir_.filePath("before.dxf").toStdString());
    EXPECT_GE(result.entities, c.width * c.height / 20) << "a sheet of many runs";
    EXPECT_TRUE(written == before)
        << "the files differ from byte "
        << std::mismatch(written.begin(), written.end(), before.begin(), before.end()).first -
               written.begin();
  }
}

TEST_F(PipelineTest, StopAtACheckpointEndsTheFileWithTheRowsBefore) {
  const auto rows = [] { return grayRows(3, 120, std::vector<std::uint8_t>(360, 0)); };
  progress_.stopAt = 100;
  const ConversionResult result = Convert(rows, {});
  EXPECT_FALSE(result.finished);
  EXPECT_EQ(result.entities, 100);
  EXPECT_EQ(progress_.events, (std::vector<std::string>{"0", "50", "100"}));
  const std::string dxf = ReadAll(path_);
  EXPECT_EQ(dxf.substr(dxf.size() - 19), "0\r\nENDSEC\r\n0\r\nEOF\r\n");
}

// The stages that work long before a row is converted ask for a stop every
// kStopCheckRows rows: the automatic rule's first pass and speck removal's
// look-ahead (here 10000 pixels, more than the sheet's rows). A stop asked
// for at the first question ends the run before any row, the file ended.
class StoppingProgress : public RecordingProgress {
 public:
  bool stopRequested() const override { return ++questions > stopAfter; }
  mutable int questions = 0;
  int stopAfter = INT32_MAX;
};

// Counts the rows read through it into a count that outlives it (the
// pipeline lets go of its sources before it returns).
class CountedRows final : public RowSource {
 public:
  CountedRows(std::unique_ptr<RowSource> inner, std::int32_t& count)
      : inner_(std::move(inner)), count_(count) {
    info_ = inner_->info();
  }
  void readRow(std::uint8_t* row) override {
    inner_->readRow(row);
    ++count_;
  }
  void setStopCheck(const StopCheck* check) override { inner_->setStopCheck(check); }

 private:
  std::unique_ptr<RowSource> inner_;
  std::int32_t& count_;
};

TEST_F(PipelineTest, LongStagesNoticeAStopWithinTheirRows) {
  struct Case {
    const char* name;
    WhiteRule white;
    int speckSize;
  };
  const Case cases[] = {
      {"automatic rule's first pass", WhiteRule{WhiteRuleKind::Automatic}, 0},
      {"speck removal reading ahead", WhiteRule{}, 10000},
  };
  constexpr std::int32_t kRows = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConversionOptions options;
    options.reading.white = c.white;
    options.reading.speckSize = c.speckSize;
    std::vector<std::uint8_t> values(4 * kRows, 255);
    values[0] = 0;
    std::int32_t firstRows = -1;  // rows read from the first source opened
    const auto rows = [&]() -> std::unique_ptr<RowSource> {
      if (firstRows >= 0) return grayRows(4, kRows, values);
      firstRows = 0;
      return std::make_unique<CountedRows>(grayRows(4, kRows, values), firstRows);
    };
    StoppingProgress asked;
    convertImage(rows, path_.toStdString(), options, asked);
    EXPECT_GE(asked.questions, kRows / kStopCheckRows) << "asked at least every kStopCheckRows rows";

    StoppingProgress stopping;
    stopping.stopAfter = 1;
    firstRows = -1;
    const ConversionResult result = convertImage(rows, path_.toStdString(), options, stopping);
    EXPECT_FALSE(result.finished);
    EXPECT_EQ(result.entities, 0);
    ASSERT_GE(firstRows, 0);
    EXPECT_LE(firstRows, readAheadRows(4) + 2 * kStopCheckRows) << "rows read after the stop";
    for (const std::string& event : stopping.events) EXPECT_TRUE(event == "0") << "converted row " << event;
    const std::string dxf = ReadAll(path_);
    ASSERT_GE(dxf.size(), 19u);
    EXPECT_EQ(dxf.substr(dxf.size() - 19), "0\r\nENDSEC\r\n0\r\nEOF\r\n");
  }
}

TEST_F(PipelineTest, UnreadableImageLeavesNoFileAndNamesTheRow) {
  const auto rows = [] {
    RasterInfo info;
    info.width = 4;
    info.height = 200;
    info.format = RowFormat::Indexed8;
    info.palette = grayRamp();
    return std::make_unique<MemoryRows>(info, std::vector<std::uint8_t>(800, 0), 120);
  };
  try {
    Convert(rows, {});
    FAIL() << "no error";
  } catch (const ImageError& e) {
    EXPECT_EQ(e.fault(), ImageFault::Truncated);
    EXPECT_STREQ(e.what(), "cannot read: the data ends at row 120");
  }
  EXPECT_FALSE(QFile::exists(path_));
}

// A run across the pole would be drawn as the other piece of its line
// (columns 0-1999 with the pole at 1000: X 300 → −1300.8).
TEST_F(PipelineTest, AProjectiveMapWithItsPoleOnTheSheetIsRefusedBeforeTheFile) {
  const auto rows = [] { return grayRows(2000, 3, std::vector<std::uint8_t>(6000, 0)); };
  ConversionOptions options;
  options.correction = true;
  options.projective = ProjectiveParameters{0.3, 0, 300, 0, 0.3, 0, -0.001, 0};
  try {
    Convert(rows, options);
    ADD_FAILURE() << "converted: " << Lines(ReadAll(path_)).front();
  } catch (const PoleOnSheetError& e) {
    EXPECT_EQ(e.kind(), FaultKind::Usage);
    EXPECT_NE(std::string(e.what()).find("pole"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("2000 x 3 pixels"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(QFile::exists(path_));

  // The same map on a sheet left of its pole.
  const ConversionResult left =
      Convert([] { return grayRows(900, 3, std::vector<std::uint8_t>(2700, 0)); }, options);
  EXPECT_TRUE(left.finished);
  EXPECT_EQ(Lines(ReadAll(path_)).front(), "300.00000 0.00000 5640.59406 0.00000");
}

TEST_F(PipelineTest, AutomaticRuleDecodesOnceAndReportsItsThresholdFirst) {
  // Paper at 235, ink at 60: Otsu's threshold lies between them.
  std::vector<std::uint8_t> values(100 * 60, 235);
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 90; ++x) values[y * 100 + x] = 60;
  const auto rows = [&] { return grayRows(100, 60, values); };
  ConversionOptions options;
  options.reading.white = WhiteRule{WhiteRuleKind::Automatic};
  const ConversionResult result = Convert(rows, options);
  EXPECT_EQ(opens_, 1) << "the first pass's rows are read back, not decoded again";
  EXPECT_GT(result.threshold, 60);
  EXPECT_LE(result.threshold, 235);
  ASSERT_FALSE(progress_.events.empty());
  EXPECT_EQ(progress_.events.front(), "threshold " + std::to_string(result.threshold));
  EXPECT_EQ(result.entities, 10);

  // The exact rule on the same scan: every row is one full-width line.
  EXPECT_EQ(Convert(rows, {}).entities, 60);
  EXPECT_EQ(opens_, 1);
}

// The rows read back give the very drawing the fixed rule gives at the
// chosen threshold, for every row format; without a folder for the rows the
// image is opened again, to the same threshold.
TEST_F(PipelineTest, AutomaticRuleKeepsItsDefinitionInEveryFormat) {
  constexpr int kWidth = 70;
  constexpr int kHeight = 30;
  std::vector<Rgb> colours;
  std::vector<std::uint8_t> grays;
  std::vector<std::uint8_t> bits;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      const auto v = static_cast<std::uint8_t>((x * 37 + y * 11) % 256);
      colours.push_back(Rgb{v, static_cast<std::uint8_t>(255 - v), static_cast<std::uint8_t>(x * 3)});
      grays.push_back(v);
      bits.push_back((x + y) % 3 == 0);
    }
  const std::vector<std::pair<const char*, std::function<std::unique_ptr<RowSource>()>>> sources = {
      {"rgb", [&] { return rgbRows(kWidth, kHeight, colours); }},
      {"gray", [&] { return grayRows(kWidth, kHeight, grays); }},
      {"bilevel",
       [&] {
         return bilevelRows(kWidth, kHeight, bits, Rgb{250, 250, 250}, Rgb{20, 20, 20});
       }},
  };
  for (const auto& [name, make] : sources) {
    SCOPED_TRACE(name);
    ConversionOptions automatic;
    automatic.reading.white = WhiteRule{WhiteRuleKind::Automatic};
    const ConversionResult chosen = Convert(make, automatic);
    EXPECT_EQ(opens_, 1);
    const std::string dxf = ReadAll(path_);
    ConversionOptions fixed;
    fixed.reading.white = WhiteRule{WhiteRuleKind::Fixed, chosen.threshold};
    Convert(make, fixed);
    EXPECT_EQ(ReadAll(path_), dxf);

    int opens = 0;
    const InkPipeline again = openInkRows(
        [&] {
          ++opens;
          return make();
        },
        automatic.reading, nullptr, dir_.filePath("missing").toStdString());
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(again.threshold, chosen.threshold);
  }
}

TEST_F(PipelineTest, SpecksUpToTheSizeAreDroppedLargerOnesKept) {
  // A 2-pixel diagonal speck and a 3-pixel one.
  const std::vector<std::string> picture = {
      "#.........",
      ".#....##..",
      "......#...",
  };
  std::vector<std::uint8_t> bits;
  for (const std::string& row : picture)
    for (char c : row) bits.push_back(c == '#');
  const auto rows = [&] { return bilevelRows(10, 3, bits, Rgb{255, 255, 255}, Rgb{0, 0, 0}); };
  ConversionOptions options;
  options.reading.speckSize = 2;
  EXPECT_EQ(Convert(rows, options).entities, 2);
  options.reading.speckSize = 3;
  EXPECT_EQ(Convert(rows, options).entities, 0);
  options.reading.speckSize = 0;
  EXPECT_EQ(Convert(rows, options).entities, 4);
}

// Chosen from the sheet: strokes 2 wide give specks of at most 7 pixels
// with a gap of 2. The lone 4-pixel spot goes; the 9-pixel dot and the
// 2-pixel piece of a broken stroke, 2 pixels from it, stay. The measured ink
// is kept beside the output and filtered as it was kept; with no place to
// keep it the image is opened a second time, to the same rows.
TEST_F(PipelineTest, SpecksChosenFromTheSheetGoDotsAndPiecesStay) {
  std::vector<std::string> picture(24, std::string(24, '.'));
  for (int y = 0; y < 20; ++y) picture[y].replace(2, 2, "##");   // the stroke
  picture[21].replace(2, 2, "##");                               // its piece
  for (int y = 4; y < 7; ++y) picture[y].replace(12, 3, "###");  // a dot
  picture[15].replace(16, 2, "##");                              // a speck
  picture[16].replace(16, 2, "##");
  std::vector<std::uint8_t> bits;
  for (const std::string& row : picture)
    for (char c : row) bits.push_back(c == '#');
  std::vector<std::string> expected = picture;
  expected[15].replace(16, 2, "..");
  expected[16].replace(16, 2, "..");
  const struct {
    std::string folder;
    int opens;
  } places[] = {{dir_.path().toStdString(), 1}, {"", 2}, {dir_.filePath("missing").toStdString(), 2}};
  for (const auto& place : places) {
    SCOPED_TRACE(place.folder);
    int opens = 0;
    ReadingOptions reading;
    reading.speckSize = kSpeckSizeFromSheet;
    const InkPipeline pipeline = openInkRows(
        [&] {
          ++opens;
          return bilevelRows(24, 24, bits, Rgb{255, 255, 255}, Rgb{0, 0, 0});
        },
        reading, nullptr, place.folder);
    EXPECT_EQ(opens, place.opens);
    EXPECT_EQ(pipeline.specks, (SheetSpecks{7, 2, 2}));
    EXPECT_EQ(drawRows(*pipeline.rows), expected);
  }
}

TEST_F(PipelineTest, DrawingUnitAppearsInTheHeaderOnlyWhenSet) {
  const auto rows = [] { return grayRows(1, 1, {0}); };
  Convert(rows, {});
  const std::string plain = ReadAll(path_);
  EXPECT_EQ(plain.find("$INSUNITS"), std::string::npos);
  ConversionOptions options;
  options.reading.unit = DrawingUnit::Millimetre;
  Convert(rows, options);
  EXPECT_NE(ReadAll(path_).find("  9\r\n$INSUNITS\r\n 70\r\n     4\r\n"), std::string::npos);
}

// What a CAD program reads back: ezdxf, the reference DXF library, opens the
// file and finds the unit and every line.
TEST_F(PipelineTest, EzdxfReadsTheUnitAndTheLinesBack) {
  const auto rows = [] { return grayRows(3, 2, {0, 255, 0, 0, 0, 0}); };
  struct Case {
    DrawingUnit unit;
    int code;
  };
  for (const Case c : {Case{DrawingUnit::Millimetre, 4}, Case{DrawingUnit::Centimetre, 5},
                       Case{DrawingUnit::Metre, 6}, Case{DrawingUnit::Inch, 1}}) {
    ConversionOptions options;
    options.reading.unit = c.unit;
    Convert(rows, options);
    const std::string command =
        "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); "
        "print(d.header['\\$INSUNITS'], len(d.modelspace().query('LINE')))\" '" +
        path_.toStdString() + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char out[256] = {};
    const std::size_t n = std::fread(out, 1, sizeof out - 1, pipe);
    ::pclose(pipe);
    EXPECT_EQ(std::string(out, n), std::to_string(c.code) + " 3\n") << "unit " << c.code;
  }
}

}  // namespace
}  // namespace rl
