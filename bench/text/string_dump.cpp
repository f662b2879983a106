#include "bench/text/string_dump.h"

#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <cmath>
#include <numbers>

#include "text/read_text.h"
#include "text/string_image.h"
#include "text/text_strings.h"

namespace rl::bench {
namespace {

using testing::PlacedText;

// The truth string whose box (a margin of a third of its height around it)
// holds the glyph's centre, or -1.
int truthOf(const text::Glyph& g, const std::vector<PlacedText>& truth) {
  const double x = (g.left + g.right) / 2.0, y = (g.top + g.bottom) / 2.0;
  for (std::size_t k = 0; k < truth.size(); ++k) {
    const PlacedText& t = truth[k];
    const double a = t.degrees * std::numbers::pi / 180, h = t.capHeight;
    const double dx = x - t.at.x(), dy = y - t.at.y();
    const double u = dx * std::cos(a) + dy * std::sin(a), v = -dx * std::sin(a) + dy * std::cos(a);
    if (u > -h / 3 && u < testing::advanceOf(t) + h / 3 && v > -1.3 * h && v < 0.4 * h)
      return static_cast<int>(k);
  }
  return -1;
}

QImage imageOf(const text::GrayImage& g) {
  QImage image(g.width, g.height, QImage::Format_Grayscale8);
  for (int y = 0; y < g.height; ++y)
    std::copy_n(g.pixels.begin() + std::int64_t{y} * g.width, g.width, image.scanLine(y));
  return image;
}

}  // namespace

QJsonObject dumpStrings(const text::SheetBits& sheet, const std::vector<PlacedText>& truth,
                        text::TextReader& reader, const QString& cutFolder) {
  QDir().mkpath(cutFolder);
  const text::GlyphSet set = text::findGlyphs(sheet, nullptr);
  const std::vector<text::TextString> strings = text::groupStrings(set);
  std::vector<int> glyphTruth(set.glyphs.size());
  std::vector<int> glyphsIn(truth.size(), 0);
  for (std::size_t i = 0; i < set.glyphs.size(); ++i) {
    glyphTruth[i] = truthOf(set.glyphs[i], truth);
    if (glyphTruth[i] >= 0) ++glyphsIn[glyphTruth[i]];
  }
  std::vector<QJsonArray> groupsOf(truth.size());
  std::vector<int> grouped(truth.size(), 0);
  QJsonArray lineWork;
  for (std::size_t s = 0; s < strings.size(); ++s) {
    const text::TextString& string = strings[s];
    QJsonObject group;
    std::vector<int> counts(truth.size() + 1, 0);
    for (const std::int32_t i : string.glyphs) ++counts[glyphTruth[i] + 1];
    QJsonArray readings;
    int attempt = 0;
    for (const double readingHeight : text::kReadingHeights)
      for (const auto mode : {text::LineMode::Line, text::LineMode::RawLine}) {
        for (const double angle : string.angles) {
          const text::StringFrame frame = text::frameOf(set, string, angle);
          const text::GrayImage cut = text::uprightImage(set, string, frame, readingHeight);
          const text::ReadLine line = reader.read(cut, mode);
          const QString name = QStringLiteral("%1_%2.png").arg(s, 3, 10, QChar('0')).arg(attempt++);
          imageOf(cut).save(cutFolder + "/" + name);
          readings.append(QJsonObject{{"text", QString::fromStdString(line.text)},
                                      {"confidence", line.confidence},
                                      {"degrees", angle * 180 / std::numbers::pi},
                                      {"raw", mode == text::LineMode::RawLine},
                                      {"cut", name},
                                      {"height", frame.height()}});
        }
      }
    group["readings"] = readings;
    group["lineWorkGlyphs"] = counts[0];
    QJsonArray members;
    for (std::size_t k = 0; k < truth.size(); ++k)
      if (counts[k + 1] > 0) members.append(static_cast<int>(k));
    group["truths"] = members;
    group["index"] = static_cast<int>(s);
    for (std::size_t k = 0; k < truth.size(); ++k) {
      if (counts[k + 1] == 0) continue;
      grouped[k] += counts[k + 1];
      groupsOf[k].append(group);
    }
    if (members.isEmpty()) lineWork.append(group);
  }
  QJsonArray out;
  for (std::size_t k = 0; k < truth.size(); ++k) {
    QString fate = "single";
    if (groupsOf[k].isEmpty()) {
      fate = "lost";
    } else if (groupsOf[k].size() > 1) {
      fate = "split";
    } else {
      const QJsonObject g = groupsOf[k][0].toObject();
      if (g["truths"].toArray().size() > 1)
        fate = "joined";
      else if (g["lineWorkGlyphs"].toInt() > 0)
        fate = "lineWork";
    }
    out.append(QJsonObject{{"text", truth[k].text},
                           {"degrees", truth[k].degrees},
                           {"fate", fate},
                           {"glyphs", glyphsIn[k]},
                           {"grouped", grouped[k]},
                           {"groups", groupsOf[k]}});
  }
  return {{"strokeWidth", set.strokeWidth}, {"strings", out}, {"lineWorkGroups", lineWork}};
}

}  // namespace rl::bench
