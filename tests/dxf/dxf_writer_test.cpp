#include "dxf/dxf_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "dxf/dxf_error.h"
#include "dxf/fixed_format.h"
#include "tests/dxf/dxf_test_support.h"

namespace rl {
namespace {

namespace fs = std::filesystem;

// Group codes are padded to three columns here, while the epilogue's zeros are not. The
// comparisons are exact, so this difference is part of the expected format.
const std::vector<std::string> kPrologueLines = {
    "  0", "SECTION", "  2", "HEADER",     "  9", "$LUPREC", " 70", "    14",     "  0", "ENDSEC",
    "  0", "SECTION", "  2", "TABLES",     "  0", "TABLE",   "  2", "LTYPE",      " 70", "2",
    "  0", "LTYPE",   "  2", "CONTINUOUS", " 70", "64",      "  3", "Solid line", " 72", "65",
    " 73", "0",       " 40", "0.0",        "  0", "ENDTAB",  "  0", "ENDSEC",     "  0", "SECTION",
    "  2", "BLOCKS",  "  0", "ENDSEC",     "  0", "SECTION", "  2", "ENTITIES",
};
const std::vector<std::string> kEpilogueLines = {"0", "ENDSEC", "0", "EOF"};

std::string join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// Twelve lines, six code and value pairs. Coordinates arrive already formatted, so the caller
// decides their padding.
std::vector<std::string> EntityLines(const std::string& layer, const std::string& x1, const std::string& y1,
                                     const std::string& x2, const std::string& y2) {
  return {"  0", "LINE", "  8", layer, " 10", x1, " 20", y1, " 11", x2, " 21", y2};
}

class DxfWriterTest : public ::testing::Test {
 protected:
  TempDir dir_;
  // Built from dir_, so it must stay declared after it: members are initialised in order of
  // declaration.
  std::string path_ = dir_.File("out.dxf");
};

TEST_F(DxfWriterTest, DrawingWithoutEntitiesIsThe52FixedLines) {
  // 48 prologue lines and 4 epilogue lines make the 52 of the test's name. The check also guards
  // the insertion index used in the next test.
  ASSERT_EQ(kPrologueLines.size(), 48u);
  DxfFile file(path_);
  file.WriteDxfPrologue();
  file.WriteDxfEpilogue();
  file.close();
  EXPECT_EQ(readFile(path_), join(kPrologueLines) + join(kEpilogueLines));
}

TEST_F(DxfWriterTest, DrawingUnitIsAHeaderVariableAfterThePrecision) {
  struct Case {
    int code;
    std::vector<std::string> extra;
  };
  const Case cases[] = {
      {0, {}},
      {4, {"  9", "$INSUNITS", " 70", "     4"}},
      {1, {"  9", "$INSUNITS", " 70", "     1"}},
      {6, {"  9", "$INSUNITS", " 70", "     6"}},
  };
  for (const Case& c : cases) {
    DxfFile file(path_);
    file.WriteDxfPrologue(c.code);
    file.WriteDxfEpilogue();
    const std::int64_t size = file.size();
    file.close();
    std::vector<std::string> lines = kPrologueLines;
    lines.insert(lines.begin() + 8, c.extra.begin(), c.extra.end());
    const std::string expected = join(lines) + join(kEpilogueLines);
    EXPECT_EQ(readFile(path_), expected) << "unit code " << c.code;
    EXPECT_EQ(size, static_cast<std::int64_t>(expected.size())) << "unit code " << c.code;
  }
}

// A traced file's prologue: the release and the extents in the header, the
// LTYPE table counting its entries (CONTINUOUS and the sheet's), the LAYER
// table after it; a line drawn in a line type names it after its layer.
TEST_F(DxfWriterTest, TablesPrologueWithExtentsLineTypesAndLayers) {
  DxfFile file(path_);
  DxfTables tables;
  tables.layers = {{"PEN-0.35", 7}, {" FILL\n", 8}};
  tables.lineTypes = {{"CENTER", "Center", {1.5, -0.5, 0.0, -0.5}}};
  tables.extents = DxfExtents{-1.5, 2, 30, 40.25};
  file.WriteDxfPrologue(0, false, tables);
  file.setLineType("CENTER");
  file.WriteDxfLine("0", 0, 0, 1, 0);
  file.setLineType("");
  file.WriteDxfLine("0", 0, 0, 1, 0);
  file.close();
  const std::vector<std::string> header = {
      "  9", "$ACADVER", "  1", "AC1009",           "  9", "$LUPREC",          " 70", "    14",
      "  9", "$EXTMIN",  " 10", "        -1.50000", " 20", "         2.00000", " 30", "         0.00000",
      "  9", "$EXTMAX",  " 10", "        30.00000", " 20", "        40.25000", " 30", "         0.00000"};
  const std::vector<std::string> center = {"  0", "LTYPE",
                                           "  2", "CENTER",
                                           " 70", "     0",
                                           "  3", "Center",
                                           " 72", "    65",
                                           " 73", "     4",
                                           " 40", "         2.50000",
                                           " 49", "         1.50000",
                                           " 49", "        -0.50000",
                                           " 49", "         0.00000",
                                           " 49", "        -0.50000"};
  const std::vector<std::string> layers = {
      "  0", "TABLE",  "  2", "LAYER",  " 70", "     2",     "  0", "LAYER", "  2", "PEN-0.35",
      " 70", "     0", " 62", "     7", "  6", "CONTINUOUS", "  0", "LAYER", "  2", "FILL",
      " 70", "     0", " 62", "     8", "  6", "CONTINUOUS", "  0", "ENDTAB"};
  std::vector<std::string> lines = kPrologueLines;
  lines.insert(lines.begin() + 36, layers.begin(), layers.end());  // after the LTYPE table's ENDTAB
  lines.insert(lines.begin() + 34, center.begin(), center.end());  // before it
  lines[19] = "     2";                                            // the table's count
  lines.erase(lines.begin() + 4, lines.begin() + 8);               // $LUPREC, now after the release
  lines.insert(lines.begin() + 4, header.begin(), header.end());
  std::vector<std::string> line =
      EntityLines("0", "         0.00000", "         0.00000", "         1.00000", "         0.00000");
  std::vector<std::string> inCenter = line;
  inCenter.insert(inCenter.begin() + 4, {"  6", "CENTER"});
  lines.insert(lines.end(), inCenter.begin(), inCenter.end());
  lines.insert(lines.end(), line.begin(), line.end());
  EXPECT_EQ(readFile(path_), join(lines));
}

// Without line types the count is CONTINUOUS alone; without extents the
// header has none. A POLYLINE in a line type runs it on across its vertices.
TEST_F(DxfWriterTest, TablesPrologueCountsOneLineTypeAndPolylinesRunTheirs) {
  DxfFile file(path_);
  file.WriteDxfPrologue(0, false, DxfTables{{{"0", 7}}, {}, std::nullopt});
  const PolylineEntity closed{{{{0.0, 0.0}, 0.0}, {{4.0, 0.0}, 0.0}, {{4.0, 3.0}, 0.0}}, true};
  file.setLineType("DASHED");
  file.write("0", closed);
  file.setLineType("");
  file.write("0", closed);
  file.close();
  const std::string text = readFile(path_);
  EXPECT_NE(text.find("LTYPE\r\n 70\r\n     1\r\n"), std::string::npos);
  EXPECT_EQ(text.find("$EXTMIN"), std::string::npos);
  EXPECT_NE(text.find("  6\r\nDASHED\r\n 66\r\n     1\r\n 10\r\n         0.00000\r\n 20\r\n"
                      "         0.00000\r\n 70\r\n   129\r\n"),
            std::string::npos);
  // The second, drawn continuous, is closed alone.
  const std::string plain =
      "  0\r\nPOLYLINE\r\n  8\r\n0\r\n 66\r\n     1\r\n 10\r\n         0.00000\r\n"
      " 20\r\n         0.00000\r\n 70\r\n     1\r\n";
  EXPECT_NE(text.find(plain), std::string::npos);
}

TEST_F(DxfWriterTest, LineEntityIsTwelveLinesWithAlignedCoordinates) {
  DxfFile file(path_);
  file.WriteDxfPrologue();
  file.WriteDxfLine("0", 3, 99, 7, 99);
  // Covers the edges of the 16-column field: a negative zero keeps its sign, and 1e20 takes 27
  // characters, so it overflows the field instead of being cut.
  file.WriteDxfLine("0", -1.5, 1234.56789, -0.0, 1e20);
  file.WriteDxfEpilogue();
  file.close();
  EXPECT_EQ(readFile(path_), join(kPrologueLines) +
                                 join(EntityLines("0", "         3.00000", "        99.00000",
                                                  "         7.00000", "        99.00000")) +
                                 join(EntityLines("0", "        -1.50000", "      1234.56789",
                                                  "        -0.00000", "100000000000000000000.00000")) +
                                 join(kEpilogueLines));
}

// Coordinates are written straight into the file's buffer; the text must be
// what printf gives for the values where formatting goes wrong: ties and
// their neighbours, carries through every digit, the sign of values that
// round to zero, fields exactly 16 wide and wider, the limits of 64 bits.
TEST_F(DxfWriterTest, CoordinatesAreWhatSnprintfWritesForHardValues) {
  const double values[] = {
      0.5,
      -0.5,
      1.5,
      2.5,
      0.015625,
      0.046875,
      -0.078125,
      1.015625,  // exact ties at 5 decimals
      std::nextafter(0.015625, 0.0),
      std::nextafter(0.015625, 1.0),
      0.000005,
      0.000015,
      0.000025,
      0.0,
      -0.0,
      -1e-9,
      -4e-6,
      -6e-6,
      5e-324,
      -5e-324,
      1e-300,
      0.999995,
      9.999995,
      99999.999995,
      123456.789015,
      0.1,
      0.3,
      2.675,
      99999999.99999,
      -999999999.99999,
      9999999999.99999,
      9999999999.999995,
      1e10,
      -1e10,
      1e15,
      1e15 + 0.5,
      -1e15 - 0.125,
      4503599627370495.5,
      9007199254740993.0,
      9223372036854775808.0,
      18446744073709549568.0,
      18446744073709551616.0,
      1e20,
      -1e300,
      std::numeric_limits<double>::max(),
      14031,
      19865,
      -1,
      3,
      7,
      99,
      0.25,
  };
  static_assert(std::size(values) % 4 == 0);
  std::string expected = join(kPrologueLines);
  {
    DxfFile file(path_);
    file.WriteDxfPrologue();
    for (std::size_t i = 0; i < std::size(values); i += 4) {
      file.WriteDxfLine("0", values[i], values[i + 1], values[i + 2], values[i + 3]);
      std::string text[4];
      for (std::size_t k = 0; k < 4; ++k) {
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%16.5f", values[i + k]);
        text[k] = buffer;
      }
      expected += join(EntityLines("0", text[0], text[1], text[2], text[3]));
    }
    file.WriteDxfEpilogue();
    file.close();
  }
  expected += join(kEpilogueLines);
  const std::string actual = readFile(path_);
  EXPECT_EQ(actual, expected);
}

TEST_F(DxfWriterTest, ACoordinateThatIsNotFiniteIsADxfError) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double x1, y1, x2, y2;
    const char* inMessage;
  } cases[] = {
      {inf, 0, 1, 1, "group 10 is not a finite number (inf)"},
      {0, -inf, 1, 1, "group 20 is not a finite number (inf)"},
      {0, 0, nan, 1, "group 11 is not a finite number (nan)"},
      {0, 0, 1, inf, "group 21 is not a finite number (inf)"},
  };
  for (const auto& c : cases) {
    DxfFile file(path_);
    file.WriteDxfPrologue();
    try {
      file.WriteDxfLine("0", c.x1, c.y1, c.x2, c.y2);
      ADD_FAILURE() << "no error for " << c.inMessage;
    } catch (const DxfError& e) {
      EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
      // The file may be a temporary one: the drawing's fault names none.
      EXPECT_EQ(std::string(e.what()).find(path_), std::string::npos) << e.what();
      EXPECT_EQ(e.userText().find(path_), std::string::npos) << e.userText();
    }
  }
}

