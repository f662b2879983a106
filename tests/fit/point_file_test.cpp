#include "fit/point_file.h"

#include <gtest/gtest.h>

namespace rl {
namespace {

bool operator==(const ControlPoint& a, const ControlPoint& b) {
  return a.pixel == b.pixel && a.world == b.world && a.enabled == b.enabled;
}

const std::vector<ControlPoint> kPoints{{{12.5, 40}, {1000.25, 2000}, true},
                                        {{0, 0}, {-3.1e-7, 123456789.123456789}, false},
                                        {{2999.75, 1999.125}, {0.1, 0.2}, true}};

TEST(PointFile, ExportThenImportGivesTheSamePoints) {
  for (const PointFileFormat format : {PointFileFormat::Csv, PointFileFormat::GisPoints}) {
    const std::string bytes = formatPoints(kPoints, format);
    const std::vector<ControlPoint> back = parsePoints(bytes);
    ASSERT_EQ(back.size(), kPoints.size());
    for (std::size_t i = 0; i < back.size(); ++i) EXPECT_TRUE(back[i] == kPoints[i]) << bytes;
  }
  EXPECT_EQ(formatPoints({kPoints[0]}, PointFileFormat::Csv), "x,y,X,Y,enabled\n12.5,40,1000.25,2000,1\n");
  EXPECT_EQ(formatPoints({kPoints[0]}, PointFileFormat::GisPoints),
            "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n1000.25,2000,12.5,-40,1,0,0,0\n");
}

TEST(PointFile, ToldApartByContent) {
  // A georeferencer's file: CRS line, CR LF, sourceY negated.
  const auto gis = parsePoints(
      "#CRS: GEOGCRS[\"WGS 84\",DATUM[\"x\"]]\r\nmapX,mapY,sourceX,sourceY,enable,dX,dY,residual\r\n"
      "135.5,35.25,100.5,-200.75,1,0.1,0.2,0.22\r\n136,35,300,-0,0,0,0,0\r\n");
  ASSERT_EQ(gis.size(), 2u);
  EXPECT_TRUE(gis[0] == (ControlPoint{{100.5, 200.75}, {135.5, 35.25}, true}));
  EXPECT_TRUE(gis[1] == (ControlPoint{{300, 0}, {136, 35}, false}));
  // CSV with the enabled field left out on one line and missing from the header.
  const auto csv = parsePoints("x,y,X,Y,enabled\n1,2,3,4\n\n5.5,6,7,8,0\n");
  ASSERT_EQ(csv.size(), 2u);
  EXPECT_TRUE(csv[0].enabled);
  EXPECT_FALSE(csv[1].enabled);
  EXPECT_EQ(parsePoints("x,y,X,Y\n1,2,3,4\n").size(), 1u);
}

TEST(PointFile, RefusesWhatMakesNoSenseNamingTheLine) {
  const struct {
    const char* bytes;
    const char* cause;
  } cases[] = {
      {"", "line 1: the file is empty"},
      {"a,b,c\n1,2,3\n", "line 1: neither"},
      {"x,y,X,Y,enabled\n1,2,3,4,1\n1,2,abc,4\n", "line 3: 'abc' is no number"},
      {"x,y,X,Y,enabled\n1,2,3\n", "line 2: a point is"},
      {"x,y,X,Y,enabled\n1,2,3,4,yes\n", "line 2: the enabled field"},
      {"mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n1,2,3\n", "line 2: a point is"},
  };
  for (const auto& c : cases) {
    try {
      parsePoints(c.bytes);
      ADD_FAILURE() << c.bytes;
    } catch (const PointFileError& e) {
      EXPECT_NE(std::string(e.what()).find(c.cause), std::string::npos) << e.what();
      EXPECT_EQ(e.kind(), FaultKind::Usage);
    }
  }
}

TEST(PointFile, GisExportCarriesThePixelResiduals) {
  std::vector<ControlPoint> points{{{0, 0}, {0, 0}, true},
                                   {{100, 0}, {50, 0}, true},
                                   {{0, 100}, {0, -50}, true},
                                   {{100, 100}, {51, -50}, true}};
  const TransformFit fit =
      evaluateTransform({TransformKind::Similarity, {0.5, 0, 0, 0, 0, -0.5, 0, 0}}, points);
  const std::string bytes = formatPoints(points, PointFileFormat::GisPoints, &fit);
  EXPECT_NE(bytes.find("51,-50,100,-100,1,-2,0,2\n"), std::string::npos) << bytes;
}

}  // namespace
}  // namespace rl
