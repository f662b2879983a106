// Text read as TEXT on sheets of known strings: for each class (script,
// height, resolution, clean or gray) a sheet of strings at 0, 90, 180, 270
// and 30 degrees among line work (free labels, title-block cells, figures
// on dimension lines). Writes each sheet (PNG) and a JSON line per string:
// the truth and what was read, with insertion point, height and angle.
// bench/text/text_accuracy.py scores it against the tesseract command line.
//
//   text_bench OUTDIR [CLASS] [--dump]
//
// CLASS: only the sheets whose name holds it. --dump: per truth string,
// where its characters went (dump.jsonl: lost, split, joined with another
// string or line work, each reading tried with its confidence) and every
// cut-out the reader saw (OUTDIR/cuts/SHEET/).
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "bench/text/string_dump.h"
#include "tests/text/text_sheet.h"
#include "text/read_text.h"

namespace {

using rl::testing::PlacedText;
using rl::testing::SheetDrawing;

const QStringList kLatin = {"SECTION A-A", "DRAWING No. A-101", "REV 3", "SCALE 1:50", "3600", "W900"};
const QStringList kJapanese = {"一階平面図", "縮尺 1:100", "作成 2026年12月", "寝室", "台所", "設計"};
const double kAngles[] = {0, 90, 180, 270, 30};

struct Item {
  QString text;
  QString family;
  double degrees;
};

// A sheet of strings, one in each square cell of a grid row by row.
struct SheetClass {
  QString name;
  std::vector<Item> items;
  double mm = 0;
  int dpi = 0;
  bool gray = false;
  bool japanese = false;
  int columns = 5;
  double cellHeights = 15;     // a cell's side, in string heights
  QSizeF sheetMm;              // empty: as the grid needs
  bool onlyWhenNamed = false;  // read only when CLASS names it
};

SheetClass gridOf(const QString& name, std::vector<Item> items, double mm, int dpi, bool gray) {
  SheetClass c;
  c.name = name;
  c.items = std::move(items);
  c.mm = mm;
  c.dpi = dpi;
  c.gray = gray;
  return c;
}

// Each string a row, at each angle a column.
std::vector<Item> everyAngle(const QStringList& strings, const QString& family) {
  std::vector<Item> items;
  for (const QString& s : strings)
    for (const double a : kAngles) items.push_back({s, family, a});
  return items;
}

// An A1 sheet's 300 strings: Latin and Japanese in turn, each at the
// angles in turn (the longest string left out: it would not fit its cell).
std::vector<Item> sheetOfMany() {
  QStringList strings = kLatin.mid(0, 1) + kLatin.mid(2) + kJapanese;
  std::vector<Item> items;
  for (int k = 0; k < 300; ++k) {
    const QString& s = strings[k % strings.size()];
    items.push_back({s, s.at(0).unicode() < 0x80 ? "DejaVu Sans" : "IPAGothic", kAngles[(k / 7) % 5]});
  }
  return items;
}

// A string at its place, with a cell around it or a dimension line under it.
void place(SheetDrawing& d, const PlacedText& t, int kind, double length) {
  d.texts.push_back(t);
  const double h = t.capHeight, a = t.degrees * std::numbers::pi / 180;
  const QPointF u(std::cos(a), std::sin(a)), n(-std::sin(a), std::cos(a));
  const auto at = [&](double along, double down) { return t.at + along * u + down * n; };
  if (kind == 1) {  // a title-block cell
    const QPointF c[4] = {at(-0.6 * h, 0.7 * h), at(length + 0.6 * h, 0.7 * h),
                          at(length + 0.6 * h, -1.7 * h), at(-0.6 * h, -1.7 * h)};
    for (int i = 0; i < 4; ++i) d.lines.push_back({c[i], c[(i + 1) % 4]});
  } else if (kind == 2) {  // a figure on its dimension line, with its extension lines
    d.lines.push_back({at(-1.5 * h, 0.35 * h), at(length + 1.5 * h, 0.35 * h)});
    d.lines.push_back({at(-1.5 * h, 1.2 * h), at(-1.5 * h, -0.6 * h)});
    d.lines.push_back({at(length + 1.5 * h, 1.2 * h), at(length + 1.5 * h, -0.6 * h)});
  }
}

QImage grayScan(const QImage& smooth, quint32 seed) {
  QImage out = smooth.convertToFormat(QImage::Format_Grayscale8);
  QRandomGenerator random(seed);
  for (int y = 0; y < out.height(); ++y) {
    uchar* row = out.scanLine(y);
    for (int x = 0; x < out.width(); ++x) {
      // Paper at about 225, ink at about 40, noise of σ ≈ 12.
      const double v =
          40 + (row[x] / 255.0) * 185 +
          12 * (random.generateDouble() + random.generateDouble() + random.generateDouble() - 1.5) * 2;
      row[x] = static_cast<uchar>(std::clamp(v, 0.0, 255.0));
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  const bool dump = args.removeAll(QStringLiteral("--dump")) > 0;
  if (args.size() != 1 && args.size() != 2) {
    std::fprintf(stderr, "usage: text_bench OUTDIR [CLASS] [--dump]\n");
    return 2;
  }
  const QString dir = args[0];
  QDir().mkpath(dir);
  std::vector<SheetClass> classes;
  for (const int dpi : {300, 400})
    for (const double mm : {2.5, 3.5, 5.0, 7.0})
      for (const bool gray : {false, true}) {
        const QString tail = QStringLiteral("%1mm_%2dpi%3").arg(mm).arg(dpi).arg(gray ? "_gray" : "");
        classes.push_back(gridOf("latin_dejavu_" + tail, everyAngle(kLatin, "DejaVu Sans"), mm, dpi, gray));
        if (QFontDatabase::hasFamily("Liberation Sans"))
          classes.push_back(
              gridOf("latin_liberation_" + tail, everyAngle(kLatin, "Liberation Sans"), mm, dpi, gray));
        SheetClass japanese =
            gridOf("japanese_ipagothic_" + tail, everyAngle(kJapanese, "IPAGothic"), mm, dpi, gray);
        japanese.japanese = true;
        classes.push_back(japanese);
      }
  // The time mark: an A1 sheet at 400 dpi holding 300 strings.
  SheetClass a1 = gridOf("a1_300strings_3.5mm_400dpi", sheetOfMany(), 3.5, 400, false);
  a1.columns = 15;
  a1.cellHeights = 11;
  a1.sheetMm = {594, 841};
  a1.onlyWhenNamed = true;
  classes.push_back(a1);
  rl::text::TextReader reader("jpn+eng");
  QFile results(dir + "/results.jsonl");
  QFile dumps(dir + "/dump.jsonl");
  if (!results.open(QIODevice::WriteOnly) || (dump && !dumps.open(QIODevice::WriteOnly))) return 1;
  const QString only = args.size() == 2 ? args[1] : QString();
  for (const SheetClass& c : classes) {
    if (!c.name.contains(only) || (c.onlyWhenNamed && !c.name.startsWith(only))) continue;
    const double h = c.mm * c.dpi / 25.4;
    const double cellSide = c.cellHeights * h;
    const int rows = (static_cast<int>(c.items.size()) + c.columns - 1) / c.columns;
    SheetDrawing d;
    d.width = static_cast<int>(c.sheetMm.isEmpty() ? c.columns * cellSide : c.sheetMm.width() * c.dpi / 25.4);
    d.height = static_cast<int>(c.sheetMm.isEmpty() ? rows * cellSide : c.sheetMm.height() * c.dpi / 25.4);
    d.lineWidth = std::max(2.0, 0.35 * c.dpi / 25.4);
    d.smooth = c.gray;
    int k = 0;
    for (const Item& item : c.items) {
      const double length = rl::testing::advanceOf({item.text, item.family, h, 0, {}});
      const double cx = (k % c.columns + 0.5) * cellSide, cy = (k / c.columns + 0.5) * cellSide;
      const double a = item.degrees * std::numbers::pi / 180;
      const QPointF at(cx - std::cos(a) * length / 2 - std::sin(a) * h / 2,
                       cy - std::sin(a) * length / 2 + std::cos(a) * h / 2);
      place(d, {item.text, item.family, h, item.degrees, at}, k % 3, length);
      ++k;
    }
    QImage image = rl::testing::renderTextSheet(d);
    if (c.gray) image = grayScan(image, static_cast<quint32>(k));
    image.setDotsPerMeterX(static_cast<int>(c.dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(c.dpi / 0.0254 + 0.5));
    const QString png = dir + "/" + c.name + ".png";
    if (!image.save(png)) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(png));
      return 1;
    }
    // The sheet as the fixed rule at 128 sees it.
    rl::text::SheetBits bits = rl::testing::bitsOf(image);
    if (dump) {
      QJsonObject fates = rl::bench::dumpStrings(bits, d.texts, reader, dir + "/cuts/" + c.name);
      fates["sheet"] = c.name;
      if (dumps.write(QJsonDocument(fates).toJson(QJsonDocument::Compact) + '\n') < 0) return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    const auto found = rl::text::readText(bits, reader, nullptr);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    QJsonArray truth, read;
    for (const PlacedText& t : d.texts)
      truth.append(QJsonObject{{"text", t.text},
                               {"x", t.at.x()},
                               {"y", t.at.y()},
                               {"height", t.capHeight},
                               {"degrees", t.degrees}});
    for (const auto& r : found)
      read.append(QJsonObject{{"text", QString::fromStdString(r.text.text)},
                              {"x", r.text.at.x},
                              {"y", r.text.at.y},
                              {"height", r.text.height},
                              {"degrees", std::fmod(r.text.angle * 180 / std::numbers::pi + 720, 360)},
                              {"confidence", r.confidence}});
    const QJsonObject line{{"sheet", c.name},    {"png", png},     {"japanese", c.japanese},
                           {"mm", c.mm},         {"dpi", c.dpi},   {"gray", c.gray},
                           {"seconds", seconds}, {"truth", truth}, {"read", read}};
    if (results.write(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n') < 0 || !results.flush()) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(results.fileName()));
      return 1;
    }
    std::fprintf(stderr, "%s: %lld of %lld strings read in %.2f s\n", qPrintable(c.name),
                 static_cast<long long>(found.size()), static_cast<long long>(d.texts.size()), seconds);
  }
  return 0;
}