TEST_F(DxfWriterTest, LayerNameIsCleanedOfBlanksAndControlCharacters) {
  struct Case {
    const char* raw;
    const char* clean;
  };
  // Blanks are trimmed at the ends but kept inside, as in "A B", while control characters go
  // wherever they stand. Bytes above 0x7f stay, which keeps UTF-8 names whole. The literal with
  // \x7f is split because the A after it would otherwise be read as another hex digit.
  const Case cases[] = {
      {"0", "0"},
      {"  0  ", "0"},
      {"\t0\r\n", "0"},
      {" \x7f"
       "A B\x1b ",
       "A B"},
      {"a\r\nb", "ab"},
      {"\x01\x02", ""},
      {"", ""},
      {"\xe5\x9b\xb3", "\xe5\x9b\xb3"},
  };
  for (const Case& c : cases) EXPECT_EQ(cleanLayerName(c.raw), c.clean) << '"' << c.raw << '"';

  // Shows that WriteDxfLine applies the same cleaning itself. No prologue is written, so the file
  // holds just the twelve entity lines.
  DxfFile file(path_);
  file.WriteDxfLine(" \tWalls\r\n", 0, 0, 1, 0);
  file.close();
  EXPECT_EQ(readFile(path_), join(EntityLines("Walls", "         0.00000", "         0.00000",
                                              "         1.00000", "         0.00000")));
}

