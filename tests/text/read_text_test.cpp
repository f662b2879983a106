// Text found on a sheet and read upright: strings at every angle, a figure
// on its dimension line, what stays traced, the language data.
#include "text/read_text.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>

#include "tests/text/text_sheet.h"
#include "text/text_strings.h"

namespace rl {
namespace {

using testing::PlacedText;
using testing::SheetDrawing;

constexpr double kCap = 40;  // pixels: 3.4 mm at 300 dpi

double degreesOf(double radians) {
  double d = std::fmod(radians * 180 / std::numbers::pi, 360.0);
  return d < 0 ? d + 360 : d;
}

text::TextReader& reader() {
  static text::TextReader shared("jpn+eng");
  return shared;
}

std::int64_t inkOf(const text::SheetBits& sheet, int x0, int y0, int x1, int y1) {
  std::int64_t n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += sheet.at(x, y);
  return n;
}

struct Case {
  const char* text;
  const char* family;
  double degrees;
  double cap = kCap;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.text << " at " << c.degrees << "°, " << c.cap << " px";
}

class StringAtAngle : public ::testing::TestWithParam<Case> {};

// Each string alone in the middle of a sheet, beside a frame line: read
// exactly, standing where it was drawn, as high, at its angle.
TEST_P(StringAtAngle, ReadsTextPlaceHeightAndAngle) {
  const Case c = GetParam();
  const double a = c.degrees * std::numbers::pi / 180;
  const QPointF at(450 - 250 * std::cos(a), 450 - 250 * std::sin(a));
  SheetDrawing d{
      900, 900, {{QString::fromUtf8(c.text), c.family, c.cap, c.degrees, at}}, {{20, 20, 20, 880}}};
  text::SheetBits sheet = testing::bitsOf(testing::renderTextSheet(d));
  const auto found = text::readText(sheet, reader(), nullptr);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text.text, c.text);
  EXPECT_GE(found[0].confidence, text::kMinConfidence);
  // The height is the characters' median, not the tallest kanji's.
  EXPECT_NEAR(found[0].text.height, c.cap, 0.1 * c.cap);
  EXPECT_NEAR(std::remainder(degreesOf(found[0].text.angle) - c.degrees, 360.0), 0.0, 1.0);
  EXPECT_LT(std::hypot(found[0].text.at.x - at.x(), found[0].text.at.y - at.y()), 0.15 * c.cap);
  // The glyphs are gone; the frame line stays.
  EXPECT_EQ(inkOf(sheet, 100, 100, 800, 800), 0);
  EXPECT_GT(inkOf(sheet, 15, 20, 25, 880), 800);
}

INSTANTIATE_TEST_SUITE_P(
    Strings, StringAtAngle,
    ::testing::Values(Case{"SECTION A-A", "DejaVu Sans", 0}, Case{"SECTION A-A", "DejaVu Sans", 90},
                      Case{"SECTION A-A", "DejaVu Sans", 180}, Case{"SECTION A-A", "DejaVu Sans", 270},
                      Case{"SECTION A-A", "DejaVu Sans", 30}, Case{"3600", "DejaVu Sans", 0},
                      Case{"3600", "DejaVu Sans", 90}, Case{"3600", "DejaVu Sans", 180},
                      Case{"3600", "DejaVu Sans", 270}, Case{"3600", "DejaVu Sans", 30},
                      Case{"縮尺 1:100", "IPAGothic", 0}, Case{"縮尺 1:100", "IPAGothic", 90},
                      Case{"縮尺 1:100", "IPAGothic", 180}, Case{"縮尺 1:100", "IPAGothic", 270},
                      Case{"縮尺 1:100", "IPAGothic", 30}, Case{"作成 2026年12月", "IPAGothic", 0},
                      Case{"作成 2026年12月", "IPAGothic", 90}, Case{"作成 2026年12月", "IPAGothic", 180},
                      Case{"作成 2026年12月", "IPAGothic", 270},
                      // Oblique, with capitals whose turned boxes differ in size.
                      Case{"DRAWING No. A-101", "DejaVu Sans", 30},
                      // 2.5 mm at 300 dpi: the Japanese data alone reads 2026 as 2926.
                      Case{"作成 2026年12月", "IPAGothic", 0, 30}, Case{"寝室", "IPAGothic", 0, 30}),
    [](const ::testing::TestParamInfo<Case>& info) {
      return "String" + std::to_string(info.index) + "At" +
             std::to_string(static_cast<int>(info.param.degrees));
    });

// A figure standing on its dimension line, between extension lines, and a
// label in a cell: read, while every line keeps its ink.
TEST(ReadText, FigureOnItsLineIsReadAndTheLinesStay) {
  SheetDrawing d{900, 500, {}, {}};
  d.texts = {{"3600", "DejaVu Sans", kCap, 0, {350, 200}}, {"REV 3", "DejaVu Sans", kCap, 0, {330, 400}}};
  d.lines = {{200, 208, 650, 208}, {200, 150, 200, 240}, {650, 150, 650, 240},  // dimension
             {300, 340, 600, 340}, {600, 340, 600, 420}, {600, 420, 300, 420}, {300, 420, 300, 340}};  // cell
  text::SheetBits sheet = testing::bitsOf(testing::renderTextSheet(d));
  const text::SheetBits before = sheet;
  const auto found = text::readText(sheet, reader(), nullptr);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].text.text, "3600");
  EXPECT_EQ(found[1].text.text, "REV 3");
  for (const auto& [x0, y0, x1, y1] : std::vector<std::array<int, 4>>{
           {200, 206, 650, 210}, {198, 150, 202, 240}, {648, 150, 652, 240}, {300, 338, 600, 342}})
    EXPECT_EQ(inkOf(sheet, x0, y0, x1, y1), inkOf(before, x0, y0, x1, y1)) << x0 << "," << y0;
  EXPECT_EQ(inkOf(sheet, 340, 150, 520, 200), 0);
}

