// The GIF decoder against the format's definition and against what Qt's
// reader made of the same files.
#include "imaging/gif/gif_rows.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/imaging/gif_rows_fixtures.h"
#include "tests/imaging/qt_reference.h"

namespace rl {
namespace {

using test::GifCoding;
using test::GifFramePlan;
using test::GifPlan;

// Expected for transparent pixels and for indices with no table entry.
constexpr Rgb kWhite{255, 255, 255};

// What a decode left behind: rows holds those delivered before any error, and info keeps its
// defaults if opening failed.
struct Outcome {
  RasterInfo info;
  std::vector<std::vector<std::uint8_t>> rows;
  std::optional<ImageError> error;
};

// Opening and reading are caught apart, so an error in mid-image keeps the info and the rows so
// far. A row is added after readRow returns, which makes rows.size() the index of the row that
// failed.
Outcome readAll(const std::string& path) {
  Outcome out;
  std::unique_ptr<RowSource> source;
  try {
    source = openGifRows(path);
  } catch (const ImageError& e) {
    out.error = e;
    return out;
  }
  out.info = source->info();
  std::vector<std::uint8_t> row(static_cast<std::size_t>(rowBytes(out.info)));
  try {
    for (std::int32_t y = 0; y < out.info.height; ++y) {
      source->readRow(row.data());
      out.rows.push_back(row);
    }
  } catch (const ImageError& e) {
    out.error = e;
  }
  return out;
}

std::string rgbText(Rgb c) {
  // to_string widens the channels to int, so they print as numbers and not as characters.
  return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

Rgb tableColour(const std::vector<std::uint8_t>& table, int i) {
  // With the 12 bytes of four colours, index 3 ends at byte 11 and is found; index 9 would need
  // byte 29 and gives white, as does any index into an empty table.
  if (3 * i + 2 >= static_cast<int>(table.size())) return kWhite;
  return {table[3 * i], table[3 * i + 1], table[3 * i + 2]};
}

// The colour the definition gives screen pixel (x, y) (gif_screen.h).
Rgb definedColour(const GifPlan& plan, int x, int y) {
  const GifFramePlan& f = plan.frames.front();
  const int fx = x - f.left;
  const int fy = y - f.top;
  // Outside the frame the background index counts, looked up in the global table even when the
  // frame has a local one. A frame with a transparent index leaves that area white instead.
  if (fx < 0 || fx >= f.width || fy < 0 || fy >= f.height)
    return f.transparent >= 0 ? kWhite : tableColour(plan.globalTable, plan.background);
  const int i = f.indices[static_cast<std::size_t>(fy * f.width + fx)];
  return i == f.transparent ? kWhite : tableColour(f.localTable.empty() ? plan.globalTable : f.localTable, i);
}

// A zero screen dimension is replaced by the frame's far edge: a 13-wide frame at left 2 makes a
// screen 15 wide.
int screenWidth(const GifPlan& plan) {
  const GifFramePlan& f = plan.frames.front();
  return plan.screenWidth > 0 ? plan.screenWidth : f.left + f.width;
}
int screenHeight(const GifPlan& plan) {
  const GifFramePlan& f = plan.frames.front();
  return plan.screenHeight > 0 ? plan.screenHeight : f.top + f.height;
}

// Each test gets its own temporary folder. Writing under the default name replaces the previous
// file, so a path is good until the next write.
class GifFiles : public ::testing::Test {
 protected:
  std::string write(const QByteArray& bytes, const char* name = "image.gif") {
    const QString path = dir_.filePath(QString::fromLatin1(name));
    QFile file(path);
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path.toStdString();
  }
  QTemporaryDir dir_;
};

// Entry 3 is one step off white in blue, so mixing it up with entry 1 still shows.
const std::vector<std::uint8_t> kFour = {0, 0, 0, 255, 255, 255, 200, 30, 40, 255, 255, 254};
const std::vector<std::uint8_t> kOtherFour = {10, 20, 30, 40, 50, 60, 200, 30, 40, 0, 0, 255};

std::vector<std::uint8_t> colours256() {
  std::vector<std::uint8_t> table;
  // The cast wraps at 256, but green is 255 - i and differs in each entry, so a wrong index shows
  // as a wrong colour.
  for (int i = 0; i < 256; ++i)
    for (const int v : {i * 7, 255 - i, i * 13}) table.push_back(static_cast<std::uint8_t>(v));
  return table;
}

// Every fifth column holds y % colours, so neighbouring rows differ and a misplaced row is
// noticed. With 4 colours, row 2 starts with 2, then (7 + 6) % 4 = 1.
GifFramePlan frame(int left, int top, int width, int height, int colours, bool interlaced = false) {
  GifFramePlan f;
  f.left = left;
  f.top = top;
  f.width = width;
  f.height = height;
  f.interlaced = interlaced;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      f.indices.push_back(static_cast<std::uint8_t>((x % 5 == 0 ? y : x * 7 + y * 3) % colours));
  return f;
}

// The default code size of 2 suits four colours; indices up to 255 need 8. The screen size is
// independent of the frames, so they may be smaller, larger or off to one side.
GifPlan screen(int width, int height, std::vector<std::uint8_t> global, std::vector<GifFramePlan> frames,
               int minCodeSize = 2) {
  GifPlan plan;
  plan.screenWidth = width;
  plan.screenHeight = height;
  plan.globalTable = std::move(global);
  plan.frames = std::move(frames);
  plan.minCodeSize = minCodeSize;
  return plan;
}

// Every pixel of what the source gave against definedColour and, where Qt
// read it right, against the old loader.
void expectImage(const Outcome& got, const GifPlan& plan, const std::string& path, bool compareWithQt) {
  // Checked first, as the loops below index rows that a failed decode would not have.
  ASSERT_FALSE(got.error) << got.error->what();
  ASSERT_EQ(got.info.format, RowFormat::Indexed8);
  ASSERT_EQ(got.info.width, screenWidth(plan));
  ASSERT_EQ(got.info.height, screenHeight(plan));
  EXPECT_EQ(got.info.dotsPerMeterX, 0);
  EXPECT_EQ(got.info.dotsPerMeterY, 0);
  std::unique_ptr<StoredImage> qt = compareWithQt ? loadImageFile(QString::fromStdString(path)) : nullptr;
  if (compareWithQt) {
    ASSERT_TRUE(qt);
    ASSERT_EQ(qt->width(), got.info.width);
    ASSERT_EQ(qt->height(), got.info.height);
  }
  // Shared by both comparisons. Mismatches go on being counted, but just the first five are
  // printed, so a badly wrong image does not flood the log.
  int wrong = 0;
  for (int y = 0; y < got.info.height; ++y)
    for (int x = 0; x < got.info.width; ++x) {
      const Rgb have = got.info.palette[got.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]];
      const Rgb want = definedColour(plan, x, y);
      if (have != want && wrong++ < 5)
        ADD_FAILURE() << "(" << x << "," << y << ") is " << rgbText(have) << " not " << rgbText(want);
      if (qt && have != pixelAt(*qt, x, y) && wrong++ < 5)
        ADD_FAILURE() << "(" << x << "," << y << ") is " << rgbText(have) << ", Qt read "
                      << rgbText(pixelAt(*qt, x, y));
    }
}

// One plan in one coding; qtReadsIt says whether Qt's result may serve as a second reference.
struct ScreenCase {
  std::string name;
  GifPlan plan;
  GifCoding coding;
  bool qtReadsIt;
};

std::vector<ScreenCase> screenCases() {
  std::vector<ScreenCase> cases;
  // giflib's encoder needs a table, and cuts indices to its size.
  const auto add = [&](std::string name, GifPlan plan, bool qt = true, bool lzw = true) {
    cases.push_back({name + ", literal codes", plan, GifCoding::Literal, qt});
    if (lzw) cases.push_back({name + ", LZW", plan, GifCoding::Lzw, qt});
  };
  add("global table", screen(13, 11, kFour, {frame(0, 0, 13, 11, 4)}));
  GifFramePlan transparent = frame(0, 0, 13, 11, 4);
  transparent.transparent = 2;
  add("transparent index", screen(13, 11, kFour, {transparent}));
  GifFramePlan local = frame(0, 0, 40, 9, 256);
  local.localTable = colours256();
  add("local table of 256", screen(40, 9, kFour, {local}, 8));
  for (const int height : {1, 2, 5, 9, 11})
    add("interlaced, height " + std::to_string(height),
        screen(13, height, kFour, {frame(0, 0, 13, height, 4, true)}));

  // Background 2 is 200, 30, 40, which must fill the screen around the frame.
  GifPlan inside = screen(20, 15, kFour, {frame(3, 4, 13, 7, 4)});
  inside.background = 2;
  add("frame inside the screen", inside);
  GifPlan insideTransparent = inside;
  insideTransparent.frames.front().transparent = 1;
  add("frame inside the screen, transparent", insideTransparent);
  // Index 9 is past the four entries, so the surround is expected to be white.
  GifPlan backgroundPast = inside;
  backgroundPast.background = 9;
  add("background index past the table", backgroundPast);
  add("frame wider than the screen", screen(10, 11, kFour, {frame(0, 0, 13, 11, 4)}));
  add("frame past the right and bottom", screen(10, 8, kFour, {frame(4, 3, 13, 11, 4)}));
  // The frame starts at x = 12 on a screen 10 wide, so no pixel of it is visible and all are
  // background.
  add("frame outside the screen", screen(10, 8, kFour, {frame(12, 3, 13, 11, 4)}));
  add("screen 0 x 0", screen(0, 0, kFour, {frame(2, 1, 13, 11, 4)}));
  // Six million coded pixels, of which one is shown.
  add("1 x 1 screen, huge frame", screen(1, 1, kFour, {frame(0, 0, 3000, 2000, 4)}));
  add("1 x 1 screen, huge interlaced frame", screen(1, 1, kFour, {frame(0, 0, 3000, 2000, 4, true)}));
  // Indices run to 7 over four colours, hence code size 3; 4 to 7 must come out white.
  add("indices past the table", screen(13, 11, kFour, {frame(0, 0, 13, 11, 8)}, 3), true, false);
  GifFramePlan second = frame(0, 0, 13, 11, 4);
  // Reversed, so that drawing the second frame over the first would change the picture.
  std::reverse(second.indices.begin(), second.indices.end());
  add("first of two frames", screen(13, 11, kFour, {frame(0, 0, 13, 11, 4), second}));

  // Where Qt was wrong: black without any table, a background from an
  // unread local table, passes mixed up in a frame taller than the screen
  // or 3 rows high.
  add("no colour table", screen(13, 11, {}, {frame(0, 0, 13, 11, 4)}), false, false);
  GifPlan localInside = inside;
  localInside.frames.front().localTable = kOtherFour;  // holds the background colour, 200, 30, 40
  add("local table, frame inside the screen", localInside, false);
  add("interlaced frame taller than the screen", screen(13, 6, kFour, {frame(0, 0, 13, 11, 4, true)}), false);
  add("interlaced, height 3", screen(13, 3, kFour, {frame(0, 0, 13, 3, 4, true)}), false);
  return cases;
}

// The file written for a case is read twice where Qt can be trusted with it: by the decoder and by
// loadImageFile.
TEST_F(GifFiles, FirstFrameComesOutOnItsScreenAsDefinedAndAsQtReadIt) {
  for (const ScreenCase& c : screenCases()) {
    SCOPED_TRACE(c.name);
    const std::string path = write(test::encodeGif(c.plan, c.coding));
    expectImage(readAll(path), c.plan, path, c.qtReadsIt);
  }
}

// A full local table without the background's colour: the screen outside
// the frame keeps that colour exactly (RGB rows), not its nearest entry.
TEST_F(GifFiles, BackgroundMissingFromAFullLocalTableKeepsItsColour) {
  for (const bool interlaced : {false, true}) {
    SCOPED_TRACE(interlaced ? "interlaced" : "plain");
    GifPlan plan = screen(6, 4, kFour, {frame(1, 1, 3, 2, 256, interlaced)}, 8);
    plan.background = 1;  // white, which the local table lacks
    std::vector<std::uint8_t>& local = plan.frames.front().localTable;
    local.clear();
    // The 256 colours 0, i, 254 all differ and none is white, so no entry is free or fitting for
    // the background.
    for (int i = 0; i < 256; ++i) local.insert(local.end(), {0, static_cast<std::uint8_t>(i), 254});
    const Outcome got = readAll(write(test::encodeGif(plan)));
    ASSERT_FALSE(got.error) << got.error->what();
    // The local table and the background make 257 colours, one more than a byte can index.
    ASSERT_EQ(got.info.format, RowFormat::Rgb24);
    ASSERT_EQ(got.rows.size(), 4u);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 6; ++x) {
        const std::uint8_t* p = got.rows[static_cast<std::size_t>(y)].data() + 3 * x;
        EXPECT_EQ((Rgb{p[0], p[1], p[2]}), definedColour(plan, x, y)) << x << "," << y;
      }
  }
}

// A row of -1 means that the fault belongs to no particular row.
void expectFault(const Outcome& got, ImageFault fault, std::int32_t row) {
  ASSERT_TRUE(got.error) << "no error";
  EXPECT_EQ(got.error->fault(), fault) << got.error->what();
  EXPECT_EQ(got.error->row(), row) << got.error->what();
}

// Checks the exact number of rows as well as their colours, so that damage further down neither
// costs nor spoils the rows before it. The rows must be palette indices.
void expectRows(const Outcome& got, const GifPlan& plan, int rows) {
  ASSERT_EQ(static_cast<int>(got.rows.size()), rows);
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < got.info.width; ++x)
      ASSERT_EQ(got.info.palette[got.rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]],
                definedColour(plan, x, y))
          << x << "," << y;
}