// Enough entities to fill the buffer a few times: nothing may be lost or
// doubled where one flush ends and the next begins, nor miscounted.
TEST_F(DxfWriterTest, ManyEntitiesCrossBufferBoundariesIntact) {
  constexpr int kEntities = 30000;
  std::string expected = join(kPrologueLines);
  {
    DxfFile file(path_);
    file.WriteDxfPrologue();
    for (int i = 0; i < kEntities; ++i) {
      const double x1 = i * 0.37 - 5000, y1 = i, x2 = i * 1.5, y2 = -i / 7.0;
      file.WriteDxfLine("0", x1, y1, x2, y2);
      expected += join(EntityLines("0", formatFixed(x1, 16, 5), formatFixed(y1, 16, 5),
                                   formatFixed(x2, 16, 5), formatFixed(y2, 16, 5)));
      // Written, being written on the writer's thread, and buffered alike.
      if (i % 9973 == 0) {
        ASSERT_EQ(file.size(), static_cast<std::int64_t>(expected.size()));
      }
    }
    file.WriteDxfEpilogue();
    file.close();
  }
  expected += join(kEpilogueLines);
  const std::string actual = readFile(path_);
  ASSERT_GT(actual.size(), 2 * (std::size_t{1} << 20));
  EXPECT_EQ(std::count(actual.begin(), actual.end(), '\n'), 48 + 12 * kEntities + 4);
  EXPECT_TRUE(actual == expected)
      << "first difference at byte "
      << std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end()).first - actual.begin();
}