struct LineWorkCase {
  const char* what;
  PlacedText text;
  std::vector<QLineF> lines;
  bool ragged = false;  // the lines' edges frayed, as a scan's are after the white rule
};

void PrintTo(const LineWorkCase& c, std::ostream* os) { *os << c.what; }

// Every other pixel or so beside each ink pixel of a line's edge, as the
// noise of a scan leaves it: ink chained along the line.
void fray(text::SheetBits& sheet) {
  const text::SheetBits clean = sheet;
  for (int y = 1; y + 1 < sheet.height(); ++y)
    for (int x = 1; x + 1 < sheet.width(); ++x)
      if (!clean.at(x, y) &&
          (clean.at(x - 1, y) || clean.at(x + 1, y) || clean.at(x, y - 1) || clean.at(x, y + 1)) &&
          (x * 7 + y * 13) % 3 == 0)
        sheet.set(x, y);
}

class LineWorkBesideText : public ::testing::TestWithParam<LineWorkCase> {};

// The string is read exactly, whatever line work stands beside it, and the
// line work keeps all its ink.
TEST_P(LineWorkBesideText, StringReadLinesKept) {
  const LineWorkCase& c = GetParam();
  SheetDrawing d{700, 500, {c.text}, c.lines};
  text::SheetBits sheet = testing::bitsOf(testing::renderTextSheet(d));
  SheetDrawing linesOnly = d;
  linesOnly.texts.clear();
  text::SheetBits lines = testing::bitsOf(testing::renderTextSheet(linesOnly));
  if (c.ragged) {
    fray(sheet);
    fray(lines);
  }
  const auto found = text::readText(sheet, reader(), nullptr);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].text.text, c.text.text.toStdString());
  EXPECT_NEAR(found[0].text.height, c.text.capHeight, 0.2 * c.text.capHeight);
  std::int64_t lost = 0;
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x) lost += lines.at(x, y) && !sheet.at(x, y);
  EXPECT_EQ(lost, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LineWorkBesideText,
    ::testing::Values(
        // A cell small enough to be one glyph-sized piece of ink around the string.
        LineWorkCase{
            "SmallCell",
            {"設計", "IPAGothic", kCap, 0, {300, 270}},
            {{276, 200, 410, 200}, {410, 200, 410, 298}, {410, 298, 276, 298}, {276, 298, 276, 200}}},
        // A wide cell: its sides are bars, the right one close beside the last figure.
        LineWorkCase{
            "BarBesideLastFigure",
            {"REV 3", "DejaVu Sans", kCap, 0, {200, 270}},
            {{100, 200, 370, 200}, {370, 200, 370, 298}, {370, 298, 100, 298}, {100, 298, 100, 200}}},
        // A scanned line with the figures a few pixels beside it.
        LineWorkCase{"RaggedLineAlongside",
                     {"3600", "DejaVu Sans", kCap, 270, {300, 350}},
                     {{306, 40, 306, 460}, {40, 60, 660, 60}},
                     true}),
    [](const ::testing::TestParamInfo<LineWorkCase>& info) { return std::string(info.param.what); });