// Literal codes of 9 bits: pixel i's code ends in byte literalBytes(i + 1).
TEST_F(GifFiles, PixelDataEndingEarlyNamesTheFirstRowNotThere) {
  // The frame starts at screen row 4, so its row r is screen row 4 + r, and four background rows
  // come before any pixel data is needed.
  const GifPlan plan = screen(40, 34, colours256(), {frame(0, 4, 40, 30, 256)}, 8);
  const QByteArray gif = test::encodeGif(plan);
  const QByteArray data = test::gifData(gif);
  for (const int row : {0, 1, 17, 29}) {
    SCOPED_TRACE(row);
    // Ends halfway through the row. For row 1 that is 60 pixels and one clear code, 61 · 9 = 549
    // bits or 69 bytes.
    const int bytes = test::literalBytes(row * 40 + 20, 8);
    Outcome got = readAll(write(test::cutInGifData(gif, bytes)));  // the file ends there
    expectFault(got, ImageFault::Truncated, 4 + row);
    expectRows(got, plan, 4 + row);
    got = readAll(write(test::withGifData(gif, data.left(bytes))));  // the sub-blocks end there
    expectFault(got, ImageFault::Truncated, 4 + row);
    expectRows(got, plan, 4 + row);
  }
  GifPlan shortCoded = plan;
  // 680 pixels stop exactly at a row's end, so row 17 of the frame is the first one missing
  // although no row is partial.
  shortCoded.frames.front().codedPixels = 17 * 40;  // then the end code
  const Outcome got = readAll(write(test::encodeGif(shortCoded)));
  expectFault(got, ImageFault::Truncated, 4 + 17);
  expectRows(got, plan, 4 + 17);
}