TEST_F(DxfWriterTest, ExistingFileIsReplaced) {
  // Much longer than the new drawing, so any leftover tail of the old content would show.
  writeFile(path_, std::string(100000, 'x'));
  DxfFile file(path_);
  file.WriteDxfPrologue();
  file.WriteDxfEpilogue();
  file.close();
  EXPECT_EQ(readFile(path_), join(kPrologueLines) + join(kEpilogueLines));
}

TEST_F(DxfWriterTest, DestructorWritesOutWhatWasBuffered) {
  {
    // The inner scope ends the file's life without a close, which leaves the flush to the
    // destructor.
    DxfFile file(path_);
    file.WriteDxfPrologue();
  }
  EXPECT_EQ(readFile(path_), join(kPrologueLines));
}

TEST_F(DxfWriterTest, CloseTwiceIsHarmlessButWritingAfterCloseFails) {
  DxfFile file(path_);
  file.WriteDxfPrologue();
  file.close();
  EXPECT_NO_THROW(file.close());
  // The epilogue is small enough to sit in a buffer, so the error must come from the closed state
  // and not from a failed flush. The file then still holds the prologue alone.
  EXPECT_THROW(file.WriteDxfEpilogue(), DxfError);
  EXPECT_EQ(readFile(path_), join(kPrologueLines));
}

TEST_F(DxfWriterTest, FileThatCannotBeCreatedNamesPathAndReason) {
  const std::string missing = dir_.File("no such folder/out.dxf");
  const std::string folder = dir_.path();
  struct Case {
    std::string path;
    int error_number;
  };
  // The first path lies in a folder that doesn't exist (ENOENT), the second is itself a folder
  // (EISDIR). The whole message is compared, including the system's text for the error.
  for (const Case& c : {Case{missing, ENOENT}, Case{folder, EISDIR}}) {
    try {
      DxfFile file(c.path);
      ADD_FAILURE() << "created " << c.path;
    } catch (const DxfError& e) {
      EXPECT_EQ(std::string(e.what()), "Cannot create " + c.path + ": " + std::strerror(c.error_number));
    }
  }
  EXPECT_FALSE(fs::exists(missing));
}

