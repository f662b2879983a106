// The R12 entity writers: the tags each kind writes, arcs turned
// counter-clockwise, and a reference reader that audits the whole file.
#include "dxf/dxf_drawing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <numbers>
#include <string>

#include "tests/dxf/dxf_test_support.h"

namespace rl {
namespace {

constexpr double kPi = std::numbers::pi;

// The pairs of the entities section, one "code value" a line.
std::string entityTags(const std::string& file) {
  // The search text is ten characters long, eight letters plus CR LF, so start + 10 below lands on
  // the first group code after the section name.
  const std::size_t start = file.find("ENTITIES\r\n");
  // Earlier sections end with ENDSEC too, so the search runs from the back of the file to find the
  // one that closes the entities.
  const std::size_t end = file.rfind("0\r\nENDSEC");
  std::string tags;
  std::size_t at = start + 10;
  bool code = true;
  // Lines alternate between group code and value. Both lose their left padding, so " 10" followed
  // by "         1.00000" becomes "10 1.00000" and the expected tags need not repeat column
  // widths.
  while (at < end) {
    const std::size_t eol = file.find("\r\n", at);
    std::string line = file.substr(at, eol - at);
    if (code) line.erase(0, line.find_first_not_of(' '));
    tags += code ? line + " " : line.substr(line.find_first_not_of(' ')) + "\n";
    code = !code;
    at = eol + 2;
  }
  return tags;
}

std::string Write(const std::string& path, const std::vector<Entity>& entities) {
  DxfFile file(path);
  DxfDrawing drawing(file, "0");
  file.WriteDxfPrologue();
  for (const Entity& e : entities) drawing.add(e);
  file.WriteDxfEpilogue();
  // The writer buffers its output, so the file has to be closed before it is read back.
  file.close();
  EXPECT_EQ(drawing.entities(), static_cast<std::int64_t>(entities.size()));
  return readFile(path);
}

TEST(DxfDrawing, EachKindWritesItsTags) {
  TempDir dir;
  struct Case {
    const char* name;
    Entity entity;
    const char* tags;
  };
  // An arc is given by a start angle and a signed sweep in radians. Start 0 with sweep -90 degrees
  // ends at -90, so the tags run from 270 (group 50) to 0 (group 51). A vertex has group 42 only
  // when its bulge is not zero.
  const Case cases[] = {
      {"line", LineEntity{{1, 2}, {3, 4.5}, 2},
       "0 LINE\n8 0\n10 1.00000\n20 2.00000\n11 3.00000\n21 4.50000\n"},
      {"circle", CircleEntity{{5, 6}, 7, 1}, "0 CIRCLE\n8 0\n10 5.00000\n20 6.00000\n40 7.00000\n"},
      {"counter-clockwise arc", ArcEntity{{0, 0}, 2, kPi / 2, kPi / 2, 1},
       "0 ARC\n8 0\n10 0.00000\n20 0.00000\n40 2.00000\n50 90.00000\n51 180.00000\n"},
      {"clockwise arc, run from its end", ArcEntity{{0, 0}, 2, 0, -kPi / 2, 1},
       "0 ARC\n8 0\n10 0.00000\n20 0.00000\n40 2.00000\n50 270.00000\n51 0.00000\n"},
      {"point", PointEntity{{8, 9}, 3}, "0 POINT\n8 0\n10 8.00000\n20 9.00000\n"},
      {"closed polyline with a bulge", PolylineEntity{{{{0, 0}, 0.5}, {{4, 0}, 0}, {{4, 3}, 0}}, true, 1},
       "0 POLYLINE\n8 0\n66 1\n10 0.00000\n20 0.00000\n70 1\n"
       "0 VERTEX\n8 0\n10 0.00000\n20 0.00000\n42 0.50000\n"
       "0 VERTEX\n8 0\n10 4.00000\n20 0.00000\n"
       "0 VERTEX\n8 0\n10 4.00000\n20 3.00000\n"
       "0 SEQEND\n8 0\n"},
      {"open polyline", PolylineEntity{{{{0, 0}, 0}, {{1, 1}, 0}}, false, 1},
       "0 POLYLINE\n8 0\n66 1\n10 0.00000\n20 0.00000\n70 0\n"
       "0 VERTEX\n8 0\n10 0.00000\n20 0.00000\n0 VERTEX\n8 0\n10 1.00000\n20 1.00000\n0 SEQEND\n8 0\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(entityTags(Write(dir.File("one.dxf"), {c.entity})), c.tags) << c.name;
}

// A reference reader opens a drawing of every kind and its audit finds no
// error.
TEST(DxfDrawing, ReferenceReaderAuditsEveryKindClean) {
  TempDir dir;
  const std::string path = dir.File("all.dxf");
  Write(path, {LineEntity{{0, 0}, {10, 0}}, CircleEntity{{5, 5}, 2}, ArcEntity{{5, 5}, 3, 0.5, -2},
               PointEntity{{1, 1}}, PolylineEntity{{{{0, 0}, 0.3}, {{2, 0}, 0}, {{2, 2}, 0}}, true}});
  // Standard error is merged into the pipe, so a failing import or a traceback appears in the
  // compared text instead of vanishing.
  const std::string command =
      "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); a=d.audit(); "
      "print(len(a.errors), sorted(e.dxftype() for e in d.modelspace()))\" '" +
      path + "' 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  char out[512] = {};
  const std::size_t n = std::fread(out, 1, sizeof out - 1, pipe);
  ::pclose(pipe);
  // The leading 0 is the audit's error count. The type names are sorted, so the order of writing
  // doesn't matter.
  EXPECT_EQ(std::string(out, n), "0 ['ARC', 'CIRCLE', 'LINE', 'POINT', 'POLYLINE']\n");
}

}  // namespace
}  // namespace rl