// Interlaced rows: pass 1 holds 0, 8, 16, 24; pass 2 4, 12, 20, 28; pass 3
// 2, 6, ..., 26; pass 4 the odd rows.
TEST_F(GifFiles, InterlacedDataEndingEarlyNamesTheFirstRowNotComplete) {
  const GifPlan plan = screen(40, 30, colours256(), {frame(0, 0, 40, 30, 256, true)}, 8);
  const QByteArray gif = test::encodeGif(plan);
  // Rows come out top to bottom, so the first incomplete one counts, not the one being decoded.
  // Five stored rows and a bit are 0, 8, 16, 24 and 4, and row 1 is missing. Fifteen are all the
  // even rows, with row 1 just begun. Six more complete 1 to 11 and leave 13 half done; fourteen
  // leave 29 with one pixel.
  const struct {
    int pixels;
    std::int32_t row;
  } cuts[] = {{5 * 40 + 7, 1}, {15 * 40 + 3, 1}, {(15 + 6) * 40 + 20, 13}, {(15 + 14) * 40 + 1, 29}};
  for (const auto& cut : cuts) {
    SCOPED_TRACE(cut.row);
    const Outcome got = readAll(write(test::cutInGifData(gif, test::literalBytes(cut.pixels, 8))));
    expectFault(got, ImageFault::Truncated, cut.row);
    expectRows(got, plan, cut.row);
  }
}