TEST_F(DxfWriterTest, ReadOnlyFileIsNotOpenedNorTruncated) {
  writeFile(path_, "keep");
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0755), 0);  // reachable, so the file's bits decide
  // Root ignores permission bits, so the attempt runs in a child without those rights. mkdtemp
  // made the folder private to its owner, hence the chmod above.
  const CreateAttempt attempt = tryCreateUnprivileged(path_);
  if (attempt.outcome == CreateAttempt::Outcome::CannotDropPrivileges) {
    GTEST_SKIP() << "running as root and unable to drop privileges";
  }
  EXPECT_EQ(attempt.outcome, CreateAttempt::Outcome::Refused);
  EXPECT_EQ(attempt.message, "Cannot create " + path_ + ": " + std::strerror(EACCES));
  // Intact content shows that the refusal came before any truncation.
  EXPECT_EQ(readFile(path_), "keep");
}

TEST(DxfWriterFullDisk, WriteErrorIsReportedAndSticks) {
  // This device opens normally and fails every write with ENOSPC, which imitates a full disk.
  const std::string full = "/dev/full";
  if (::access(full.c_str(), W_OK) != 0) GTEST_SKIP() << full << " is not available";
  const std::string expected = "Cannot write " + full + ": " + std::strerror(ENOSPC);
  DxfFile file(full);
  file.WriteDxfPrologue();
  try {
    // The buffer hides the failure until it is written out, at Close at the
    // latest.
    for (int i = 0; i < 100000; ++i) file.WriteDxfLine("0", i, i, i + 1, i);
    file.close();
    // FAIL leaves the test at once, as the checks below make sense only after a first error.
    FAIL() << "a full disk went unnoticed";
  } catch (const DxfError& e) {
    EXPECT_EQ(std::string(e.what()), expected);
  }
  // An incomplete file never looks complete afterwards.
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Either call may throw, but the message must be the original one both times, so the first
    // error is kept and not replaced by a later one.
    try {
      file.WriteDxfEpilogue();
      file.close();
      ADD_FAILURE() << "a failed file closed as if complete";
    } catch (const DxfError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
  }
}