// Line work that groups like text and reads with too little confidence,
// or as no text, stays on the sheet, stroke for stroke, for the trace.
TEST(ReadText, LowConfidenceStaysInk) {
  SheetDrawing d{900, 600, {}, {}};
  // Hatching: short parallel strokes, glyph-sized each; a dashed line.
  for (int i = 0; i < 12; ++i) d.lines.push_back({100.0 + 25 * i, 400, 130.0 + 25 * i, 350});
  for (int i = 0; i < 30; ++i)
    d.lines.push_back({50.0 + 27 * i, 500 + 0.3 * i, 64.0 + 27 * i, 500 + 0.3 * i});
  text::SheetBits sheet = testing::bitsOf(testing::renderTextSheet(d));
  const text::SheetBits before = sheet;
  ASSERT_FALSE(text::groupStrings(text::findGlyphs(sheet, nullptr)).empty()) << "nothing was read";
  const auto found = text::readText(sheet, reader(), nullptr);
  EXPECT_TRUE(found.empty()) << found.front().text.text << " " << found.front().confidence;
  EXPECT_EQ(inkOf(sheet, 0, 0, 899, 599), inkOf(before, 0, 0, 899, 599));
}

// Strings enough for several threads: the same TEXT, in the same order, on
// one thread as on four, and the same ink left for the trace.
TEST(ReadText, ThreadsChangeNothing) {
  const char* const strings[] = {"SECTION A-A", "3600", "縮尺 1:100", "W900", "台所", "SCALE 1:50"};
  SheetDrawing d{1400, 1000, {}, {}};
  for (int k = 0; k < 30; ++k) {
    const QString s = QString::fromUtf8(strings[k % 6]);
    d.texts.push_back({s, s[0].unicode() < 0x80 ? "DejaVu Sans" : "IPAGothic", 30, k % 2 ? 0.0 : 180.0,
                       QPointF(k % 2 ? 60 + (k % 4) * 340 : 320 + (k % 4) * 340, 80 + (k / 4) * 120)});
  }
  const text::SheetBits drawn = testing::bitsOf(testing::renderTextSheet(d));
  text::SheetBits alone = drawn, shared = drawn;
  text::TextReader one("jpn+eng", 1), four("jpn+eng", 4);
  const auto a = text::readText(alone, one, nullptr);
  const auto b = text::readText(shared, four, nullptr);
  EXPECT_GE(a.size(), 27u);
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i].text.text, b[i].text.text) << i;
    EXPECT_EQ(a[i].text.at.x, b[i].text.at.x) << i;
    EXPECT_EQ(a[i].text.at.y, b[i].text.at.y) << i;
    EXPECT_EQ(a[i].confidence, b[i].confidence) << i;
  }
  EXPECT_EQ(inkOf(alone, 0, 0, 1399, 999), inkOf(shared, 0, 0, 1399, 999));
}

TEST(ReadText, LanguageNamesAndTheirPackages) {
  for (const char* good : {"jpn", "jpn+eng", "chi_sim+eng"}) EXPECT_TRUE(text::validLanguages(good)) << good;
  for (const char* bad : {"", "+", "jpn+", "+eng", "jpn++eng", "jpn eng", "../jpn", "jpn;rm"})
    EXPECT_FALSE(text::validLanguages(bad)) << bad;
  EXPECT_EQ(text::languagePackage("jpn"), "tesseract-ocr-jpn");
  EXPECT_EQ(text::languagePackage("chi_sim"), "tesseract-ocr-chi-sim");
}

// A language without its data file names the package to install; names that
// are none are a usage error; the good data of another language is no excuse.
TEST(ReadText, MissingLanguageDataNamesThePackage) {
  try {
    text::TextReader r("jpn+zzz");
    FAIL() << "read without data";
  } catch (const text::TextDataError& e) {
    EXPECT_EQ(e.kind(), FaultKind::File);
    EXPECT_NE(std::string(e.what()).find("tesseract-ocr-zzz"), std::string::npos) << e.what();
    EXPECT_NE(e.userText().find("tesseract-ocr-zzz"), std::string::npos);
  }
  try {
    text::checkLanguageData("jpn eng");
    FAIL() << "no names taken";
  } catch (const text::TextDataError& e) {
    EXPECT_EQ(e.kind(), FaultKind::Usage);
  }
  EXPECT_NO_THROW(text::checkLanguageData("jpn+eng"));
}

class StopAtOnce final : public StopCheck {
 public:
  bool stopRequested() const override { return true; }
};

TEST(ReadText, StopsWhenAsked) {
  SheetDrawing d{400, 200, {{"REV 3", "DejaVu Sans", kCap, 0, {50, 100}}}, {}};
  text::SheetBits sheet = testing::bitsOf(testing::renderTextSheet(d));
  const StopAtOnce stop;
  EXPECT_THROW(text::readText(sheet, reader(), &stop), Stopped);
}

}  // namespace
}  // namespace rl