TEST_F(GifFiles, WholePixelDataIsReadWhateverFollowsIt) {
  for (const bool interlaced : {false, true}) {
    const GifPlan plan = screen(40, 12, colours256(), {frame(0, 0, 40, 12, 256, interlaced)}, 8);
    const QByteArray gif = test::encodeGif(plan);
    // 480 pixels and two clear codes are 482 · 9 = 4338 bits, which end in byte 543. The 9 bits of
    // the end code spill into byte 544, so a cut after 543 keeps all pixels but not that code.
    const int pixelBytes = test::literalBytes(40 * 12, 8);
    ASSERT_LT(pixelBytes, test::gifData(gif).size());  // the end code takes a byte more
    // Each variant removes more of what follows the pixels: the trailer, the block terminator,
    // then the end code, by cutting the file or by closing the sub-blocks early.
    const std::pair<const char*, QByteArray> files[] = {
        {"no trailer", gif.chopped(1)},
        {"no terminator", gif.chopped(2)},
        {"no end code", test::cutInGifData(gif, pixelBytes)},
        {"blocks end before the end code", test::withGifData(gif, test::gifData(gif).left(pixelBytes))},
    };
    for (const auto& [name, bytes] : files) {
      SCOPED_TRACE(std::string(name) + (interlaced ? ", interlaced" : ""));
      const std::string path = write(bytes);
      expectImage(readAll(path), plan, path, false);
    }
  }
}