// A pipe whose reader is slow, with a timer signal that has no SA_RESTART:
// the writer meets EINTR and short writes and must still deliver every byte.
TEST(DxfWriterInterrupted, EveryByteArrivesDespiteSignalsAndShortWrites) {
  TempDir dir;
  const std::string fifo = dir.File("pipe.dxf");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // At 111 bytes an entity this is about 4.4 million bytes, far more than a pipe holds, so the
  // writer has to wait for the reader again and again.
  constexpr int kEntities = 40000;

  std::string expected = join(kPrologueLines);
  for (int i = 0; i < kEntities; ++i) {
    expected += join(EntityLines("0", formatFixed(i, 16, 5), formatFixed(-i, 16, 5),
                                 formatFixed(i + 0.5, 16, 5), formatFixed(-i - 0.25, 16, 5)));
  }
  expected += join(kEpilogueLines);

  // Started before the writer, because opening a FIFO for writing waits until someone opens it for
  // reading.
  SlowPipeReader reader(fifo);
  int signals = 0;
  {
    // Declared before the file and so destroyed after it: signals keep coming while the file is
    // opened, written and closed.
    InterruptingTimer timer;
    DxfFile file(fifo);
    file.WriteDxfPrologue();
    for (int i = 0; i < kEntities; ++i) file.WriteDxfLine("0", i, -i, i + 0.5, -i - 0.25);
    file.WriteDxfEpilogue();
    file.close();
    // Read inside the scope, while the timer still exists.
    signals = timer.Delivered();
  }
  // Called once the file is closed, since the reader sees the end of the pipe only when no writer
  // holds it open.
  const std::string received = reader.Finish();
  EXPECT_GT(signals, 0) << "no signal reached the writer; the test proved nothing";
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

TEST_F(DxfWriterTest, OutputIgnoresCommaLocale) {
  // The locale is a local, so it is restored before the fixture removes the folder that may hold
  // its compiled data.
  CommaLocale locale(dir_.File("locales"));
  if (!locale.active()) GTEST_SKIP() << "no locale with a decimal comma is available";
  char probe[16];
  // Proves that ordinary printf output really uses a comma now; without that, the checks below
  // would pass for the wrong reason.
  std::snprintf(probe, sizeof probe, "%.1f", 1.5);
  ASSERT_STREQ(probe, "1,5") << "the locale is not in effect";

  EXPECT_EQ(formatFixed(1234.56789, 16, 5), "      1234.56789");
  DxfFile file(path_);
  file.WriteDxfLine("0", 1234.56789, -0.5, 1e6, 2.25);
  file.close();
  EXPECT_EQ(readFile(path_), join(EntityLines("0", "      1234.56789", "        -0.50000", "   1000000.00000",
                                              "         2.25000")));
}

// With text the header names the release and the code page first, so that
// readers take TEXT values as Shift-JIS; a TEXT is its point, height, value
// and rotation.
TEST_F(DxfWriterTest, TextNamesTheCodePageAndIsWrittenInShiftJis) {
  DxfFile file(path_);
  file.WriteDxfPrologue(4, true);
  file.writeText("0", TextEntity{{10, 20}, 3.5, std::numbers::pi / 2, "縮尺 1:100"});
  file.WriteDxfEpilogue();
  file.close();
  std::vector<std::string> lines = kPrologueLines;
  lines.insert(lines.begin() + 8, {"  9", "$INSUNITS", " 70", "     4"});
  lines.insert(lines.begin() + 4,
               {"  9", "$ACADVER", "  1", "AC1009", "  9", "$DWGCODEPAGE", "  3", "ANSI_932"});
  const std::vector<std::string> text = {"  0", "TEXT",
                                         "  8", "0",
                                         " 10", "        10.00000",
                                         " 20", "        20.00000",
                                         " 40", "         3.50000",
                                         "  1", "\x8F\x6B\x8E\xDA 1:100",
                                         " 50", "        90.00000"};
  // The value's Shift-JIS bytes: 縮 8F 6B, 尺 8E DA.
  EXPECT_EQ(readFile(path_), join(lines) + join(text) + join(kEpilogueLines));
}

// A value with percent signs comes back from ezdxf's reader as written, and
// read by the CAD rule ("%%%" a percent, "%%c" a diameter) as it was typed.
TEST_F(DxfWriterTest, PercentSignsReadBackAsTyped) {
  const std::string path = path_;
  {
    DxfFile file(path);
    file.WriteDxfPrologue(4, true);
    file.writeText("0", TextEntity{{1, 2}, 3.5, 0, "%%c 50% %%d"});
    file.WriteDxfEpilogue();
    file.close();
  }
  const std::string command =
      "/usr/bin/python3 -c \"import ezdxf,sys\n"
      "t=[e.dxf.text for e in ezdxf.readfile(sys.argv[1]).modelspace()][0]\n"
      "print(t)\n"
      "print(t.replace('%%%','\\0').replace('%%c','D').replace('%%d','G').replace('\\0','%'))\" '" +
      path + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char out[256] = {};
  const std::size_t n = std::fread(out, 1, sizeof out - 1, pipe);
  ::pclose(pipe);
  EXPECT_EQ(std::string(out, n), "%%%%%%c 50% %%%%%%d\n%%c 50% %%d\n");
}

TEST(DxfTextValue, ShiftJisEscapesAndNoLineBreaks) {
  struct Case {
    const char* utf8;
    std::string written;
  };
  const Case cases[] = {
      {"REV 3", "REV 3"},
      {"図面名", "\x90\x7D\x96\xCA\x96\xBC"},
      {"ｱ", "\xB1"},                          // half-width katakana: one byte
      {"a\r\nb\tc", "abc"},                   // a line break would split the value line
      {"\xF0\x9F\x98\x80 x", "\\U+1F600 x"},  // no Shift-JIS for it
      {"Ω℃", "\x83\xB6\x81\x8E"},
      {"\xE3\x81", ""},  // cut short: no character
      {"50%", "50%"},    // a lone percent opens no code
      {"%%c 12", "%%%%%%c 12"},
      {"%%%d", "%%%%%%%%%d"},
      {"%\n%p", "%%%%%%p"},  // made neighbours by the dropped break
  };
  for (const Case& c : cases) EXPECT_EQ(dxfTextValue(c.utf8), c.written) << c.utf8;
}

}  // namespace
}  // namespace rl
