// The calibration's new keys: written only once a transform other than the
// bilinear one was chosen (or points switched off), read back as written, and
// a file without them reads as before.
#include "record/image_record.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "settings/ini_file.h"
#include "settings/ini_snapshot.h"
#include "settings/sections.h"

namespace rl {
namespace {

class ImageRecordTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath("rastline2.Ini");
    IniFile ini(path_);
    writeCoefficients(ini, "plan.tif", {0.5, 0, 0, 3, 0, -0.5, 0, 7});
    writePointCount(ini, "plan.tif", 2);
    writePointRecord(ini, "plan.tif", 1, "0,0,3,7");
    writePointRecord(ini, "plan.tif", 2, "10,10,8,2");
  }
  QByteArray bytes() const {
    QFile f(path_);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir_;
  QString path_;
};

TEST_F(ImageRecordTest, TheBilinearChoiceAndNoSwitchedOffPointWriteNothing) {
  const QByteArray before = bytes();
  IniFile ini(path_);
  writeTransform(ini, "plan.tif", {TransformKind::Bilinear, {0.5, 0, 0, 3, 0, -0.5, 0, 7}});
  writeDisabledPoints(ini, "plan.tif", {});
  EXPECT_EQ(bytes(), before);
  EXPECT_EQ(readTransformKind(ini, "plan.tif"), TransformKind::Bilinear);
  EXPECT_EQ(readProjective(ini, "plan.tif"), std::nullopt);
  EXPECT_TRUE(readDisabledPoints(ini, "plan.tif").empty());
  EXPECT_EQ(readImageRecord(IniSnapshot(path_), "plan.tif").projective, std::nullopt);
}

TEST_F(ImageRecordTest, TransformAndSwitchedOffPointsReadBackAsWritten) {
  IniFile ini(path_);
  const ProjectiveParameters p{0.11, 0.013, 12.5, -0.009, -0.102, 310.0, 3.0999999999999999e-5, -4.4e-5 / 3};
  writeTransform(ini, "plan.tif", {TransformKind::Projective, p});
  writeDisabledPoints(ini, "plan.tif", {2, 5});
  EXPECT_EQ(readTransformKind(ini, "plan.tif"), TransformKind::Projective);
  EXPECT_EQ(readProjective(ini, "plan.tif"), p);  // every bit
  EXPECT_EQ(readImageRecord(IniSnapshot(path_), "plan.tif").projective, p);
  EXPECT_EQ(readDisabledPoints(ini, "plan.tif"), (std::vector<std::int64_t>{2, 5}));
  EXPECT_EQ(ini.ReadString(PointSection("plan.tif"), disabledPointsKey(), {}), "2,5");

  // Back to an affine fit: the kind changes and the projective parameters no
  // longer apply; switching every point on again empties the list.
  writeTransform(ini, "plan.tif", {TransformKind::Affine, {0.5, 0.1, 0, 3, 0.2, -0.5, 0, 7}});
  writeDisabledPoints(ini, "plan.tif", {});
  EXPECT_EQ(readTransformKind(ini, "plan.tif"), TransformKind::Affine);
  EXPECT_EQ(readProjective(ini, "plan.tif"), std::nullopt);
  EXPECT_TRUE(readDisabledPoints(ini, "plan.tif").empty());
  EXPECT_EQ(ini.ReadString(ConversionSection("plan.tif"), transformKey(), {}), "アフィン");

  // Unknown or damaged values read as the bilinear default.
  ini.WriteString(ConversionSection("plan.tif"), transformKey(), "spline");
  EXPECT_EQ(readTransformKind(ini, "plan.tif"), TransformKind::Bilinear);
  writeTransform(ini, "plan.tif", {TransformKind::Projective, p});
  ini.WriteString(ConversionSection("plan.tif"), "P7", "abc");
  EXPECT_EQ(readProjective(ini, "plan.tif"), std::nullopt);
}

}  // namespace
}  // namespace rl