// giflib decodes a code that names no entry yet into whatever its table
// holds; such a stream is damage. Literal codes of 9 bits: after each clear
// code at most 253 entries are made, so 511 names none.
TEST_F(GifFiles, ABrokenCodeStreamIsDamage) {
  const auto setBits = [](QByteArray data, qsizetype from, int count) {
    for (qsizetype bit = from; bit < from + count; ++bit)
      data[bit / 8] = static_cast<char>(data[bit / 8] | (1 << (bit % 8)));
    return data;
  };
  const int perClear = 253;
  const auto codeBit = [&](int pixel) { return qsizetype{pixel + pixel / perClear + 1} * 9; };
  const struct {
    const char* name;
    bool interlaced;
    GifCoding coding;
    qsizetype firstBit;
    int bits;
    std::int32_t damagedRow;  // the error comes at or before it, the rows before it as defined
  } cases[] = {
      {"code 511 in row 20", false, GifCoding::Literal, codeBit(20 * 40 + 5), 9, 20},
      {"code 511 in the last row", false, GifCoding::Literal, codeBit(29 * 40 + 39), 9, 29},
      {"code 511 in the first row", false, GifCoding::Literal, codeBit(3), 9, 0},
      {"code 511 in row 11, interlaced (the 21st stored)", true, GifCoding::Literal, codeBit(20 * 40 + 5), 9,
       11},
      {"giflib's codes, 24 bits set", false, GifCoding::Lzw, 8 * 300, 24, 30},
      {"giflib's codes, 24 bits set, interlaced", true, GifCoding::Lzw, 8 * 300, 24, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const GifPlan plan = screen(40, 30, colours256(), {frame(0, 0, 40, 30, 256, c.interlaced)}, 8);
    const QByteArray gif = test::encodeGif(plan, c.coding);
    const QByteArray data = test::gifData(gif);
    ASSERT_GT(data.size() * 8, c.firstBit + c.bits);
    const Outcome got = readAll(write(test::withGifData(gif, setBits(data, c.firstBit, c.bits))));
    if (!got.error) {
      ADD_FAILURE() << "read whole";
      continue;
    }
    EXPECT_EQ(got.error->fault(), ImageFault::Corrupt) << got.error->what();
    EXPECT_LE(got.error->row(), c.damagedRow);
    expectRows(got, plan, got.error->row());
  }
}

// Decodes in a child whose address space may grow by 256 MiB only (not
// under AddressSanitizer, which reserves its own): holding what the frame
// claims would fail there for want of memory.
int faultInSmallAddressSpace(const std::string& path) {
#ifndef __SANITIZE_ADDRESS__
  // The first number in statm is the process's present size in pages; the limit is that size in
  // bytes plus the allowance.
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  statm >> pages;
  const rlim_t limit =
      static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{256} << 20);
  const rlimit space{limit, limit};
  // This cannot be undone for the process, as the hard limit drops too, so the function must run
  // in a child. 100 reports a failed setrlimit and 101 a decode without an error.
  if (setrlimit(RLIMIT_AS, &space) != 0) return 100;
#endif
  const Outcome got = readAll(path);
  return got.error ? static_cast<int>(got.error->fault()) : 101;
}

