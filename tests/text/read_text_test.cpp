// Text found on a sheet and read upright: strings at every angle, text on
// a line, what stays traced.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cmath>
#include <numbers>

#include "tests/text/text_sheet.h"
#include "text/read_text.h"

namespace rl {
namespace {

using testing::PlacedText;
using testing::SheetDrawing;

double degreesOf(double radians) {
  double d = std::fmod(radians * 180 / std::numbers::pi, 360.0);
  return d < 0 ? d + 360 : d;
}

std::vector<text::ReadString> readSheet(const SheetDrawing& drawing, text::SheetBits* left = nullptr) {
  text::SheetBits sheet = testing::bitsOf(testing::renderTextSheet(drawing));
  static text::TextReader reader("jpn+eng");
  auto found = text::readText(sheet, reader, nullptr);
  if (left) *left = std::move(sheet);
  return found;
}

TEST(ReadText, Experiment) {
  SheetDrawing d{1600, 1200, {}, {}};
  d.texts = {{"SECTION A-A", "DejaVu Sans", 40, 0, {100, 150}},
             {"縮尺 1:100", "IPAGothic", 40, 0, {100, 300}},
             {"3600", "DejaVu Sans", 40, 90, {900, 200}},
             {"一階平面図", "IPAGothic", 40, 30, {1000, 700}},
             {"REV 3", "DejaVu Sans", 40, 180, {700, 1000}}};
  d.lines = {{50, 500, 800, 500}, {50, 50, 50, 1150}};
  testing::renderTextSheet(d).save("/tmp/t31/sheet.png");
  for (const auto& r : readSheet(d))
    std::printf("%s conf %.1f at %.1f,%.1f h %.1f a %.1f\n", r.text.text.c_str(), r.confidence, r.text.at.x,
                r.text.at.y, r.text.height, degreesOf(r.text.angle));
}

}  // namespace
}  // namespace rl

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