TEST_F(GifFiles, HugeInterlacedFrameInATinyFileIsRefusedBeforeItIsHeld) {
  GifPlan plan = screen(65535, 65535, kFour, {frame(0, 0, 4, 4, 4, true)});
  QByteArray gif = test::encodeGif(plan);
  // A 4 x 4 frame is encoded first and its descriptor patched afterwards, so the file stays tiny.
  // The descriptor is the 10 bytes before the code size, with width at offset 5 and height at 7.
  // At a byte per pixel the claimed frame would take about 4 GiB.
  const qsizetype descriptor = test::gifDataOffset(gif) - 10;
  gif[descriptor + 5] = gif[descriptor + 7] = '\xFF';  // width and height 65535
  gif[descriptor + 6] = gif[descriptor + 8] = '\xFF';
  const std::string path = write(gif);
  // The child passes the fault back as its exit code, which has no room for the row; the second
  // decode, in this process, checks that as well.
  EXPECT_EXIT(std::exit(faultInSmallAddressSpace(path)),
              ::testing::ExitedWithCode(static_cast<int>(ImageFault::Truncated)), "");
  expectFault(readAll(path), ImageFault::Truncated, 0);
}

TEST_F(GifFiles, HostileFilesAreRefused) {
  // Without extension or local table the layout is fixed: 13 bytes of header, 12 of colours, a
  // 10-byte descriptor, then the code size at 35. The cuts below rely on this.
  const QByteArray good = test::encodeGif(screen(4, 3, kFour, {frame(0, 0, 4, 3, 4)}));
  const qsizetype data = test::gifDataOffset(good);
  QByteArray codeSize = good;
  codeSize[data] = 11;
  QByteArray emptyFrame = test::encodeGif(screen(0, 0, kFour, {frame(0, 0, 0, 0, 4)}));
  // Files that stop too soon are truncated at row 0, as no row can be given. Those with a wrong
  // signature or without a picture are no image, and bytes that contradict the format are corrupt,
  // both without a row. The cut extension promises five bytes and holds two.
  const struct {
    const char* name;
    QByteArray file;
    ImageFault fault;
    std::int32_t row;
  } cases[] = {
      {"empty", {}, ImageFault::NotAnImage, -1},
      {"GIF88a", QByteArray("GIF88a") + good.mid(6), ImageFault::NotAnImage, -1},
      {"PNG", QByteArray("\x89PNG\r\n\x1a\n", 8), ImageFault::NotAnImage, -1},
      {"header cut", good.left(9), ImageFault::Truncated, 0},
      {"colour table cut", good.left(20), ImageFault::Truncated, 0},
      {"nothing after the screen", good.left(13 + 12), ImageFault::Truncated, 0},
      {"trailer only", good.left(13 + 12) + ";", ImageFault::NotAnImage, -1},
      {"unknown block", good.left(13 + 12) + "\x99", ImageFault::Corrupt, -1},
      {"extension cut", good.left(13 + 12) + "\x21\xFE\x05" + "ab", ImageFault::Truncated, 0},
      {"image descriptor cut", good.left(data - 4), ImageFault::Truncated, 0},
      {"code size 11", codeSize, ImageFault::Corrupt, -1},
      {"frame of no pixels on a 0 x 0 screen", emptyFrame, ImageFault::NotAnImage, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expectFault(readAll(write(c.file)), c.fault, c.row);
  }
  // Neither a missing file nor a folder can be opened as an image, which is reported apart from
  // bad content.
  expectFault(readAll(dir_.filePath("missing.gif").toStdString()), ImageFault::CannotOpen, -1);
  expectFault(readAll(dir_.path().toStdString()), ImageFault::CannotOpen, -1);
}

}  // namespace
}  // namespace rl
